#pragma once

#include <string>

// The base address of the data server that the live data, the clock and the tracks come from
// (the sample server's usual address until the program is told another, with --server).
// Any thread.
std::string dataServerBaseAddress();
void setDataServerBaseAddress(std::string address);

inline constexpr const char* kDefaultDataServerBaseAddress = "http://127.0.0.1:8080";
