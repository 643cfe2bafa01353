#pragma once

#include <memory>
#include <string>

#include "platform/graphics/geometry.h"
#include "platform/map/annotation.h"
#include "platform/ui/view.h"

namespace platform {

// The view a map view shows for one annotation, in place of its default dot: drawn with its
// centre at the annotation's point moved by `centerOffset`. Map views keep the views their
// delegates hand out and, once an annotation leaves the view, queue its view for reuse under
// its reuse identifier. Made with std::make_shared. Main thread only.
class AnnotationView : public View {
public:
    AnnotationView(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier);

    const std::shared_ptr<Annotation>& annotation() const { return annotation_; }
    virtual void setAnnotation(std::shared_ptr<Annotation> annotation);

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    // In points, x to the right and y down.
    Point centerOffset() const { return centerOffset_; }
    void setCenterOffset(Point offset) { centerOffset_ = offset; }

    // Called by the map view as it hands the view out again from its reuse queue.
    virtual void prepareForReuse() {}

    // The callout that the map shows above the view while its annotation is selected: only when
    // the view can show one and the annotation has a title. `calloutOffset` moves its arrow's
    // tip from the view's top centre (in points, x to the right and y down); the right accessory
    // view stands at its right end, and a Button there reports its taps to the map's delegate.
    bool canShowCallout() const { return canShowCallout_; }
    void setCanShowCallout(bool can) { canShowCallout_ = can; }
    Point calloutOffset() const { return calloutOffset_; }
    void setCalloutOffset(Point offset) { calloutOffset_ = offset; }
    const std::shared_ptr<View>& rightCalloutAccessoryView() const { return rightAccessory_; }
    void setRightCalloutAccessoryView(std::shared_ptr<View> view) {
        rightAccessory_ = std::move(view);
    }

    // Whether its annotation is the map's selected one; the map view sets it.
    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }

private:
    std::shared_ptr<Annotation> annotation_;
    std::string reuseIdentifier_;
    Point centerOffset_;
    bool canShowCallout_ = false;
    Point calloutOffset_;
    std::shared_ptr<View> rightAccessory_;
    bool selected_ = false;
};

}  // namespace platform
