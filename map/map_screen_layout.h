#pragma once

// Registers the map screen's layout "mapViewController": the visible map filling the screen,
// the top toolbar (settings at the left; refresh, bookmarks and the more button at the right),
// the aircraft count and the filter label, and the long press that takes the banner away. The
// screen's closeVC has no button: it closes a screen shown over the map, which covers the
// toolbar while it is shown.
void registerMapScreenLayout();
