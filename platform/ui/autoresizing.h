#pragma once

#include "platform/graphics/geometry.h"

namespace platform {

// Which of a view's margins and sizes stretch when its superview changes size; the values are the
// phone's, so a layout's mask 7 is the flexible left margin, width and right margin.
using AutoresizingMask = unsigned;
inline constexpr AutoresizingMask kAutoresizingNone = 0;
inline constexpr AutoresizingMask kFlexibleLeftMargin = 1u << 0;
inline constexpr AutoresizingMask kFlexibleWidth = 1u << 1;
inline constexpr AutoresizingMask kFlexibleRightMargin = 1u << 2;
inline constexpr AutoresizingMask kFlexibleTopMargin = 1u << 3;
inline constexpr AutoresizingMask kFlexibleHeight = 1u << 4;
inline constexpr AutoresizingMask kFlexibleBottomMargin = 1u << 5;

// The frame of a view after its superview went from `oldSize` to `newSize`. On each axis the
// change is shared by the flexible parts in proportion to their sizes (equally when they are all
// zero); fixed parts keep their size, and with nothing flexible the frame stays.
Rect autoresizedFrame(const Rect& frame, Size oldSize, Size newSize, AutoresizingMask mask);

}  // namespace platform
