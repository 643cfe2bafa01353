/*
 * Turns a live-data reply's text into aircraft rows through the platform's row parser.
 */
#include "traffic/live_data_reply.h"

#include "traffic/QUILPlane.h"

platform::JsonRowsResult readLiveDataReply(std::string&& body) {
    return platform::parseJsonRowsTaking(std::move(body), "planes", PlaneRow::kFieldCount);
}
