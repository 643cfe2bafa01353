// Feeds arbitrary bytes through the path of a live-data reply: the read of its "planes" rows
// straight from the text, the fold of the rows into the aircraft table, the records' set-up on
// the main loop, and every reader that the map reads records with. The rows must be exactly those
// of the parsed document's member, and the two reads must refuse the same texts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/foundation/folders.h"
#include "platform/foundation/json_parse.h"
#include "platform/foundation/run_loop.h"
#include "traffic/ksLiveDataManager.h"
#include "traffic/live_data_reply.h"

namespace {

bool sameRows(const platform::JsonRows& read, const platform::JsonRows& parsed) {
    if (read.isObject() != parsed.isObject() || read.size() != parsed.size()) return false;
    for (std::size_t i = 0; i < read.size(); ++i) {
        const auto a = read[i];
        const auto b = parsed[i];
        if (a.key != b.key || a.keyHash != b.keyHash || a.isArray != b.isArray ||
            a.length != b.length || a.values.size() != b.values.size()) {
            return false;
        }
        for (std::size_t v = 0; v < a.values.size(); ++v) {
            if (a.values[v].kind() != b.values[v].kind() || a.values[v] != b.values[v]) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::RunLoop::main();
    // The settings the records read come from an empty home, never the user's.
    const auto home = std::filesystem::temp_directory_path() / "kestrix-fuzz-home";
    platform::Folders::useForProcess(platform::Folders::underHome(home));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::JsonRowsResult rows = readLiveDataReply(std::string(bytes));
    const platform::JsonParseResult reply = platform::parseJson(bytes);
    if (rows.ok() != reply.ok()) std::abort();
    if (!rows.ok()) return 0;
    if (!sameRows(rows.rows, platform::JsonRows(reply.value["planes"], PlaneRow::kFieldCount))) {
        std::abort();
    }

    ksLiveDataManager manager;
    manager.setMainDictionary(std::move(rows.rows));
    manager.parseLiveData(false, true);
    platform::RunLoop::main().runUntilIdle();
    manager.setMainDictionary(reply.value["planes"]);
    manager.parseLiveData(true, false);
    platform::RunLoop::main().runUntilIdle();
    for (const auto& plane : manager.getPlaneArray()) {
        if (manager.getPlaneObject(plane->adsHex()) != plane) std::abort();
        plane->updateTitles();
        (void)plane->title();
        (void)plane->estimateCoord();
        (void)plane->mapPoint();
        (void)plane->planeType().stringValue();
        manager.flightNoExists(plane->planeFlightNo().stringValue());
    }
    return 0;
}
