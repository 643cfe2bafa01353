// Feeds arbitrary bytes through the path of a live-data reply: the JSON parse, the fold of its
// "planes" member into the aircraft table, the records' set-up on the main loop, and every
// reader that the map reads records with.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/foundation/folders.h"
#include "platform/foundation/json_parse.h"
#include "platform/foundation/run_loop.h"
#include "traffic/ksLiveDataManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::RunLoop::main();
    // The settings the records read come from an empty home, never the user's.
    const auto home = std::filesystem::temp_directory_path() / "kestrix-fuzz-home";
    platform::Folders::useForProcess(platform::Folders::underHome(home));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const platform::JsonParseResult reply = platform::parseJson(bytes);
    if (!reply.ok()) return 0;

    ksLiveDataManager manager;
    for (const bool partial : {false, true}) {
        manager.setMainDictionary(reply.value["planes"]);
        manager.parseLiveData(partial, !partial);
        platform::RunLoop::main().runUntilIdle();
    }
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
