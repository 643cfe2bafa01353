#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/color.h"
#include "platform/graphics/path.h"
#include "platform/map/annotation_view.h"

class QUILPlane;
class ksMapView;

// The map's view of one aircraft: a 50 x 30 point view with the aircraft's marker, turned to its
// heading, at its top and, when the label setting asks for one, a small capsule below it with the
// registration or flight number. Everything but the heading is worked out anew at every draw from
// the record and the settings, so a reused view shows its new aircraft as it is. Main thread only.
class ksPlaneAnnotationView final : public platform::AnnotationView {
public:
    static constexpr platform::Size kSize{50.0, 30.0};
    static constexpr platform::Rect kLabelRect{0.0, 19.0, 50.0, 10.0};
    static constexpr double kLabelRadius = 5.0;

    // What the marker shows: the image stem, the colour letter and the heading in whole degrees.
    struct ImageChoice {
        std::string stem;
        std::string colour;
        float heading = 0.0f;
        bool operator==(const ImageChoice&) const = default;
    };

    // The label's text and colours.
    struct Label {
        std::string text;
        platform::Color box;
        platform::Color textColor;
        bool operator==(const Label&) const = default;
    };

    // Keeps the frame's origin and takes the size kSize.
    ksPlaneAnnotationView(std::shared_ptr<platform::Annotation> annotation,
                          std::string reuseIdentifier, const platform::Rect& frame = {});

    // The heading of the last image choice, 0 before the first.
    float heading() const { return heading_; }

    // The visible map, set by the map screen as it hands the view out.
    void setRootMapView(std::weak_ptr<ksMapView> mapView) { rootMapView_ = std::move(mapView); }

    void setAnnotation(std::shared_ptr<platform::Annotation> annotation) override;
    void prepareForReuse() override;

    // The marker for the view's aircraft under the colour setting, keeping its heading; nothing
    // without an aircraft.
    std::optional<ImageChoice> getPlaneImageArray();

    // The label for the aircraft under the label and display settings, or nothing when there is
    // none to show.
    static std::optional<Label> labelFor(const QUILPlane& aircraft, int showFlightNo,
                                         int displayType);

    // The rect with its corners rounded by arcs of `radius`.
    static platform::Path newPathForRoundedRect(const platform::Rect& rect, double radius);

protected:
    void draw(platform::DrawingContext& context, const platform::Rect& rect) override;

private:
    std::shared_ptr<QUILPlane> plane() const;
    void drawLabel(platform::DrawingContext& context, const platform::Rect& rect,
                   const QUILPlane& plane) const;
    void drawMarker(platform::DrawingContext& context);

    platform::Path labelPath_;
    float heading_ = 0.0f;
    std::weak_ptr<ksMapView> rootMapView_;  // not read by the view itself
};
