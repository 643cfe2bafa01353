#include "platform/foundation/bundle.h"

// The build passes the project's version in, so the program and its package agree on it.
#ifndef KX_BUNDLE_VERSION
#error "KX_BUNDLE_VERSION must be defined by the build"
#endif

namespace platform {

const Bundle& Bundle::main() {
    static constexpr Bundle bundle{"kestrix", KX_BUNDLE_VERSION, "Kestrix"};
    return bundle;
}

}  // namespace platform
