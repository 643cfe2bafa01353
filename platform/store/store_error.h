#pragma once

#include <string>
#include <string_view>

#include "platform/foundation/error.h"

namespace platform {

// The domain of the errors the object store reports.
inline constexpr std::string_view kStoreErrorDomain = "platform.store";

enum class StoreErrorCode : int {
    invalidModel = 1,  // a name in the object model cannot serve as a table or column name
    cannotOpen,        // the file cannot be opened or read, or is not an SQLite database
    notAStore,         // an SQLite database that this store did not write
    otherLayout,       // a store of a storage layout this program does not know (a newer one)
    otherModel,        // a store written with another object model
    unknownEntity,     // a name that is not an entity of the model
    unknownAttribute,  // a name that is not an attribute of the entity
    fetchFailed,       // reading the objects failed
    saveFailed,        // writing the changes failed; nothing was written
};

inline Error storeError(StoreErrorCode code, std::string description) {
    return Error{std::string(kStoreErrorDomain), static_cast<int>(code), std::move(description)};
}

inline bool isStoreError(const Error& error, StoreErrorCode code) {
    return error.is(kStoreErrorDomain, static_cast<int>(code));
}

}  // namespace platform
