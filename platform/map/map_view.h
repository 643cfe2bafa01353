#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/map/annotation.h"
#include "platform/map/annotation_index.h"
#include "platform/map/annotation_view.h"
#include "platform/map/base_map.h"
#include "platform/map/geometry.h"
#include "platform/map/map_view_framing.h"
#include "platform/map/user_location.h"
#include "platform/ui/view.h"

namespace platform {

class MapView;
class PanGestureRecognizer;
class PinchGestureRecognizer;

// What a map view tells the object that looks after it. Each call does nothing unless
// overridden.
class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;

    // The region is about to change, and has changed. The calls come in strict pairs, a
    // will-change always followed by its did-change before the next will-change: once around a
    // change made in code (animated as asked) or by a resize (not animated), and once around a
    // whole drag or pinch (not animated), from its start to its end. A change made in code during a
    // drag first ends the drag's change; the drag's next move starts a new one.
    virtual void regionWillChange(MapView& /*mapView*/, bool /*animated*/) {}
    virtual void regionDidChange(MapView& /*mapView*/, bool /*animated*/) {}

    // The view to show for an annotation coming into view, or nullptr for the default dot. Asked
    // while the map view, shown in a window, draws; it may take a view from
    // dequeueReusableAnnotationView.
    virtual std::shared_ptr<AnnotationView> viewForAnnotation(
        MapView& /*mapView*/, const std::shared_ptr<Annotation>& /*annotation*/) {
        return nullptr;
    }
    // The views one drawing pass took from viewForAnnotation; never an empty batch.
    virtual void didAddAnnotationViews(
        MapView& /*mapView*/, const std::vector<std::shared_ptr<AnnotationView>>& /*views*/) {}
};

// The phone's map view: the base map under the view's annotations, moved by dragging, zoomed by
// pinching, and placed in code by region or centre.
//
// The view shows a framing of the map (MapFraming): a centre and a zoom, with square pixels, so
// a region asked for is fitted to the view's shape and the view shows at least its spans. A
// resize keeps the centre and the zoom. Region changes in code take effect at once, animated or
// not; the delegate hears of them all the same.
//
// Annotations form a set, told apart by identity, kept in the order they were added, and found
// by place through a spatial index that follows their coordinate changes. The user's location
// is an annotation of the view's own: it is on the map, among annotations() and in the answers
// of annotationsInMapRect(), exactly while the view shows the user's location and the location
// has a position; addAnnotations and removeAnnotations pass it over.
//
// Made with std::make_shared. Main thread only.
class MapView : public View, private Annotation::Observer {
public:
    static constexpr Color kAnnotationDotColor = Color::rgba(0.85, 0.1, 0.1);
    static constexpr double kAnnotationDotRadius = 4.0;
    static constexpr Color kUserLocationColor = Color::rgba(0.0, 0.48, 1.0);
    static constexpr double kUserLocationRadius = 6.0;

    explicit MapView(const Rect& frame = {});
    ~MapView() override;

    MapType mapType() const { return mapType_; }
    void setMapType(MapType type);

    std::shared_ptr<MapViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MapViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // The region shown: centred on the coordinate at the view's centre, spanning the view's
    // edges (coordinateRegionForMapRect of the visible rect).
    CoordinateRegion region() const;
    // Shows at least the region's spans around its centre (MapFraming::fitting). An invalid
    // region (isValidRegion) is logged and ignored; one that the view shows already changes
    // nothing and tells nobody.
    void setRegion(const CoordinateRegion& region, bool animated);
    Coordinate centerCoordinate() const;
    // Moves the map's centre there at the same zoom, on the terms of setRegion.
    void setCenterCoordinate(Coordinate coordinate, bool animated);

    // The map rect the view shows. Virtual, so that what a subclass makes of it is what the
    // view's users see; the view itself works from baseVisibleMapRect().
    virtual MapRect visibleMapRect() const { return baseVisibleMapRect(); }
    MapRect baseVisibleMapRect() const;

    // Between points in the view's own coordinates and coordinates. A point's coordinate has its
    // longitude normalised; a coordinate lands on the copy of the world nearest the view's
    // centre, so the two round-trip for every point within half a world of the centre.
    Coordinate convertPoint(Point point) const;
    Point convertCoordinate(Coordinate coordinate) const;

