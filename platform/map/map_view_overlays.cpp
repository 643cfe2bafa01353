/*
 * Keeps the map's overlays and describes the tile layers to be drawn. Adding an overlay asks the
 * delegate for its view and, if there is one, wraps it in a tile source; tileScene() then lists
 * the base map followed by the overlays in the order they were added. The list and the entries
 * keyed by overlay must change together, as tileScene() looks up an entry for each overlay in the
 * list.
 */
#include <algorithm>

#include "platform/map/map_view.h"

// The map view's overlays and the layers of tiles they and the base map are drawn in.

namespace platform {

void MapView::addOverlay(std::shared_ptr<Overlay> overlay) {
    // Null and an overlay already on the map are ignored. One without a view is still kept, but
    // adds no layer.
    if (!overlay || overlayEntries_.contains(overlay.get())) return;
    OverlayEntry entry;
    if (auto listener = delegate_.lock()) entry.view = listener->viewForOverlay(*this, overlay);
    if (entry.view) {
        entry.view->observer_ = this;
        entry.tiles = std::make_shared<OverlayTileSource>(nextTileLayer_++, entry.view);
    }
    // The key is taken here, before the next line moves the pointer away.
    overlayEntries_.emplace(overlay.get(), std::move(entry));
    overlays_.push_back(std::move(overlay));
    setNeedsLayout();
}

void MapView::removeOverlay(const std::shared_ptr<Overlay>& overlay) {
    const auto found = overlayEntries_.find(overlay.get());
    if (!overlay || found == overlayEntries_.end()) return;
    // The view may outlive its entry, so it must stop reporting to this map.
    if (found->second.view) found->second.view->observer_ = nullptr;
    overlayEntries_.erase(found);
    std::erase(overlays_, overlay);
    setNeedsLayout();
}

std::shared_ptr<OverlayView> MapView::viewForOverlay(const Overlay& overlay) const {
    const auto found = overlayEntries_.find(&overlay);
    return found == overlayEntries_.end() ? nullptr : found->second.view;
}

void MapView::overlayViewVisibilityDidChange(OverlayView&) {
    setNeedsLayout();
}

void MapView::makeBaseMapTiles() {
    baseMapTiles_ =
        std::make_shared<BaseMapTileSource>(nextTileLayer_++, baseMapRenderer_, mapType_);
    setNeedsLayout();
}

MapTileLayer::Scene MapView::tileScene() const {
    MapTileLayer::Scene scene{
        baseVisibleMapRect().origin, framing_.mapPointsPerPoint, displayScale(), {{baseMapTiles_}}};
    for (const auto& overlay : overlays_) {
        const OverlayEntry& entry = overlayEntries_.at(overlay.get());
        if (entry.tiles) scene.layers.push_back({entry.tiles, entry.view->isHidden()});
    }
    return scene;
}

}  // namespace platform
