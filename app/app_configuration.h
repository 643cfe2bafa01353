#pragma once

#include <string>

// The program's configuration values that live in the user defaults, each with the value the
// program uses when none is set.

// The crash reporter's identifiers for test and store builds (32 hexadecimal digits each), and
// where reports go ("" keeps them on the device).
std::string crashReporterBetaIdentifier();
std::string crashReporterLiveIdentifier();
std::string crashReportUploadAddress();
// The program's review page in the store, which the rating prompt opens.
std::string storePageAddress();
