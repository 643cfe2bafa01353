#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/folders.h"
#include "platform/foundation/user_defaults_format.h"

namespace platform {

// The program's persistent key-value settings: integers, single-precision floats, booleans,
// texts and arrays of texts, kept in memory and written to one file on synchronize().
//
// A read of an absent key gives 0, 0.0, false or nullopt. A read of a key that holds another
// kind converts where the meaning is plain, and otherwise reads as absent:
//   integerForKey  a boolean gives 0 or 1; a float is truncated toward zero (NaN gives 0, values
//                  beyond the 64-bit range give its ends)
//   floatForKey    an integer gives the nearest float; a boolean gives 0 or 1
//   boolForKey     an integer or float gives true when it is not zero
//   stringForKey, stringArrayForKey   only a text, respectively an array of texts
// Texts are never parsed as numbers or booleans.
//
// The file is read once, when the object is made, and only when it is a regular file (or a
// link to one) of at most kMaxFileBytes. A file that cannot be read or parsed, or is anything
// else (a FIFO, a device, a folder), is moved aside (renamed <file>.corrupt-<UTC time>) with one
// log line, and the values start empty; the user's file is never deleted. Every operation is
// thread-safe.
class UserDefaults {
public:
    // Far more than the program's settings take.
    static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

    explicit UserDefaults(std::filesystem::path file);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The process's user defaults, in the config folder of Folders::forProcess(); made on first
    // use and never destroyed. The program that owns the home (one per home) is the only writer
    // of this file, so before reading it, this removes the temporary files of saves that the end
    // of an earlier run (a kill, a power cut) interrupted.
    static UserDefaults& standard();
    static std::filesystem::path fileIn(const Folders& folders);

    // Removes the temporary files that interrupted saves left beside `file`. Only the file's one
    // writer may call it, before it saves: another reader would remove a save in progress.
    static void removeInterruptedSaves(const std::filesystem::path& file);

    bool hasKey(std::string_view key) const;
    std::int64_t integerForKey(std::string_view key) const;
    double floatForKey(std::string_view key) const;  // the stored float, widened
    bool boolForKey(std::string_view key) const;
    std::optional<std::string> stringForKey(std::string_view key) const;
    std::optional<std::vector<std::string>> stringArrayForKey(std::string_view key) const;

    void setInteger(std::string_view key, std::int64_t value);
    void setFloat(std::string_view key, float value);
    void setBool(std::string_view key, bool value);
    void setString(std::string_view key, std::string value);
    void setStringArray(std::string_view key, std::vector<std::string> value);
    void remove(std::string_view key);

    // Writes the values out when they changed since the last write: to a temporary file in the
    // same folder, flushed to disk, then renamed over the file, so the file on disk is always
    // either the old or the new one whole. On failure the old file stays as it was, a line is
    // logged and false is returned; the values stay in memory for the next attempt.
    bool synchronize();

    const std::filesystem::path& file() const { return file_; }

private:
    template <typename Result, typename Convert>
    Result read(std::string_view key, Result absent, Convert convert) const;
    void store(std::string_view key, DefaultsValue value);
    void load();

    const std::filesystem::path file_;
    std::mutex writeMutex_;  // one synchronize() at a time, so a later one writes later values

    mutable std::mutex mutex_;  // guards the members below
    DefaultsMap values_;
    std::uint64_t changes_ = 0;         // counts every change
    std::uint64_t changesWritten_ = 0;  // changes_ as of the last successful write
};

}  // namespace platform
