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

private:
    std::shared_ptr<Annotation> annotation_;
    std::string reuseIdentifier_;
    Point centerOffset_;
};

}  // namespace platform
