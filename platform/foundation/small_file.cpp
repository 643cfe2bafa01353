/*
 * Reads and writes whole small files and deals with what failed or interrupted saves leave behind.
 * replaceFile() writes a temporary file beside the target, flushes it and renames it over the
 * target, so a reader opening the path gets the old contents or the new, not a mixture.
 * removeStaleTemporaries() deletes temporaries left when a save was cut short, and setAside()
 * moves an unusable file out of the way under a time-stamped name. The two writers return an error
 * text, or an empty optional on success.
 */
#include "platform/foundation/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <system_error>

#include "platform/foundation/log.h"

namespace platform {
namespace {

// A replacement writes "<file>.tmp-" and six characters of mkostemp's, then renames it over the
// file.
constexpr std::string_view kTemporarySuffix = ".tmp-";
// mkostemp needs a name that ends in six X characters and replaces them; the cleanup relies on the
// same length.
constexpr std::string_view kTemporaryUniquePart = "XXXXXX";

// Reads errno, so it must be called before another system call can overwrite it.
std::string lastError() {
    return std::error_code(errno, std::generic_category()).message();
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take only part of the data: if 4 of 10 bytes went out, the next round sends
        // the other 6.
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Makes the rename that just happened in folder durable. A failure here loses nothing that the
// rename did not already publish, so it is not reported.
void syncFolder(const std::filesystem::path& folder) {
    // The file's name is an entry in its folder, so flushing the file alone does not cover the
    // rename; the folder needs its own fsync.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string utcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

}  // namespace

FileContents readSmallFile(const std::filesystem::path& file, std::size_t maxBytes) {
    FileContents result;
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe; the check
    // for a regular file below then turns it down.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {  // no file, or not even its folder
            // A missing file is not an error: error stays empty, so callers can tell a first start
            // from a file they cannot read.
            result.missing = true;
        } else {
            result.error = lastError();
        }
        return result;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        result.error = lastError();
    } else if (!S_ISREG(status.st_mode)) {
        result.error = "not a regular file";
    } else if (status.st_size > static_cast<off_t>(maxBytes)) {
        result.error = "larger than " + std::to_string(maxBytes) + " bytes";
    }
    char buffer[16384];
    // Skipped when a check above set an error, so that path still reaches the close below.
    while (result.error.empty()) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            result.text.append(buffer, static_cast<size_t>(n));
            // The file may grow while it is read.
            if (result.text.size() > maxBytes)
                result.error = "larger than " + std::to_string(maxBytes) + " bytes";
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            result.error = lastError();
        }
    }
    ::close(fd);
    // After a failed read or an exceeded limit, text may hold the part read so far, so error has
    // to be looked at first.
    return result;
}

std::optional<std::string> writeNewFile(const std::filesystem::path& file,
                                        std::string_view contents, bool* exists) {
    if (exists) *exists = false;
    // O_EXCL makes the check and the creation one step: an existing file is not overwritten, and
    // the unlink below removes only a file created here.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST && exists) *exists = true;
        return "cannot create " + file.string() + ": " + lastError();
    }
    std::optional<std::string> failure;
    if (!writeAll(fd, contents)) {
        failure = "cannot write " + file.string() + ": " + lastError();
    } else if (::fsync(fd) != 0) {
        failure = "cannot flush " + file.string() + ": " + lastError();
    }
    // close can still report a write error; an earlier failure is kept, as it is nearer the cause.
    if (::close(fd) != 0 && !failure)
        failure = "cannot close " + file.string() + ": " + lastError();
    // A partial file left here would make the next attempt fail with EEXIST.
    if (failure) ::unlink(file.c_str());
    return failure;
}

void removeStaleTemporaries(const std::filesystem::path& file, std::string_view what) {
    const std::string prefix = file.filename().string() + std::string(kTemporarySuffix);
    std::error_code error;
    std::size_t removed = 0;
    // If the folder cannot be read, the iterator starts at its end and nothing is removed. Call
    // this only while no save of the same file is under way, since its temporary would match too.
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        // Prefix and length must both fit: for settings.json, settings.json.tmp-a1B2c3 matches and
        // settings.json.tmp-old does not.
        if (name.size() != prefix.size() + kTemporaryUniquePart.size() || !name.starts_with(prefix))
            continue;
        std::error_code ignored;
        // is_regular_file follows links, so links are asked about separately; remove deletes the
        // link and not its target. Folders are left alone.
        if (entry.is_symlink(ignored) || entry.is_regular_file(ignored)) {
            if (std::filesystem::remove(entry.path(), ignored)) ++removed;
        }
    }
    if (removed > 0) {
        log(std::string(what) + ": removed " + std::to_string(removed) + " temporary file" +
            (removed == 1 ? "" : "s") + " that an interrupted save left beside " + file.string());
    }
}

void setAside(const std::filesystem::path& file, std::string_view what, const std::string& reason) {
    const std::string stem = file.string() + ".corrupt-" + utcStamp();
    std::filesystem::path aside = stem;
    std::error_code error;
    // A second file set aside within the same second gets "-1" after the stamp, the next "-2". If
    // exists() itself fails it returns false, which ends the search.
    for (int n = 1; std::filesystem::exists(aside, error); ++n) {
        aside = stem + "-" + std::to_string(n);
    }
    std::filesystem::rename(file, aside, error);
    if (error) {
        log(std::string(what) + " file " + file.string() + " is unusable (" + reason +
            ") and could not be moved aside (" + error.message() +
            "); starting with no values, the next write replaces it");
    } else {
        log(std::string(what) + " file " + file.string() + " is unusable (" + reason +
            "); moved it to " + aside.string() + " and starting with no values");
    }
}

std::optional<std::string> replaceFile(const std::filesystem::path& file,
                                       std::string_view contents) {
    const std::filesystem::path folder = file.parent_path();
    std::error_code folderError;
    std::filesystem::create_directories(folder, folderError);
    if (folderError) return "cannot create " + folder.string() + ": " + folderError.message();

    std::string temporary =
        file.string() + std::string(kTemporarySuffix) + std::string(kTemporaryUniquePart);
    // Created in the target's own folder because rename cannot cross file systems. mkostemp writes
    // the chosen name back into temporary and gives the file owner-only access, which it keeps
    // after the rename.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return "cannot create a temporary file in " + folder.string() + ": " + lastError();

    // The contents are flushed before the rename; in the other order, a power loss could leave the
    // final name on an incomplete file.
    std::optional<std::string> failure;
    if (!writeAll(fd, contents)) {
        failure = "cannot write " + temporary + ": " + lastError();
    } else if (::fsync(fd) != 0) {
        failure = "cannot flush " + temporary + ": " + lastError();
    }
    if (::close(fd) != 0 && !failure) failure = "cannot close " + temporary + ": " + lastError();
    if (!failure && ::rename(temporary.c_str(), file.c_str()) != 0) {
        failure = "cannot rename " + temporary + " to " + file.string() + ": " + lastError();
    }
    // On each failure up to here the rename has not happened, so the target keeps its old contents
    // and only the temporary has to go.
    if (failure) {
        ::unlink(temporary.c_str());
        return failure;
    }
    syncFolder(folder);
    return std::nullopt;
}

}  // namespace platform
