/*
 * Checks which file the shared ImageCatalog picks for a name, given two folders and a screen
 * scale. SetUp writes squares whose sizes differ, so an image's size and scale tell which file it
 * came from. useScale() has to run before a lookup, as it sets both the screen scale and the
 * folders.
 */
#include "platform/graphics/image_catalog.h"

#include <gtest/gtest.h>

#include "platform/foundation/device.h"
#include "platform/foundation/log.h"
#include "platform/graphics/drawing_context.h"
#include "platform/graphics/image_canvas.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

class ImageCatalogTest : public testing::Test {
protected:
    void SetUp() override {
        write(first / "alarm.png", 10);
        // 10 points at scale 2 make a file of 20 x 20 pixels.
        write(first / "alarm@2x.png", 10, 2.0);
        write(second / "alarm.png", 30);
        write(second / "mapicon.png", 20);
    }
    void TearDown() override {
        // The catalog and the device override outlive a test, so both are reset here to keep them
        // from reaching the next one.
        ImageCatalog::shared().setFolders({});
        overrideDevice(std::nullopt);
    }
    static void write(const std::filesystem::path& path, double side, double scale = 1.0) {
        ImageCanvas canvas({side, side}, scale);
        canvas.context().fillRect({0, 0, side, side});
        ASSERT_TRUE(canvas.image().writePNG(path));
    }
    // Searches the two folders on a screen of the given scale.
    void useScale(double scale) {
        DeviceFacts facts = DeviceFacts::ofThisMachine();
        facts.screenScale = scale;
        overrideDevice(facts);
        ImageCatalog::shared().setFolders({first.path(), second.path()});
    }

    kxtest::TempFolder first;
    kxtest::TempFolder second;
};

TEST_F(ImageCatalogTest, FirstFolderWinsAndTheExtensionIsOptional) {
    useScale(1.0);
    for (const char* name : {"alarm.png", "alarm"}) {
        const auto image = ImageCatalog::shared().imageNamed(name);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->size(), (Size{10, 10})) << name;
        EXPECT_EQ(image->scale(), 1.0);
    }
    // Only the second folder has this file, so the search goes on past the first.
    EXPECT_EQ(ImageCatalog::shared().imageNamed("mapicon.png")->size(), (Size{20, 20}));
}

TEST_F(ImageCatalogTest, DoubleDensityScreenTakesTheDoubleDensityFileFirst) {
    useScale(2.0);
    const auto alarm = ImageCatalog::shared().imageNamed("alarm.png");
    ASSERT_TRUE(alarm);
    EXPECT_EQ(alarm->scale(), 2.0);
    EXPECT_EQ(alarm->pixelWidth(), 20);
    EXPECT_EQ(alarm->size(), (Size{10, 10}));
    // With no @2x file in either folder, the plain one is used at scale 1.
    EXPECT_EQ(ImageCatalog::shared().imageNamed("mapicon.png")->scale(), 1.0);
}

TEST_F(ImageCatalogTest, MissingImageIsNoImageAndLoggedOnce) {
    useScale(1.0);
    LogCapture captured;
    EXPECT_FALSE(ImageCatalog::shared().imageNamed("up.png"));
    EXPECT_FALSE(ImageCatalog::shared().imageNamed("up.png"));
    // Two failed lookups of the same name leave a single log line.
    EXPECT_EQ(captured.count("no image named \"up.png\""), 1u);
}

}  // namespace
}  // namespace platform
