/*
 * Keeps settings in a map in memory, loaded from a file by the constructor and written back by
 * synchronize(). The typed getters share read(), which looks the key up and lets a small visitor
 * convert whatever kind is stored; the typed setters share store(). Changes are counted, and
 * comparing that count with the one last written tells synchronize() whether there is anything to
 * save. One mutex guards the map and the counters, and a second one, taken first, keeps writers in
 * line.
 */
#include "platform/foundation/user_defaults.h"

#include <cmath>
#include <limits>
#include <system_error>

#include "platform/foundation/log.h"
#include "platform/foundation/small_file.h"

namespace platform {
namespace {

// --- reading values of one kind as another

std::int64_t truncated(float value) {
    // The largest 64-bit integer has no exact float, so the upper bound is 2^63 itself, already
    // out of range and tested with >=. The lower end, -2^63, is a valid integer and needs only <.
    // Without these tests the cast would be undefined for such values.
    constexpr float kTwoTo63 = 9223372036854775808.0f;
    if (std::isnan(value)) return 0;
    if (value >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
    if (value < -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

// The plain overloads win over the template for an exact match, so only texts and arrays reach the
// template. A kind added to DefaultsValue without its own overload here would read as 0.
struct AsInteger {
    std::int64_t operator()(std::int64_t v) const { return v; }
    std::int64_t operator()(float v) const { return truncated(v); }
    std::int64_t operator()(bool v) const { return v ? 1 : 0; }
    template <typename Other>
    std::int64_t operator()(const Other&) const {
        return 0;
    }
};

struct AsFloat {
    // Passing through float gives an integer the precision a stored float has: 16777217 reads as
    // 16777216.
    double operator()(std::int64_t v) const { return static_cast<float>(v); }
    double operator()(float v) const { return v; }
    double operator()(bool v) const { return v ? 1.0 : 0.0; }
    template <typename Other>
    double operator()(const Other&) const {
        return 0.0;
    }
};

struct AsBool {
    bool operator()(std::int64_t v) const { return v != 0; }
    bool operator()(float v) const { return v != 0.0f; }
    bool operator()(bool v) const { return v; }
    template <typename Other>
    bool operator()(const Other&) const {
        return false;
    }
};

// Returns a copy of the value when it is of the wanted kind, with no conversion from others.
template <typename Kind>
struct Only {
    std::optional<Kind> operator()(const Kind& v) const { return v; }
    template <typename Other>
    std::optional<Kind> operator()(const Other&) const {
        return std::nullopt;
    }
};

}  // namespace

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
    load();
}

UserDefaults& UserDefaults::standard() {
    // The object is never deleted, so code that runs during the program's exit can still use it.
    static UserDefaults* const instance = [] {
        const std::filesystem::path file = fileIn(Folders::forProcess());
        removeInterruptedSaves(file);
        return new UserDefaults(file);
    }();
    return *instance;
}

void UserDefaults::removeInterruptedSaves(const std::filesystem::path& file) {
    removeStaleTemporaries(file, "User defaults");
}

std::filesystem::path UserDefaults::fileIn(const Folders& folders) {
    return folders.config / "defaults.json";
}

// Runs in the constructor, before another thread can reach the object, so it takes no lock. It
// leaves the change counters at zero: loaded values are not written back until something changes.
void UserDefaults::load() {
    FileContents contents = readSmallFile(file_, kMaxFileBytes);
    if (contents.missing) return;
    if (!contents.error.empty()) {
        setAside(file_, "User defaults", contents.error);
        return;
    }
    DecodedDefaults decoded = decodeDefaults(contents.text);
    if (!decoded.ok()) {
        setAside(file_, "User defaults", decoded.error);
        return;
    }
    values_ = std::move(decoded.values);
}

template <typename Result, typename Convert>
Result UserDefaults::read(std::string_view key, Result absent, Convert convert) const {
    // The lock is held through the conversion, and the result is returned by value, so a later
    // change to the map cannot affect it.
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    return found == values_.end() ? absent : std::visit(convert, found->second);
}

bool UserDefaults::hasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return values_.find(key) != values_.end();
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const {
    return read<std::int64_t>(key, 0, AsInteger{});
}

double UserDefaults::floatForKey(std::string_view key) const {
    return read<double>(key, 0.0, AsFloat{});
}

bool UserDefaults::boolForKey(std::string_view key) const {
    return read<bool>(key, false, AsBool{});
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    return read<std::optional<std::string>>(key, std::nullopt, Only<std::string>{});
}

std::optional<std::vector<std::string>> UserDefaults::stringArrayForKey(
    std::string_view key) const {
    return read<std::optional<std::vector<std::string>>>(key, std::nullopt,
                                                         Only<std::vector<std::string>>{});
}

// Storing the value a key already has counts as a change too and leads to a write.
void UserDefaults::store(std::string_view key, DefaultsValue value) {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), std::move(value));
    ++changes_;
}

void UserDefaults::setInteger(std::string_view key, std::int64_t value) {
    store(key, value);
}
void UserDefaults::setFloat(std::string_view key, float value) {
    store(key, value);
}
void UserDefaults::setBool(std::string_view key, bool value) {
    store(key, value);
}
void UserDefaults::setString(std::string_view key, std::string value) {
    store(key, std::move(value));
}
void UserDefaults::setStringArray(std::string_view key, std::vector<std::string> value) {
    store(key, std::move(value));
}

void UserDefaults::remove(std::string_view key) {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    // Removing an absent key is not a change, so it causes no write.
    if (found == values_.end()) return;
    values_.erase(found);
    ++changes_;
}

bool UserDefaults::synchronize() {
    std::lock_guard writing(writeMutex_);
    std::string contents;
    std::uint64_t changes = 0;
    {
        std::lock_guard lock(mutex_);
        // Nothing changed since the last successful write, so the disk is left alone.
        if (changes_ == changesWritten_) return true;
        contents = encodeDefaults(values_);
        changes = changes_;
    }
    // mutex_ is free during the slow write, so getters and setters on other threads do not wait
    // for the disk.
    if (auto failure = replaceFile(file_, contents)) {
        log("Could not write the user defaults: " + *failure);
        return false;
    }
    std::lock_guard lock(mutex_);
    // Records the count taken with the snapshot, not the current one. If the snapshot was taken at
    // 5 and a setter raised changes_ to 6 during the write, 5 is recorded and the next call writes
    // again.
    changesWritten_ = changes;
    return true;
}

}  // namespace platform
