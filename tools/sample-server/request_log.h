#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sample {

using NameValueList = std::vector<std::pair<std::string, std::string>>;

// One request as it came over the wire, for tests that check what a client sends.
struct RecordedRequest {
    std::string method;
    std::string target;  // path and query exactly as sent
    std::string path;
    NameValueList query;    // in the order sent, neither split further nor decoded
    NameValueList headers;  // names as sent

    std::optional<std::string> queryValue(std::string_view key) const;
    std::optional<std::string> header(std::string_view name) const;  // name in any case
};

// The query of a request target ("/p?a=1&b" gives a=1 and b with an empty value).
NameValueList splitQuery(std::string_view target);

// Every request the server received, in order of arrival. Thread-safe.
class RequestLog {
  public:
    void record(RecordedRequest request);
    std::vector<RecordedRequest> all() const;
    size_t size() const;
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<RecordedRequest> requests_;
};

}  // namespace sample
