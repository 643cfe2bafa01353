#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"
#include "platform/ui/autoresizing.h"

namespace platform {

class DrawingContext;
class GestureRecognizer;
class ViewPropertyAnimation;
class Window;

// A rectangle of the screen with its own drawing, a place in a tree of views and the gesture
// recognisers that follow touches on it. As on the phone: the frame is in the superview's
// coordinates, the bounds in the view's own; subviews are drawn over their superview in order,
// the last one on top; a view draws (through draw()) only when it has asked with
// setNeedsDisplay(), at most once per frame, and its drawing is kept and composed into every
// frame until it asks again. A view that asks with setNeedsLayout() has layoutSubviews() called
// once before the next frame is drawn. A change of the frame (or centre) or of the alpha made
// inside a view animation's block, on a view in a window, is shown on its way there (see
// ViewAnimation); the view takes no touches while it is, unless the animation allows them. Views
// are made with std::make_shared; a superview owns its subviews. Main thread only.
class View : public std::enable_shared_from_this<View> {
public:
    explicit View(const Rect& frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Geometry. Changing the size redraws the view and autoresizes its subviews.
    Rect frame() const;
    void setFrame(const Rect& frame);
    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point center);
    // The frame as shown now: the frame, or while an animation moves the view, where it stands
    // on the way.
    Rect presentationFrame() const;

    // The tree.
    View* superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // Adding a view that has a superview moves it; adding a view to itself or to one of its own
    // descendants is refused with a log line.
    void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, size_t index);
    // Inserts below `sibling`, or on top when `sibling` is not a subview.
    void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
    void bringSubviewToFront(const View* subview);
    void removeFromSuperview();
    bool isDescendantOf(const View* view) const;  // true for the view itself
    // The window at the root of the tree, or nullptr when the view is not in one.
    Window* window() const;
    // This view or the first descendant, depth first, whose tag is `tag`.
    View* viewWithTag(int tag);

    // Appearance.
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);  // clamped to [0, 1]
    // The alpha as shown now, likewise.
    double presentationAlpha() const;
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(Color color);
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    AutoresizingMask autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(AutoresizingMask mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool resizes) { autoresizesSubviews_ = resizes; }

    // Layout. layoutIfNeeded() lays out, superviews first, every shown view of this subtree
    // that asked since its last layout.
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();

    // Drawing. A new view needs display.
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    // Lays out and redraws, at `scale` pixels per point, every shown view of this subtree that
    // needs it.
    void displayIfNeeded(double scale);
    // Waits until drawing that views of this subtree do elsewhere (on other threads) for what
    // they show now has finished, and takes it in, so that the next frame shows none of it
    // unfinished. The default passes the call on to the subviews.
    virtual void finishPendingDrawing();
    // Composes this view and its subviews into the context, in this view's coordinates with
    // its bounds' top-left corner at the context's origin, from the drawing each has kept (the
    // phone's "render the layer into a context").
    void renderInContext(DrawingContext& context) const;

    // Touches.
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    // The deepest shown, interactive view under `point` (in this view's coordinates): the last
    // subview that has one, else this view when the point is inside it.
    virtual View* hitTest(Point point);
    bool pointInside(Point point) const { return bounds_.contains(point); }
    // Converts between this view's coordinates and another's in the same tree; nullptr stands
    // for the root's coordinates (the window's).
    Point convertPointToView(Point point, const View* view) const;
    Point convertPointFromView(Point point, const View* view) const;
    Rect convertRectToView(const Rect& rect, const View* view) const;

    // A turn of the mouse wheel over the view, `lines` steps away from the user (negative:
    // towards); true when the view scrolled by it. The default scrolls nothing.
    virtual bool scrollByWheel(double /*lines*/) { return false; }

    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
        return recognizers_;
    }

protected:
    // Draws the view's content in `rect` (its bounds) in bounds coordinates. The default draws
    // nothing; the background colour is filled beneath whatever is drawn.
    virtual void draw(DrawingContext& context, const Rect& rect);
    // Called after the view's size has changed and its subviews were autoresized, and before a
    // frame is drawn after setNeedsLayout().
    virtual void layoutSubviews() {}
    // Lays what the view shows of its own into a frame being composed, in the view's bounds'
    // coordinates with their top-left corner at the context's origin, over its background: by
    // default the drawing draw() kept. A view made of pictures it holds already (a map's tiles)
    // lays them down here instead, and keeps no drawing of its own.
    virtual void composeContents(DrawingContext& context) const;
    // This view as a window, or nullptr: how a view finds the window at the root of its tree.
    virtual Window* asWindow() { return nullptr; }
    // Asks the window, if any, for a new frame, as every visible change does.
    void setNeedsFrame() const;

private:
    friend class ViewPropertyAnimation;
    // After a change of the frame or the alpha from what was shown: shows the way there when an
    // animation's block is running, else puts an animation of it still running at its end.
    void frameChanged(const Rect& shownBefore);
    void alphaChanged(double shownBefore);
    void stopAnimation(std::shared_ptr<ViewPropertyAnimation>& running);
    void propertyAnimationEnded(const ViewPropertyAnimation& animation);
    bool isAnimatingWithoutTouches() const;
    void adopt(const std::shared_ptr<View>& view);
    bool canAdopt(const View& view) const;
    void sizeDidChange(Size oldSize);
    template <typename Visit>
    void forEachSubview(Visit visit);
    // The point in the superview's coordinates of `point` in this view's.
    Point toSuperview(Point point) const;
    Point fromSuperview(Point point) const;

    Point center_;
    Rect bounds_;
    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    bool hidden_ = false;
    double alpha_ = 1.0;
    Color backgroundColor_ = Color::clearColor();
    bool clipsToBounds_ = false;
    int tag_ = 0;
    AutoresizingMask autoresizingMask_ = kAutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool userInteractionEnabled_ = true;
    bool needsLayout_ = false;
    bool needsDisplay_ = true;
    std::optional<Image> contents_;  // what draw() drew last; nothing when it drew nothing
    std::shared_ptr<ViewPropertyAnimation> frameAnimation_;  // while one runs
    std::shared_ptr<ViewPropertyAnimation> alphaAnimation_;
};

}  // namespace platform
