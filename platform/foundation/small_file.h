#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What reading a small file of the program's own gave.
struct FileContents {
    bool missing = false;  // no file, or not even its folder
    std::string text;
    std::string error;  // empty when the file was read whole (or is missing)
};

// Reads `file` whole when it is a regular file (or a link to one) of at most `maxBytes`. It is
// opened without blocking, so that a FIFO in its place cannot hold anything up, and checked before
// it is read, so that a device cannot feed it without end.
FileContents readSmallFile(const std::filesystem::path& file, std::size_t maxBytes);

// Renames an unusable `file` (what it is, e.g. "User defaults", and why it is unusable) to
// <file>.corrupt-<UTC time>[-n], a name not yet taken, with a log line: the user's file is never
// deleted, and the program starts without its values.
void setAside(const std::filesystem::path& file, std::string_view what, const std::string& reason);

// Replaces `file` with `contents` so that the file is at every moment either the old or the new
// one whole: a temporary file beside it, flushed to disk, is renamed over it. The new file is
// readable and writable by the user alone (mode 0600). Makes the folder when it is missing.
// Returns what went wrong, or nullopt; on failure no temporary file is left behind.
std::optional<std::string> replaceFile(const std::filesystem::path& file,
                                       std::string_view contents);

// Creates `file` with `contents` and mode 0644 (less the umask) when no file or link of that name
// exists; nothing that is there is ever replaced or followed. Returns what went wrong, or nullopt;
// `exists` is set when the name was taken.
std::optional<std::string> writeNewFile(const std::filesystem::path& file,
                                        std::string_view contents, bool* exists = nullptr);

// Removes the temporary files that replacements of `file` interrupted by the end of the process
// (a kill, a power cut) left beside it, with a log line naming `what` the file is. Only the file's
// one writer (the program that owns the home) may call it, before it first replaces the file:
// another program would remove a replacement in progress.
void removeStaleTemporaries(const std::filesystem::path& file, std::string_view what);

}  // namespace platform
