/*
 * Saves small pictures into an album folder and checks the file names, which come from the clock's
 * second plus a number when the name is taken. The driver's clock sets the time, so names are
 * exact and change only when a test advances it. The folder does not exist until the first save
 * makes it.
 */
#include "platform/services/photo_album.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/foundation/log.h"
#include "platform/graphics/image.h"
#include "platform/graphics/image_canvas.h"
#include "tests/support/loop_driver.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

// At scale 1.0 the width in points is also the width in pixels, so a saved file can be told apart
// by its width.
Image picture(double width) {
    ImageCanvas canvas({width, 10}, 1.0);
    canvas.context().setFillColor(Color::redColor());
    canvas.context().fillRect({0, 0, width, 10});
    return canvas.image();
}

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class PhotoAlbumTest : public testing::Test {
protected:
    // 2023-11-14 22:13:20 UTC.
    kxtest::LoopDriver driver;
    kxtest::TempFolder folder;
    PhotoAlbum album{folder / "Pictures"};
    LogCapture log;
};

TEST_F(PhotoAlbumTest, EachPictureGetsANewFileAndNoneIsOverwritten) {
    const auto first = album.save(picture(20));
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, folder / "Pictures" / "Kestrix 2023-11-14 22-13-20.png");
    // Another in the same second, and one whose name something else already has.
    std::ofstream(folder / "Pictures" / "Kestrix 2023-11-14 22-13-20 3.png") << "the user's";
    // The link points at nothing, so a check that follows links would call this name free. It must
    // count as taken, or the save would write through it and create `elsewhere`.
    std::filesystem::create_symlink(folder / "elsewhere",
                                    folder / "Pictures" / "Kestrix 2023-11-14 22-13-20 4.png");
    const auto second = album.save(picture(30));
    const auto third = album.save(picture(40));
    ASSERT_TRUE(second && third);
    EXPECT_EQ(second->filename(), "Kestrix 2023-11-14 22-13-20 2.png");
    // Number 2 went to the second picture, 3 is the user's file and 4 is the link, so 5 is the
    // first free number.
    EXPECT_EQ(third->filename(), "Kestrix 2023-11-14 22-13-20 5.png");
    EXPECT_EQ(contentsOf(folder / "Pictures" / "Kestrix 2023-11-14 22-13-20 3.png"), "the user's");
    EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere"));

    const auto read = Image::fromPNGFile(*third);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pixelWidth(), 40);
    driver.advance(1);
    // A new second starts again with the plain name, without a number.
    EXPECT_EQ(album.save(picture(20))->filename(), "Kestrix 2023-11-14 22-13-21.png");
}

TEST_F(PhotoAlbumTest, AFolderThatCannotBeMadeIsLogged) {
    std::ofstream(folder / "Pictures") << "a file in the folder's place";
    EXPECT_EQ(album.save(picture(20)), std::nullopt);
    EXPECT_EQ(log.count("Photo album: cannot create"), 1u);
}

}  // namespace
}  // namespace platform