    bool showsUserLocation() const { return showsUserLocation_; }
    void setShowsUserLocation(bool shows);
    // The view's user location, the same object for the view's life; the location service sets
    // its position.
    const std::shared_ptr<UserLocation>& userLocation() const { return userLocation_; }

    // Adding an annotation held already, or a null one, changes nothing.
    void addAnnotation(std::shared_ptr<Annotation> annotation);
    void addAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations);
    // Every removal goes through removeAnnotations, the one place a subclass watches them all;
    // removing an annotation that is not on the map changes nothing.
    void removeAnnotation(const std::shared_ptr<Annotation>& annotation);
    virtual void removeAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations);

    // In the order they were added.
    const std::vector<std::shared_ptr<Annotation>>& annotations() const { return annotations_; }
    // The annotations whose coordinates' map points lie in `rect`, in the order they were added.
    // The rect is taken as given, not wrapped: past the 180th meridian it finds only annotations
    // whose longitudes lie past it too.
    std::vector<std::shared_ptr<Annotation>> annotationsInMapRect(const MapRect& rect) const;

    // Annotation views. While the view is in a window, each annotation in view gets the view its
    // delegate gives it, drawn in place of its dot; a view whose annotation has left the view
    // waits in the reuse queue. Outside a window only dots are drawn.
    //
    // A queued view with the identifier, prepared for reuse, or nullptr.
    std::shared_ptr<AnnotationView> dequeueReusableAnnotationView(std::string_view identifier);
    // The view shown for the annotation at the last drawing, or nullptr.
    std::shared_ptr<AnnotationView> viewForAnnotation(const Annotation& annotation) const;

protected:
    void draw(DrawingContext& context, const Rect& rect) override;
    void layoutSubviews() override;

    // Draws the annotations (the user's location apart) over the base map, in the viewport's
    // view points; by default a dot at each one.
    virtual void drawAnnotations(DrawingContext& context, const BaseMapViewport& viewport);

private:
    void annotationCoordinateDidChange(Annotation& annotation) override;
    void annotationTitlesDidChange(Annotation& annotation) override;

    // Framing. The framing works in points from the bounds' top-left corner, and with the
    // screen's size while the view has none, so that a region set early keeps a sensible zoom.
    Size framingSize() const;
    Point localPoint(Point point) const;
    // A change made in code: nothing when it changes nothing, else told in a pair.
    void moveTo(const MapFraming& framing, bool animated);
    void changeFraming(const MapFraming& framing, bool animated);
    void tellRegionWillChange(bool animated);
    void tellRegionDidChange(bool animated);

    // Gestures: one will-change at the start of the first gesture in progress, one did-change
    // when the last one ends (or when a change in code cuts in).
    void attachGestures();
    void panned(PanGestureRecognizer& pan);
    void pinched(PinchGestureRecognizer& pinch);
    void gestureBegan();
    void gestureEnded();
    void followGesture(const MapFraming& framing);
    void openGestureChange();
    void closeGestureChange();

    // Annotations.
    bool putOnMap(const std::shared_ptr<Annotation>& annotation);
    void updateUserLocationPresence();
    bool isUserLocationOnMap() const;
    double displayScale() const;
    void drawUserLocation(DrawingContext& context) const;
    using AnnotationViews = std::unordered_map<const Annotation*, std::shared_ptr<AnnotationView>>;
    // The annotation's view for this drawing: the one it had at the last drawing (taken from
    // annotationViews_), else the delegate's, which joins `added`.
    std::shared_ptr<AnnotationView> annotationViewFor(
        const std::shared_ptr<Annotation>& annotation, AnnotationViews& shown,
        std::vector<std::shared_ptr<AnnotationView>>& added);
    void drawAnnotationView(DrawingContext& context, AnnotationView& view, Point at) const;

    MapType mapType_ = MapType::standard;
    std::weak_ptr<MapViewDelegate> delegate_;
    MapFraming framing_;
    int gesturesInProgress_ = 0;
    bool gestureChangeOpen_ = false;
    double pinchScale_ = 1.0;  // the pinch's scale at its last step

    std::vector<std::shared_ptr<Annotation>> annotations_;
    AnnotationIndex index_;
    std::shared_ptr<UserLocation> userLocation_;
    bool showsUserLocation_ = false;
    AnnotationViews annotationViews_;  // by annotation, at the last drawing
    std::vector<std::shared_ptr<AnnotationView>> reusableAnnotationViews_;
};

}  // namespace platform
