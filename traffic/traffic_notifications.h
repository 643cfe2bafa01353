#pragma once

// Names of the notifications that the live traffic data posts.

// After every non-empty parse of a live-data reply, once vanished aircraft are removed.
inline constexpr const char* kLiveDataJsonUpdatedNotification = "com.quillane.livedata.jsonupdated";
// Right after the previous one; selected aircraft rebuild their titles on it.
inline constexpr const char* kDataUpdateNotification = "com.quillane.dataupdate";
// A launch URL's flight is in the aircraft table after a parse.
inline constexpr const char* kLaunchProcessedNotification = "com.quillane.launch.processed";
// A launch URL's flight is not in the aircraft table after a parse.
inline constexpr const char* kLaunchNotPresentNotification =
    "com.quillane.apns.processed.notpresent";
// The data server's host is not reachable.
inline constexpr const char* kNetworkingRefreshFailNotification =
    "com.quillane.networkingrefresh.fail";
// A flight track has arrived.
inline constexpr const char* kPathUpdatedNotification = "com.quillane.pathupdated";
