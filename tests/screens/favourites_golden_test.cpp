// The bookmarks screen with the four first-start bookmarks, as the user sees it and in editing
// mode, against golden pictures.

#include <gtest/gtest.h>

#include "tests/screens/favourites_fixture.h"
#include "tests/support/golden_image.h"

namespace {

class FavouritesGoldenTest : public kxtest::FavouritesTest {};

TEST_F(FavouritesGoldenTest, TheFirstStartBookmarksAndTheirEditingMode) {
    store(kxtest::kFirstStartBookmarks);
    open();
    EXPECT_TRUE(kxtest::matchesGolden(screen.renderToImage(), KX_GOLDEN_DIR, "favourites_list"));
    favourites->edit();
    EXPECT_TRUE(kxtest::matchesGolden(screen.renderToImage(), KX_GOLDEN_DIR, "favourites_editing"));
}

}  // namespace
