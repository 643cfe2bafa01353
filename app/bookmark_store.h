#pragma once

// The bookmark store's file in the user's documents folder; its object model and its entity
// "Event" are the bookmarks' own (screens/Event.h).
#include "screens/Event.h"

inline constexpr const char* kBookmarkStoreFileName = "locationDB.sqlite";
