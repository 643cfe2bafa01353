#include "platform/foundation/user_defaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>

#include "platform/foundation/log.h"

namespace platform {
namespace {

// A save writes "<file>.tmp-" and six characters of mkostemp's, then renames it over the file.
constexpr std::string_view kTemporarySuffix = ".tmp-";
constexpr std::string_view kTemporaryUniquePart = "XXXXXX";

std::string lastError() {
    return std::error_code(errno, std::generic_category()).message();
}

// --- reading values of one kind as another

std::int64_t truncated(float value) {
    constexpr float kTwoTo63 = 9223372036854775808.0f;
    if (std::isnan(value)) return 0;
    if (value >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
    if (value < -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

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

template <typename Kind>
struct Only {
    std::optional<Kind> operator()(const Kind& v) const { return v; }
    template <typename Other>
    std::optional<Kind> operator()(const Other&) const {
        return std::nullopt;
    }
};

// --- the file

struct FileContents {
    bool missing = false;
    std::string text;
    std::string error;  // empty when the file was read whole (or is missing)
};

// Reads `file` whole when it is a regular file of at most kMaxFileBytes. It is opened without
// blocking, so that a FIFO in its place cannot hold up the start, and checked before it is read,
// so that a device cannot feed it without end.
FileContents readFile(const std::filesystem::path& file) {
    FileContents result;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {  // no file, or not even its folder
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
    } else if (status.st_size > static_cast<off_t>(UserDefaults::kMaxFileBytes)) {
        result.error = "larger than " + std::to_string(UserDefaults::kMaxFileBytes) + " bytes";
    }
    char buffer[16384];
    while (result.error.empty()) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            result.text.append(buffer, static_cast<size_t>(n));
            // The file may grow while it is read.
            if (result.text.size() > UserDefaults::kMaxFileBytes)
                result.error =
                    "larger than " + std::to_string(UserDefaults::kMaxFileBytes) + " bytes";
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            result.error = lastError();
        }
    }
    ::close(fd);
    return result;
}

// Removes the temporary files of interrupted saves beside `file` (see removeInterruptedSaves).
void removeStaleTemporaries(const std::filesystem::path& file) {
    const std::string prefix = file.filename().string() + std::string(kTemporarySuffix);
    std::error_code error;
    std::size_t removed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + kTemporaryUniquePart.size() || !name.starts_with(prefix))
            continue;
        std::error_code ignored;
        if (entry.is_symlink(ignored) || entry.is_regular_file(ignored)) {
            if (std::filesystem::remove(entry.path(), ignored)) ++removed;
        }
    }
    if (removed > 0) {
        log("User defaults: removed " + std::to_string(removed) + " temporary file" +
            (removed == 1 ? "" : "s") + " that an interrupted save left beside " + file.string());
    }
}

std::string utcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Renames an unusable file to <file>.corrupt-<time>[-n], a name not yet taken, and logs it.
void setAside(const std::filesystem::path& file, const std::string& reason) {
    const std::string stem = file.string() + ".corrupt-" + utcStamp();
    std::filesystem::path aside = stem;
    std::error_code error;
    for (int n = 1; std::filesystem::exists(aside, error); ++n) {
        aside = stem + "-" + std::to_string(n);
    }
    std::filesystem::rename(file, aside, error);
    if (error) {
        log("User defaults file " + file.string() + " is unusable (" + reason +
            ") and could not be moved aside (" + error.message() +
            "); starting with no values, the next write replaces it");
    } else {
        log("User defaults file " + file.string() + " is unusable (" + reason + "); moved it to " +
            aside.string() + " and starting with no values");
    }
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Makes the rename that just happened in folder durable. A failure here loses nothing that the
// rename did not already publish, so it is not reported.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Replaces file with contents so that the file is at every moment either the old or the new one
// whole. Returns what went wrong, or nullopt; on failure no temporary file is left behind.
std::optional<std::string> replaceFile(const std::filesystem::path& file,
                                       std::string_view contents) {
    const std::filesystem::path folder = file.parent_path();
    std::error_code folderError;
    std::filesystem::create_directories(folder, folderError);
    if (folderError) return "cannot create " + folder.string() + ": " + folderError.message();

    std::string temporary =
        file.string() + std::string(kTemporarySuffix) + std::string(kTemporaryUniquePart);
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return "cannot create a temporary file in " + folder.string() + ": " + lastError();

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
    if (failure) {
        ::unlink(temporary.c_str());
        return failure;
    }
    syncFolder(folder);
    return std::nullopt;
}

}  // namespace

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
    load();
}

UserDefaults& UserDefaults::standard() {
    static UserDefaults* const instance = [] {
        const std::filesystem::path file = fileIn(Folders::forProcess());
        removeInterruptedSaves(file);
        return new UserDefaults(file);
    }();
    return *instance;
}

void UserDefaults::removeInterruptedSaves(const std::filesystem::path& file) {
    removeStaleTemporaries(file);
}

std::filesystem::path UserDefaults::fileIn(const Folders& folders) {
    return folders.config / "defaults.json";
}

void UserDefaults::load() {
    FileContents contents = readFile(file_);
    if (contents.missing) return;
    if (!contents.error.empty()) {
        setAside(file_, contents.error);
        return;
    }
    DecodedDefaults decoded = decodeDefaults(contents.text);
    if (!decoded.ok()) {
        setAside(file_, decoded.error);
        return;
    }
    values_ = std::move(decoded.values);
}

template <typename Result, typename Convert>
Result UserDefaults::read(std::string_view key, Result absent, Convert convert) const {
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
        if (changes_ == changesWritten_) return true;
        contents = encodeDefaults(values_);
        changes = changes_;
    }
    if (auto failure = replaceFile(file_, contents)) {
        log("Could not write the user defaults: " + *failure);
        return false;
    }
    std::lock_guard lock(mutex_);
    changesWritten_ = changes;
    return true;
}

}  // namespace platform
