// Sharing the selected aircraft as the running program goes: a tap on its marker, a tap on the
// callout's detail button, the share sheet and each of its buttons, with the browser, the mail
// program, the photo album and the network recorded.

#include <gtest/gtest.h>

#include "map/share_texts.h"
#include "platform/foundation/log.h"
#include "platform/graphics/image_catalog.h"
#include "platform/map/callout_view.h"
#include "platform/net/url_query.h"
#include "platform/services/credential_file.h"
#include "platform/ui/finger.h"
#include "platform/ui/notice_panel.h"
#include "screens/ksFacebookManager.h"
#include "tests/map/map_fixture.h"
#include "tests/mapdisplay/map_traffic_fixture.h"
#include "tests/support/recording_program.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::ActionSheet;

constexpr platform::Coordinate kHere{0.0, 10.0};

// The text takes the registration and the flight as they are, while the link escapes the flight.
// So "BA/1?x=#2" stays readable in the text but becomes BA%2F1%3Fx%3D%232 in the path, where a
// bare slash, question mark or hash would end the segment. An empty flight still gives a text with
// "()" and a link that ends in "/flight/".
TEST(ShareTextsTest, NameTheAircraftAndLinkItsFlightPage) {
    const struct {
        const char* reg;
        const char* flight;
        const char* text;
        const char* linkPath;
    } cases[] = {
        {"G-ABCD", "BAW123", "Spotted! G-ABCD (BAW123) using Kestrix", "/flight/BAW123"},
        {"z.NO-REG", "BAW123", "Spotted! z.NO-REG (BAW123) using Kestrix", "/flight/BAW123"},
        {"G-ABCD", "", "Spotted! G-ABCD () using Kestrix", "/flight/"},
        // A flight number from the server stays one path segment.
        {"G-ABCD", "BA/1?x=#2", "Spotted! G-ABCD (BA/1?x=#2) using Kestrix",
         "/flight/BA%2F1%3Fx%3D%232"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shareText(c.reg, c.flight), c.text);
        EXPECT_EQ(shareLink(c.flight), shareBaseAddress() + c.linkPath);
    }
    const std::string tweet =
        tweetAddress("Spotted! G-ABCD (BAW123)", "https://k.example/flight/B");
    EXPECT_TRUE(tweet.starts_with("https://twitter.com/intent/tweet?text=")) << tweet;
    // Read back through the query parser, so the test asks that the values survive the round trip
    // and does not fix how they are escaped.
    EXPECT_EQ(platform::queryValue(tweet, "text"), "Spotted! G-ABCD (BAW123)");
    EXPECT_EQ(platform::queryValue(tweet, "url"), "https://k.example/flight/B");
}

// Puts one aircraft on the map and swaps the outside services for ones that leave a trace:
// addresses go into `opened`, mail arguments into a recording program, pictures into a temporary
// folder. Tests go through openShareSheet() and press(), then look at those traces and at
// notices().
class SharingTest : public testing::Test {
protected:
    void SetUp() override {
        map().setBaseMapRenderer(std::make_shared<kxtest::FlatBaseMap>());
        // The function reads browserTakes when it is called, so a test can make the browser refuse
        // long after this set-up. A refused address is recorded as well.
        traffic.screen.setShareServices({[this](const std::string& url) {
                                             opened.push_back(url);
                                             return browserTakes;
                                         },
                                         platform::MailComposer(mail.path(), folder / "outbox"),
                                         platform::PhotoAlbum(folder / "Pictures")});
        plane = traffic.showLoose(kHere);
        driver().runUntilIdle();
    }

    platform::MapView& map() { return *traffic.screen.mapView(); }
    kxtest::LoopDriver& driver() { return traffic.fixture.driver; }

