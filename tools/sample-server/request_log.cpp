/*
 * Splits request targets into names and values, looks them up in a recorded request, and keeps the
 * list of recorded requests. One mutex guards the list, and readers get copies, so no reference to
 * it leaves the lock.
 */
#include "tools/sample-server/request_log.h"

#include <algorithm>
#include <cctype>

namespace sample {

namespace {

// The casts matter: std::tolower is undefined for a negative char other than EOF. Names of
// different length compare unequal.
bool sameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

// Gives the first value when a name is repeated. The name must match in case and is compared as
// sent, without decoding.
std::optional<std::string> RecordedRequest::queryValue(std::string_view key) const {
    for (const auto& [name, value] : query) {
        if (name == key) return value;
    }
    return std::nullopt;
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [headerName, value] : headers) {
        if (sameName(headerName, name)) return value;
    }
    return std::nullopt;
}

NameValueList splitQuery(std::string_view target) {
    NameValueList query;
    const size_t mark = target.find('?');
    if (mark == std::string_view::npos) return query;
    std::string_view rest = target.substr(mark + 1);
    // Each pair splits at its first "=", and empty pairs are dropped: "?a=1&&b=x=y" gives a with
    // "1" and b with "x=y".
    while (!rest.empty()) {
        const size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        const size_t equals = pair.find('=');
        if (!pair.empty()) {
            query.emplace_back(std::string(pair.substr(0, equals)),
                               equals == std::string_view::npos
                                   ? std::string()
                                   : std::string(pair.substr(equals + 1)));
        }
        // Needed before the step below: npos + 1 wraps to 0, which would remove nothing and loop
        // forever.
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return query;
}

void RequestLog::record(RecordedRequest request) {
    const std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
}

// The copy is a snapshot that later requests and clear() do not change.
std::vector<RecordedRequest> RequestLog::all() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

size_t RequestLog::size() const {
    const std::lock_guard lock(mutex_);
    return requests_.size();
}

void RequestLog::clear() {
    const std::lock_guard lock(mutex_);
    requests_.clear();
}

}  // namespace sample
