#pragma once

#include "screens/Event.h"

// Told which bookmark the user chose on the bookmarks screen (the map screen, which shows it).
class FavoritesViewDelegate {
public:
    virtual ~FavoritesViewDelegate() = default;
    // Shows the bookmark's region; returns before the bookmarks screen goes.
    virtual void zoomMap(const Event& event) = 0;
};
