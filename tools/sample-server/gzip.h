#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sample {

// Whether an Accept-Encoding header offers gzip (and not with quality 0).
bool acceptsGzip(std::string_view acceptEncoding);

// `data` as a gzip stream (RFC 1952), or nothing when zlib fails (out of memory).
std::optional<std::string> gzipCompress(std::string_view data);

}  // namespace sample
