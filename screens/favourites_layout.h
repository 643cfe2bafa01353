#pragma once

// Registers the layout "favouritesViewController": the bookmark list above a light panel
// holding the button that clears the home location.
void registerFavouritesLayout();
