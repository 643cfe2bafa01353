#pragma once

#include <optional>
#include <string>

// The application bundle's version, the text that marks which version has started on this
// device: the build's own, unless the environment variable KESTRIX_BUNDLE_VERSION (not shown in
// the usage) or a test gives another, so that an upgrade or a downgrade can be driven.
std::string bundleVersion();

// Puts `version` in place of the build's for the whole process; nullopt returns to it.
void overrideBundleVersion(std::optional<std::string> version);
