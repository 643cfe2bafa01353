/*
 * Works out each axis on its own: the frame becomes one span per axis, resizeAxis shares the
 * change of extent among the flexible parts, and the two results are joined into the new frame.
 */
#include "platform/ui/autoresizing.h"

namespace platform {
namespace {

struct Span {
    double origin;
    double length;
};

// One axis: the leading margin, the length and the trailing margin share `delta`.
Span resizeAxis(Span span, double oldExtent, double delta, bool leading, bool length,
                bool trailing) {
    // The trailing margin is what the other two parts leave, and is negative when the view reaches
    // past its superview's edge.
    const double parts[] = {span.origin, span.length, oldExtent - span.origin - span.length};
    const bool flexible[] = {leading, length, trailing};
    double flexibleTotal = 0.0;
    int flexibleCount = 0;
    for (int i = 0; i < 3; ++i) {
        if (!flexible[i]) continue;
        flexibleTotal += parts[i];
        ++flexibleCount;
    }
    if (flexibleCount == 0) return span;
    auto share = [&](int i) {
        if (!flexible[i]) return 0.0;
        // Growing from 100 to 140 with parts 10, 60 and 30, the last two flexible, adds 40 * 60 /
        // 90, about 26.7, to the length. The equal split avoids dividing by zero.
        return flexibleTotal > 0.0 ? delta * parts[i] / flexibleTotal : delta / flexibleCount;
    };
    return {span.origin + share(0), span.length + share(1)};
}

}  // namespace

Rect autoresizedFrame(const Rect& frame, Size oldSize, Size newSize, AutoresizingMask mask) {
    const Span x =
        resizeAxis({frame.minX(), frame.width()}, oldSize.width, newSize.width - oldSize.width,
                   mask & kFlexibleLeftMargin, mask & kFlexibleWidth, mask & kFlexibleRightMargin);
    const Span y =
        resizeAxis({frame.minY(), frame.height()}, oldSize.height, newSize.height - oldSize.height,
                   mask & kFlexibleTopMargin, mask & kFlexibleHeight, mask & kFlexibleBottomMargin);
    return {x.origin, y.origin, x.length, y.length};
}

}  // namespace platform
