#pragma once

// Registers the map screen's layout "mapViewController": the visible map filling the screen,
// the top toolbar with the more button, the aircraft count and the filter label, and the long
// press that takes the banner away.
void registerMapScreenLayout();
