#pragma once

#include <atomic>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/map/annotation.h"
#include "platform/map/annotation_glide.h"
#include "platform/map/annotation_index.h"
#include "platform/map/annotation_view.h"
#include "platform/map/base_map_renderer.h"
#include "platform/map/callout_view.h"
#include "platform/map/default_annotation_views.h"
#include "platform/map/geometry.h"
#include "platform/map/map_tile_layer.h"
#include "platform/map/map_view_framing.h"
#include "platform/map/overlay.h"
#include "platform/map/user_location.h"
#include "platform/ui/view.h"

namespace platform {

class AnnotationLayer;
class GestureRecognizer;
class MapView;
class PanGestureRecognizer;
class PinchGestureRecognizer;

using AnnotationList = std::vector<std::shared_ptr<Annotation>>;

// A map's list of annotations, with how many readers on other threads hold it
// (MapView::annotationList): the map changes it in place only while none does.
struct HeldAnnotationList {
    HeldAnnotationList() = default;
    explicit HeldAnnotationList(AnnotationList annotations) : list(std::move(annotations)) {}
    AnnotationList list;
    std::atomic<int> readers{0};
};

// A new whole set of annotations for a map, worked out on any thread from the set the map held
// then (MapView::annotationList), for MapView::replaceAnnotations. The set keeps the order a
// removal of the leaving annotations and an addition of the joining ones would leave: those the
// map held stay in their order, those joining follow in the order given.
class AnnotationReplacement {
public:
    // `placed`: every annotation of the new set, at the point it is to stand at.
    AnnotationReplacement(std::shared_ptr<const AnnotationList> base,
                          std::vector<AnnotationIndex::Placed> placed);

    const AnnotationList& annotations() const { return annotations_->list; }
    const AnnotationList& joining() const { return joining_; }
    const AnnotationList& leaving() const { return leaving_; }

private:
    friend class MapView;
    std::shared_ptr<const AnnotationList> base_;
    std::shared_ptr<HeldAnnotationList> annotations_;
    AnnotationIndex index_;
    AnnotationList joining_;
    AnnotationList leaving_;
};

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
    // while the map view, shown in a window, lays out its annotation views before a frame; it
    // may take a view from dequeueReusableAnnotationView.
    virtual std::shared_ptr<AnnotationView> viewForAnnotation(
        MapView& /*mapView*/, const std::shared_ptr<Annotation>& /*annotation*/) {
        return nullptr;
    }
    // The views one layout took from viewForAnnotation, once they are in place; never an empty
    // batch.
    virtual void didAddAnnotationViews(
        MapView& /*mapView*/, const std::vector<std::shared_ptr<AnnotationView>>& /*views*/) {}

    // The view that draws an overlay, or nullptr when nothing is to draw it. Asked once, as the
    // overlay is added.
    virtual std::shared_ptr<OverlayView> viewForOverlay(
        MapView& /*mapView*/, const std::shared_ptr<Overlay>& /*overlay*/) {
        return nullptr;
    }

    // An annotation's view was selected (a tap on it, or selectAnnotation), and deselected (a
    // tap on the bare map, another selection, deselectAnnotation, or its annotation leaving the
    // map).
    virtual void didSelectAnnotationView(MapView& /*mapView*/, AnnotationView& /*view*/) {}
    virtual void didDeselectAnnotationView(MapView& /*mapView*/, AnnotationView& /*view*/) {}
    // The Button that is the right accessory of the selected view's callout was tapped.
    virtual void calloutAccessoryControlTapped(MapView& /*mapView*/, AnnotationView& /*view*/,
                                               View& /*control*/) {}
};

