#pragma once

namespace platform {

// The style every web page starts from before its own: how each element of HTML is shown when
// the page says nothing of it, after the usual defaults of browsers.
extern const char* const kDefaultStyleSheet;

}  // namespace platform
