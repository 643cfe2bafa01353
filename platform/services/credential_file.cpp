/*
 * Holds no credentials in memory between calls: find(), save() and remove() each start from
 * readValues(), which tightens the file's mode, reads it and checks that it is an object of texts.
 * Changes are made to that fresh map and written back whole by writeValues(). A missing or
 * unusable file yields an empty map, so the next save() starts a new file with just its own key.
 */
#include "platform/services/credential_file.h"

#include <sys/stat.h>

#include <map>
#include <vector>

#include "platform/foundation/json_parse.h"
#include "platform/foundation/json_value.h"
#include "platform/foundation/log.h"
#include "platform/foundation/small_file.h"

namespace platform {
namespace {

constexpr const char* kWhat = "Credentials";
// Together 077: a mode of 0640 leaves 040 under this mask and is tightened to 0600, while 0600 or
// 0400 leaves 0 and is not touched.
constexpr mode_t kOthersBits = S_IRWXG | S_IRWXO;

using Values = std::map<std::string, std::string, std::less<>>;

// A file that the group or others may reach is made the user's alone again before it is read.
void keepPrivate(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || (status.st_mode & kOthersBits) == 0) return;
    if (::chmod(file.c_str(), S_IRUSR | S_IWUSR) == 0) {
        log("Credentials file " + file.string() +
            " could be read by others; it is readable by this user alone again");
    } else {
        log("Credentials file " + file.string() +
            " can be read by others and its mode cannot be changed");
    }
}

// The file's values; none when it is missing, or when it is unusable (then moved aside).
Values readValues(const std::filesystem::path& file) {
    keepPrivate(file);
    const FileContents contents = readSmallFile(file, CredentialFile::kMaxFileBytes);
    if (contents.missing) return {};
    if (!contents.error.empty()) {
        setAside(file, kWhat, contents.error);
        return {};
    }
    const JsonParseResult parsed = parseJson(contents.text);
    std::string problem = parsed.ok() ? std::string() : parsed.error;
    Values values;
    if (parsed.ok() && !parsed.value.isObject()) problem = "not a JSON object";
    for (const auto& member : parsed.value.members()) {
        // One member of another kind condemns the whole file: with a text under "a" and the number
        // 1 under "b", both are set aside.
        if (member.value.kind() != Json::Kind::Text) {
            problem = "a value that is not a text";
            break;
        }
        // If a key comes twice, emplace keeps its first value.
        values.emplace(std::string(member.key), member.value.stringValue());
    }
    if (!problem.empty()) {
        setAside(file, kWhat, problem);
        return {};
    }
    return values;
}

bool writeValues(const std::filesystem::path& file, const Values& values) {
    std::vector<std::pair<std::string, Json>> members;
    for (const auto& [key, value] : values)
        members.emplace_back(key, Json(value));
    if (const auto failure = replaceFile(file, Json::object(members).toJsonText())) {
        log("Credentials: cannot write " + file.string() + ": " + *failure);
        return false;
    }
    return true;
}

}  // namespace

CredentialFile::CredentialFile(std::filesystem::path file) : file_(std::move(file)) {
    removeStaleTemporaries(file_, kWhat);
}

std::optional<std::string> CredentialFile::find(std::string_view key) {
    const Values values = readValues(file_);
    // The map's transparent less<> looks up a string_view without a copy to std::string.
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

bool CredentialFile::save(std::string_view key, std::string_view value) {
    Values values = readValues(file_);
    values.insert_or_assign(std::string(key), std::string(value));
    return writeValues(file_, values);
}

bool CredentialFile::remove(std::string_view key) {
    Values values = readValues(file_);
    const auto found = values.find(key);
    // An absent key already meets the promise, so no file is written, nor made where there was
    // none.
    if (found == values.end()) return true;
    values.erase(found);
    return writeValues(file_, values);
}

}  // namespace platform