// The phone's map view: the base map, the overlays over it and the annotations' views over
// them, moved by dragging, zoomed by pinching, and placed in code by region or centre.
//
// The view shows a framing of the map (MapFraming): a centre and a zoom, with square pixels, so
// a region asked for is fitted to the view's shape and the view shows at least its spans. A
// resize keeps the centre and the zoom. Region changes in code take effect at once, animated or
// not; the delegate hears of them all the same.
//
// It composes layers, bottom to top: the base map and then each overlay, drawn in square tiles
// of map space for the zoom shown and cached (MapTileLayer; a frame while only markers move
// composes cached tiles, a pan renders only the tiles it uncovers, tiles render on other
// threads and show a plain placeholder until ready, and a complete frame waits for those in
// view); the annotation views; the user's location marker; then the view's own subviews. Only
// changes ask for frames: an idle map draws nothing.
//
// Annotations form a set, told apart by identity, kept in the order they were added, and found
// by place through a spatial index that follows their coordinate changes. The user's location
// is an annotation of the view's own: it is on the map, among annotations() and in the answers
// of annotationsInMapRect(), exactly while the view shows the user's location and the location
// has a position; addAnnotations and removeAnnotations pass it over, and its marker never glides.
//
// Annotation views are real views with frames, laid out before each frame that needs it: every
// annotation within 50 points of the view's edges has one, its delegate's (asked while the map
// is in a window) or a default dot, centred on the annotation's point moved by the view's
// centerOffset, its corner on a whole pixel. The views are the subviews of one container, in
// z-order: a view coming into
// view joins on top of those shown, keeps its place while shown (its container's
// bringSubviewToFront raises it), and leaves for the reuse queue when its annotation leaves the
// view or the map. A point on the map hits the topmost view under it (View::hitTest), the
// user location's marker (viewForAnnotation of the user location) over all of them, or else
// the map view itself.
//
// One annotation at a time is selected: a tap selects the annotation of the topmost view under
// the finger, a tap on the bare map deselects. The selected annotation's view is drawn over the
// others and kept while the annotation stays on the map, even out of view, and its callout
// (CalloutView, when the view can show one) stands above it, moving with it as the map moves
// and closing when it is deselected.
//
// An annotation's coordinate changed inside a view animation (ViewAnimation) on a map in a
// window glides: its view moves in map space from where it was shown to the new point, so that
// a pan during the glide keeps it on its path, and it takes touches meanwhile only when the
// animation allows user interaction. Everything that reads the map (annotationsInMapRect, the
// index) sees the new coordinate at once.
//
// A map that is never shown and holds many thousands of annotations (the map screen's backing
// map) can take its whole set at once, worked out on another thread (AnnotationReplacement,
// replaceAnnotations): the annotations joining and leaving it are told apart there, and every
// annotation of the set stands at the map point the replacement gives it, which need not be its
// coordinate's, until its coordinate next changes. annotationsInMapRect and
// countAnnotationsInMapRect answer by those points. A map that replaces its set this way moves
// nothing one by one for it; its annotations' coordinates are the caller's business.
//
// Made with std::make_shared. Main thread only; the tiles' renderers (the base map's, the
// overlay views') run on the tile threads.
class MapView : public View,
                private Annotation::Observer,
                private OverlayView::Observer,
                private AnnotationGlide::Listener {
public:
    static constexpr Color kAnnotationDotColor = DotAnnotationView::kColor;
    static constexpr double kAnnotationDotRadius = DotAnnotationView::kRadius;
    static constexpr Color kUserLocationColor = UserLocationView::kColor;
    static constexpr double kUserLocationRadius = UserLocationView::kRadius;
    static constexpr Color kTilePlaceholderColor = MapTileLayer::kPlaceholderColor;
    // How far past the view's edges an annotation has its view, so that views show in part.
    static constexpr double kAnnotationViewReach = 50.0;

    explicit MapView(const Rect& frame = {});
    ~MapView() override;

    MapType mapType() const { return mapType_; }
    void setMapType(MapType type);
    // What draws the base map's tiles: the process's BaseMap unless replaced. Changing it drops
    // the tiles drawn so far.
    void setBaseMapRenderer(std::shared_ptr<const BaseMapRenderer> renderer);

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
    const AnnotationList& annotations() const { return annotations_->list; }
    // The same list, for work on another thread: later changes to the map leave it as it is.
    std::shared_ptr<const AnnotationList> annotationList() const;
    // The annotations whose coordinates' map points lie in `rect`, in the order they were added.
    // The rect is taken as given, not wrapped: past the 180th meridian it finds only annotations
    // whose longitudes lie past it too.
    std::vector<std::shared_ptr<Annotation>> annotationsInMapRect(const MapRect& rect) const;
    // The same as plain pointers, good while the annotations stay on the map: for a caller that
    // looks at many and keeps few.
    std::vector<Annotation*> annotationPointersInMapRect(const MapRect& rect) const;
    // How many annotationsInMapRect would answer, without listing them.
    size_t countAnnotationsInMapRect(const MapRect& rect) const;
    // Hands the annotations in `rect` to `visit`, in the order they were added, until it answers
    // false; `visit` must not change the map.
    void visitAnnotationsInMapRect(const MapRect& rect,
                                   const std::function<bool(Annotation&)>& visit) const;

    // Takes the replacement's set in place of the map's, when the map still holds the set the
    // replacement was worked out from; false, and nothing changes, when it does not. The user's
    // location stays on the map while it is shown. Afterwards the replacement holds the map's
    // former set, for the caller to let go of wherever that is cheapest.
    bool replaceAnnotations(AnnotationReplacement& replacement);

    // Where the annotation's view is shown now, in map points: its coordinate's point, or its
    // place along its glide.
    MapPoint shownMapPoint(const Annotation& annotation) const;
    bool isGliding(const Annotation& annotation) const { return glides_.contains(&annotation); }

    // Annotation views (see above). A queued view with the identifier, prepared for reuse, or
    // nullptr.
    std::shared_ptr<AnnotationView> dequeueReusableAnnotationView(std::string_view identifier);
    // The view shown for the annotation at the last layout (the user location's marker for the
    // user location while it is on the map), or nullptr.
    std::shared_ptr<AnnotationView> viewForAnnotation(const Annotation& annotation) const;

    // Overlays, drawn in the order added, each by the view its delegate gave it as it was added
    // (none, when it gave none). Adding an overlay held already, or a null one, changes nothing.
    void addOverlay(std::shared_ptr<Overlay> overlay);
    void removeOverlay(const std::shared_ptr<Overlay>& overlay);
    const std::vector<std::shared_ptr<Overlay>>& overlays() const { return overlays_; }
    std::shared_ptr<OverlayView> viewForOverlay(const Overlay& overlay) const;

    // Selection (see above). Selecting an annotation that is not on the map, or the one
    // selected, changes nothing; so does deselecting one that is not selected. The animated
    // flag is kept for the callers' sake: callouts appear and go at once.
    const std::shared_ptr<Annotation>& selectedAnnotation() const { return selected_; }
    void selectAnnotation(const std::shared_ptr<Annotation>& annotation, bool animated);
    void deselectAnnotation(const std::shared_ptr<Annotation>& annotation, bool animated);
    // The callout while one is shown, or nullptr.
    std::shared_ptr<CalloutView> calloutView() const;

    TileStatistics tileStatistics() const { return tiles_->statistics(); }

protected:
    // Lays out the layers: the tiles for the framing shown, the annotation views, the user's
    // location marker.
    void layoutSubviews() override;

private:
    void annotationCoordinateDidChange(Annotation& annotation) override;
    void annotationTitlesDidChange(Annotation& annotation) override;
    void overlayViewVisibilityDidChange(OverlayView& view) override;
    void glideMoved(AnnotationGlide& glide) override;
    void glideEnded(AnnotationGlide& glide) override;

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
    // The list, to change: a copy of it first while another thread may be reading it.
    AnnotationList& changeAnnotations();
    void updateUserLocationPresence();
    bool isUserLocationOnMap() const;
    double displayScale() const;

    // Annotation views.
    struct ShownView {
        std::shared_ptr<AnnotationView> view;
        bool fromDelegate = false;
        bool madeInWindow = false;
    };
    using AnnotationViews = std::unordered_map<const Annotation*, ShownView>;
    void setAnnotationViewsNeedLayout();
    void layoutAnnotationViews();
    // The annotation's view for this layout: the one it had at the last layout (taken from
    // annotationViews_), else the delegate's, which joins `added`, else a dot; new ones join
    // `joining`.
    ShownView annotationViewFor(const std::shared_ptr<Annotation>& annotation, bool inWindow,
                                std::vector<std::shared_ptr<AnnotationView>>& added,
                                std::vector<std::shared_ptr<AnnotationView>>& joining);
    void place(AnnotationView& view, MapPoint point) const;
    void placeUserLocation();
    bool takesTouches(const View& view) const;

    // Selection.
    void tapped(GestureRecognizer& tap);
    void showCallout(AnnotationView& view);
    void placeCallout();

    // Glides.
    void startGlide(const ViewAnimation& animation, const std::shared_ptr<Annotation>& annotation,
                    MapPoint from, MapPoint to);
    void stopGlide(const Annotation& annotation);

    // Tiles.
    void makeBaseMapTiles();
    MapTileLayer::Scene tileScene() const;

    MapType mapType_ = MapType::standard;
    std::weak_ptr<MapViewDelegate> delegate_;
    MapFraming framing_;
    Size framedSize_;  // the size the framing was last fitted to
    int gesturesInProgress_ = 0;
    bool gestureChangeOpen_ = false;
    double pinchScale_ = 1.0;  // the pinch's scale at its last step

    std::shared_ptr<HeldAnnotationList> annotations_ = std::make_shared<HeldAnnotationList>();
    AnnotationIndex index_;
    std::shared_ptr<UserLocation> userLocation_;
    bool showsUserLocation_ = false;

    // The layers, bottom to top; the first subviews of the view.
    std::shared_ptr<MapTileLayer> tiles_;
    std::shared_ptr<AnnotationLayer> annotationLayer_;
    std::shared_ptr<AnnotationLayer> userLocationLayer_;
    std::shared_ptr<UserLocationView> userLocationView_;

    std::shared_ptr<AnnotationLayer> calloutLayer_;
    std::shared_ptr<CalloutView> callout_;
    std::shared_ptr<Annotation> selected_;

    AnnotationViews annotationViews_;  // by annotation, at the last layout
    std::vector<std::shared_ptr<AnnotationView>> reusableAnnotationViews_;
    bool annotationViewsNeedLayout_ = true;

    struct Glide {
        std::shared_ptr<Annotation> annotation;
        std::shared_ptr<AnnotationGlide> glide;
    };
    std::unordered_map<const Annotation*, Glide> glides_;

    struct OverlayEntry {
        std::shared_ptr<OverlayView> view;
        std::shared_ptr<const OverlayTileSource> tiles;  // none without a view
    };
    std::vector<std::shared_ptr<Overlay>> overlays_;
    std::unordered_map<const Overlay*, OverlayEntry> overlayEntries_;
    std::shared_ptr<const BaseMapRenderer> baseMapRenderer_;
    std::shared_ptr<const BaseMapTileSource> baseMapTiles_;
    uint64_t nextTileLayer_ = 1;
};

}  // namespace platform
