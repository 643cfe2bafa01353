#pragma once

// Names of the notifications that the map screen observes besides the live data's.

// The settings screen changed a setting.
inline constexpr const char* kSettingsChangeNotification = "com.quillane.kssettingschange";
// The message checker found a new page to show; its userInfo is the page's address (a
// std::string).
inline constexpr const char* kMessagingNotification = "com.quillane.ksmessaging";
// Aircraft left the table and should leave the maps; nothing posts it at present.
inline constexpr const char* kPurgePlanesNotification = "com.quillane.purgeplanes";
