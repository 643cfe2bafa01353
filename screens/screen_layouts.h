#pragma once

// Registers the layouts of the screens shown over the map:
// - "WebViewController": the web view above a bottom toolbar with the back and forward buttons
//   on the left and the close button on the right;
// - "ksAdViewController": the advertisement picture above a bottom toolbar with the close
//   button (off until the screen turns it on) and the store button;
// - "PlaneSettingsTableView": the grouped settings table above a bottom toolbar with the close
//   button on the right;
// - "favouritesViewController": the bookmark list above a light panel holding the button that
//   clears the home location.
void registerScreenLayouts();
