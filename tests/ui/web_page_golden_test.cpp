#include <gtest/gtest.h>

#include "tests/graphics/pixel_probes.h"
#include "tests/support/golden_image.h"
#include "tests/ui/web_view_fixture.h"

namespace platform {
namespace {

// A page with text in three styles, a link and an image, as the web view draws it in the pinned
// font.
constexpr const char* kPage = R"(<html><head><title>Help</title>
<style>h1 { font-size: 22px; color: #1d3f7a; } p { margin: 6px 0; }</style></head>
<body><h1>Kestrix help</h1>
<p>Drag the map to move it; <b>tap</b> an aircraft to see its <i>flight</i>.</p>
<p>More in <a href="settings.asp">Settings</a>.</p>
<img src="picture.png">
<ul><li>Bookmarks</li><li>Home location</li></ul>
</body></html>)";

class WebPageGoldenTest : public kxtest::WebViewTest {};

TEST_F(WebPageGoldenTest, TextALinkAndAnImage) {
    webView->loadRequest("http://h.example/help/start.html");
    answer(0, kPage);
    ASSERT_EQ(transport->requestCount(), 2u);
    answer(1, kxtest::pngOf({60, 40}, Color::redColor(), Color::blueColor()), "image/png");
    const Image frame = screen.renderToImage();

    // A few probes name what the picture must hold, whatever the golden one says: the image at
    // the body's margin under the text, the link's underline in the link colour, a white page.
    EXPECT_TRUE(kxtest::colorAt(frame, {12, 130}, Color::redColor()));
    EXPECT_TRUE(kxtest::colorAt(frame, {38, 145}, Color::blueColor()));
    bool underlined = false;
    for (double x = 75; x < 135 && !underlined; ++x) {
        for (double y = 112; y < 122 && !underlined; ++y)
            underlined = kxtest::colorAt(frame, {x, y}, Color::rgba(0, 0, 0xee / 255.0), 0.1);
    }
    EXPECT_TRUE(underlined);
    EXPECT_TRUE(kxtest::colorAt(frame, {300, 300}, Color::whiteColor()));
    EXPECT_TRUE(kxtest::matchesGolden(frame, KX_GOLDEN_DIR, "web_page"));
}

}  // namespace
}  // namespace platform