    void tap(platform::Point point) {
        finger.tap(point);
        // Taps set work going on the loop; running it until idle lets a callout or a sheet appear
        // before the caller looks for it.
        driver().runUntilIdle();
    }
    platform::Point centreInWindow(const platform::View& view) {
        // Laid out first, so that the frame is the current one. The bounds are then converted
        // because the view sits deep in other views, while the finger works in window coordinates.
        traffic.fixture.window->layoutIfNeeded();
        const auto frame = view.convertRectToView(view.bounds(), traffic.fixture.window.get());
        return {frame.midX(), frame.midY()};
    }
    // Selects the aircraft and taps its callout's detail button; the sheet it opens.
    std::shared_ptr<ActionSheet> openShareSheet() {
        traffic.fixture.window->layoutIfNeeded();
        const auto marker = map().viewForAnnotation(*plane);
        EXPECT_TRUE(marker);
        // ASSERT macros cannot be used in a function that returns a value, so a failed check is
        // recorded by EXPECT and the function leaves with null.
        if (!marker) return nullptr;
        tap(centreInWindow(*marker));
        const auto callout = map().calloutView();
        EXPECT_TRUE(callout);
        if (!callout) return nullptr;
        tap(centreInWindow(*callout->accessory()));
        // Null when the taps opened no sheet, which the caller has to check or rely on.
        return ActionSheet::shown();
    }
    // Looks the button up by its title, so the tests do not depend on the order of the buttons.
    // The sheet must not be null, and an unknown title fails the test without clicking anything.
    void press(const std::shared_ptr<ActionSheet>& sheet, const std::string& title) {
        const auto& titles = sheet->buttonTitles();
        const auto found = std::find(titles.begin(), titles.end(), title);
        ASSERT_NE(found, titles.end()) << title;
        // A button's index is its place among the titles: "Email" is 2 and "Cancel" is 4, the same
        // number that the sheet gives as its cancel button.
        sheet->clickButtonAtIndex(static_cast<int>(found - titles.begin()));
        driver().runUntilIdle();
    }
    std::vector<std::shared_ptr<platform::NoticePanel>> notices() const {
        std::vector<std::shared_ptr<platform::NoticePanel>> panels;
        // A notice counts for as long as it is a direct subview of the screen's view, so one that
        // has run its time drops out of this list.
        for (const auto& view : traffic.screen.view()->subviews())
            if (auto panel = std::dynamic_pointer_cast<platform::NoticePanel>(view))
                panels.push_back(panel);
        return panels;
    }
    std::vector<std::filesystem::path> pictures() const {
        std::vector<std::filesystem::path> files;
        std::error_code ignored;
        // With an error code the iterator does not throw on a folder that cannot be opened but
        // starts at its end, so an album that was never written to reads as empty. The order of
        // the files is not specified.
        for (const auto& entry : std::filesystem::directory_iterator(folder / "Pictures", ignored))
            files.push_back(entry.path());
        return files;
    }

    kxtest::MapTraffic traffic;
    // Made from the window that traffic owns, so it has to stay declared after traffic.
    platform::Finger finger{*traffic.fixture.window};
    kxtest::TempFolder folder;
    kxtest::RecordingProgram mail;
    std::vector<std::string> opened;
    bool browserTakes = true;
    std::shared_ptr<QUILPlane> plane;
    platform::LogCapture log;
};

TEST_F(SharingTest, TheDetailButtonTakesTheScreenWithTheLogoBelowAndOffersTheShares) {
    const auto sheet = openShareSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "Share");
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"Facebook", "Tweet", "Email",
                                                               "Save to Photo Album", "Cancel"}));
    EXPECT_EQ(sheet->cancelButtonIndex(), 4);
    EXPECT_EQ(sheet->actionSheetStyle(), ActionSheet::Style::blackTranslucent);
    EXPECT_EQ(sheet->superview(), traffic.screen.view().get());
    EXPECT_EQ(traffic.screen.detailPlane(), plane);

    // 320 x 480 of the screen, then the 320 x 20 strip of the logo.
    const auto& picture = traffic.screen.screenshotPassed();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 320);
    EXPECT_EQ(picture->pixelHeight(), 500);
    const auto logo = platform::ImageCatalog::shared().imageNamed("mini-logo.png");
    ASSERT_TRUE(logo);
    for (const platform::Point at : {platform::Point{2, 1}, {150, 10}, {318, 18}}) {
        // The logo starts at row 480, right below the screen: its pixel (150, 10) is looked for at
        // (150, 490). The three samples lie near two opposite corners and the middle, so a shifted
        // or stretched strip would be likely to show.
        EXPECT_EQ(picture->pixel(static_cast<int>(at.x), 480 + static_cast<int>(at.y)),
                  logo->pixel(static_cast<int>(at.x), static_cast<int>(at.y)));
    }

    // Cancel shares nothing and leaves the tap's aircraft and picture as they were.
    press(sheet, "Cancel");
    EXPECT_FALSE(ActionSheet::shown());
    EXPECT_EQ(traffic.screen.detailPlane(), plane);
    EXPECT_TRUE(traffic.screen.screenshotPassed());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(pictures().empty());
    EXPECT_TRUE(notices().empty());
}

// Two rounds in a row, as the second picture must get a name of its own instead of replacing the
// first.
TEST_F(SharingTest, SavingToThePhotoAlbumAddsAFileEachTime) {
    press(openShareSheet(), "Save to Photo Album");
    press(openShareSheet(), "Save to Photo Album");
    const auto files = pictures();
    ASSERT_EQ(files.size(), 2u);
    // Either of the two files may come first, and the check holds for both: 480 rows of screen and
    // 20 of logo.
    const auto saved = platform::Image::fromPNGFile(files[0]);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->pixelHeight(), 500);
}

