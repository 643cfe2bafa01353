#pragma once

#include <string>

// The configuration values of the maker's own pages, from the user defaults, each with the value
// the program uses when none is set. Any thread.

// The maker's web site, where the message page is: "ksMakerSiteAddress", else the data server's
// base address (the sample server serves the message page too).
std::string makerSiteBaseAddress();

// The program's page in the store, which the house advertisements open:
// "ksStoreWebPageAddress".
std::string storeWebPageAddress();
