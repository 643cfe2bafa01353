#pragma once

#include <string>

#include "platform/foundation/json_rows.h"

// The "planes" member of a live-data reply, read straight from the reply's text: each aircraft
// address with the first PlaneRow::kFieldCount values of its row, and whether its row is an
// array of enough values. A text that is not JSON is refused as the JSON parse refuses it. The
// body is freed once read. Any thread.
platform::JsonRowsResult readLiveDataReply(std::string&& body);