TEST_F(SharingTest, TheTweetGoesToTheBrowsersPageWithTheTextAndTheLink) {
    press(openShareSheet(), "Tweet");
    // Exactly one address, since its place in `opened` is what the checks below rely on.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(platform::queryValue(opened[0], "text"),
              shareText(plane->planeReg().stringValue(), plane->planeFlightNo().stringValue()));
    EXPECT_EQ(platform::queryValue(opened[0], "url"),
              shareLink(plane->planeFlightNo().stringValue()));
    EXPECT_TRUE(notices().empty());

    // Without a browser the error notice shows for 2 s.
    browserTakes = false;
    press(openShareSheet(), "Tweet");
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(notices()[0]->type(), platform::NoticeType::error);
    EXPECT_EQ(notices()[0]->title(), "Error!");
    EXPECT_EQ(notices()[0]->subtitle(), "Twitter sharing requires iOS5 or later");
    driver().advance(1.9);
    EXPECT_EQ(notices().size(), 1u);
    // Together with the 1.9 seconds before, this makes the full 2: the notice is still there just
    // short of its time and gone when it is reached.
    driver().advance(0.1);
    EXPECT_TRUE(notices().empty());
}

TEST_F(SharingTest, TheEmailGoesToTheMailProgramWithThePicture) {
    press(openShareSheet(), "Email");
    const std::string text =
        shareText(plane->planeReg().stringValue(), plane->planeFlightNo().stringValue());
    // The program records its arguments in its own time, so the loop runs until all seven are
    // there instead of a fixed while. The values checked are at positions 2, 4 and 6.
    ASSERT_TRUE(driver().runUntil([&] { return mail.arguments().size() == 7; }));
    const auto arguments = mail.arguments();
    EXPECT_EQ(arguments[2], text);
    EXPECT_EQ(arguments[4], text + " " + shareLink(plane->planeFlightNo().stringValue()));
    EXPECT_EQ(std::filesystem::path(arguments[6]).filename(), "KestrixScreenshot.png");
    // Loaded from the very path that was handed over, which shows that the picture is still on
    // disk once the mail program has started.
    const auto attached = platform::Image::fromPNGFile(arguments[6]);
    ASSERT_TRUE(attached);
    EXPECT_EQ(attached->pixelHeight(), 500);
    // Gives a late notice the chance to appear, so that the empty list below means something.
    driver().runUntilIdle();
    // The mail program cannot say whether the message went: no notice claims it.
    EXPECT_TRUE(notices().empty());
}

TEST_F(SharingTest, WithoutAMailProgramTheErrorNoticeShows) {
    ShareServices services;
    services.openUrl = [](const std::string&) { return true; };
    // No program of this name is expected on the machine, so the mail service has nothing to
    // start.
    services.mail = platform::MailComposer("kestrix-no-such-mail-program", folder / "outbox");
    services.album = platform::PhotoAlbum(folder / "Pictures");
    // Replaces all the services from SetUp at once, which is why the browser and the album are
    // filled in again.
    traffic.screen.setShareServices(std::move(services));
    press(openShareSheet(), "Email");
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(notices()[0]->title(), "Error!");
    EXPECT_EQ(notices()[0]->subtitle(), "Please set up a mail account on this device");
}

TEST_F(SharingTest, WithAStoredLoginThePictureIsPostedAtOnce) {
    // The store is set for the whole process, so it is pointed at a file in this test's own folder
    // and unset again at the end.
    platform::setCredentialStore(
        std::make_shared<platform::CredentialFile>(folder / "credentials.json"));
    auto store = platform::credentialStore();
    store->save(ksFacebookManager::kAccessTokenKey, "T0KEN");
    // An hour ahead by the driver's clock, not the machine's, so that the login has not yet run
    // out at the moment of the tap.
    store->save(ksFacebookManager::kExpirationDateKey, std::to_string(driver().now() + 3600));
    // Requests may have been sent already. Counting from 0, the first one after the tap has this
    // number: after 3 earlier requests the upload is number 3 and the count becomes 4.
    const std::size_t before = traffic.fixture.transport->requestCount();
    press(openShareSheet(), "Facebook");
    const auto& transport = *traffic.fixture.transport;
    ASSERT_EQ(transport.requestCount(), before + 1);
    const auto upload = transport.request(before);
    EXPECT_TRUE(upload.url().ends_with("/graph/me/photos")) << upload.url();
    // Searched for as plain text, so the caption has to stand in the body unescaped.
    EXPECT_NE(upload.body().find(
                  shareText(plane->planeReg().stringValue(), plane->planeFlightNo().stringValue())),
              std::string::npos);
    // With a login at hand, no page is opened in the browser on the way to the upload.
    EXPECT_TRUE(opened.empty());
    platform::setCredentialStore(nullptr);
}

}  // namespace
