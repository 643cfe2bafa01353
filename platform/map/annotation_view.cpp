/*
 * Shares ownership of its annotation; replacing that drops the old reference and leaves the reuse
 * identifier and selection unchanged.
 */
#include "platform/map/annotation_view.h"

namespace platform {

AnnotationView::AnnotationView(std::shared_ptr<Annotation> annotation, std::string reuseIdentifier)
    : annotation_(std::move(annotation)), reuseIdentifier_(std::move(reuseIdentifier)) {}

void AnnotationView::setAnnotation(std::shared_ptr<Annotation> annotation) {
    annotation_ = std::move(annotation);
}

}  // namespace platform
