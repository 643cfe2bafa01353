#pragma once

#include <memory>

#include "platform/store/object_model.h"

// The bookmark store's object model: the one entity "Event", a bookmarked map region with its
// name (centre "lat", "lon", spans "latspan", "lonspan", all in degrees).
std::shared_ptr<const platform::ObjectModel> bookmarkObjectModel();

inline constexpr const char* kEventEntity = "Event";
inline constexpr const char* kBookmarkStoreFileName = "locationDB.sqlite";
