#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/foundation/device.h"
#include "platform/graphics/image.h"
#include "platform/graphics/image_catalog.h"
#include "tests/support/temp_folder.h"

namespace kxtest {

inline constexpr uint32_t kOpaqueRed = 0xffff0000u;
inline constexpr uint32_t kOpaqueBlue = 0xff0000ffu;

// Marker images found first in a test folder of drawn-to-order pictures, then among the built
// markers, on a screen of scale 1.
class MarkerFixture : public testing::Test {
protected:
    MarkerFixture() {
        platform::DeviceFacts device = platform::DeviceFacts::ofThisMachine();
        device.screenScale = 1.0;
        platform::overrideDevice(device);
        platform::ImageCatalog::shared().setFolders({pictures.path(), KX_RESOURCES_DIR});
    }
    ~MarkerFixture() override { platform::overrideDevice(std::nullopt); }

    // Writes a transparent picture of `size` x `size` pixels with the given pixels set.
    void writePicture(const char* name, int size,
                      const std::vector<std::pair<std::pair<int, int>, uint32_t>>& dots) {
        std::vector<uint32_t> pixels(static_cast<size_t>(size * size), 0u);
        for (const auto& [at, value] : dots) {
            pixels[static_cast<size_t>(at.second * size + at.first)] = value;
        }
        ASSERT_TRUE(platform::Image(size, size, 1.0, std::move(pixels)).writePNG(pictures / name));
    }

    TempFolder pictures;
};

}  // namespace kxtest
