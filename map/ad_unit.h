#pragma once

#include <string>

// The advertisement banner's ad unit identifier: the user default "ksAdUnitIdentifier" when
// set, else the program's own.
std::string adUnitIdentifier();

inline constexpr const char* kDefaultAdUnitIdentifier = "kestrixmapbanner";
