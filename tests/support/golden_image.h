#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics/image.h"

namespace kxtest {

// Whether `drawn` equals the golden picture `name`.png in `folder`, pixel for pixel. When it
// differs, the actual picture and a diff (changed pixels in magenta) are written beside the
// golden one; KESTRIX_UPDATE_GOLDENS=1 writes a new golden picture instead.
inline testing::AssertionResult matchesGolden(const platform::Image& drawn,
                                              const std::filesystem::path& folder,
                                              const std::string& name) {
    const std::filesystem::path golden = folder / (name + ".png");
    if (const char* update = std::getenv("KESTRIX_UPDATE_GOLDENS"); update && *update == '1') {
        if (drawn.writePNG(golden)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "cannot write " << golden;
    }
    const auto expected = platform::Image::fromPNGFile(golden, drawn.scale());
    if (!expected) return testing::AssertionFailure() << "no golden picture " << golden;
    const bool sameSize = expected->pixelWidth() == drawn.pixelWidth() &&
                          expected->pixelHeight() == drawn.pixelHeight();
    bool same = sameSize;
    std::vector<uint32_t> diff;
    for (int y = 0; sameSize && y < drawn.pixelHeight(); ++y) {
        for (int x = 0; x < drawn.pixelWidth(); ++x) {
            const bool equal = expected->pixel(x, y) == drawn.pixel(x, y);
            diff.push_back(equal ? 0u : 0xffff00ffu);
            same = same && equal;
        }
    }
    if (same) return testing::AssertionSuccess();
    drawn.writePNG(folder / (name + ".actual.png"));
    if (sameSize) {
        platform::Image(drawn.pixelWidth(), drawn.pixelHeight(), 1.0, diff)
            .writePNG(folder / (name + ".diff.png"));
    }
    return testing::AssertionFailure()
           << name << " differs from its golden picture; see " << folder;
}

}  // namespace kxtest
