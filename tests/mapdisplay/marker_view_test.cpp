/*
 * Checks an aircraft marker view from its choices to its pixels, then the way a map view and the
 * map screen hand out and reuse such views. A report row becomes a plane, the shared settings
 * decide label and colour, and the view draws the turned picture above a label box. Drawing tests
 * render at scale 1 and read single pixels, so view points and pixel indices agree. Settings are
 * written before the view is made, since they reach it only through the shared settings manager.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "map/ksPlaneAnnotationView.h"
#include "map/ksPlaneMarkerManager.h"
#include "map/mapViewController.h"
#include "platform/graphics/image_canvas.h"
#include "platform/map/map_view.h"
#include "platform/ui/window.h"
#include "settings/ksSettingsManager.h"
#include "tests/mapdisplay/map_screen_fixture.h"
#include "tests/mapdisplay/marker_fixture.h"
#include "tests/support/golden_image.h"
#include "tests/support/loop_driver.h"
#include "traffic/QUILPlane.h"

namespace {

using platform::Color;
using platform::Json;

// A report row with the values the marker view reads, each of any kind.
struct Report {
    // The defaults give a B737 picture at heading 90 and a usable registration and flight number,
    // so a case names only the values it changes.
    Json type = "B738";
    Json reg = "G-ABCD";
    Json flightNo = "BA123";
    Json actualFlightNo = "";
    Json heading = 90;
    // With 0 the plane colour setting picks the colour letter; with 1 the letter is "O" even when
    // the setting asks for yellow.
    Json dataType = 0;
};

// The row carries no names, so the order of its values matters: a new value put in the middle
// would shift each one after it. The address tells two planes apart where a test needs a second
// one.
std::shared_ptr<QUILPlane> makePlane(const Report& r, const std::string& address = "4ca7b5") {
    auto plane = std::make_shared<QUILPlane>(
        address, PlaneRow(Json::array({r.type, "EGLL-KJFK", r.reg, r.flightNo, 51.47, -0.45, 35000,
                                       r.heading, 450, 1'700'000'000, "7000", r.dataType,
                                       r.actualFlightNo})));
    plane->setUp();
    return plane;
}

class MarkerViewTest : public kxtest::MarkerFixture {
protected:
    MarkerViewTest() { use(1, 0, 0); }
    // The settings manager is shared by the whole process, so the values are put back to 0 for
    // whatever test runs next.
    ~MarkerViewTest() override { use(0, 0, 0); }

    void use(int showFlightNo, int displayType, int planeColour) {
        settings.setValue(ksSettingsManager::Setting::ShowFlightNo, showFlightNo);
        settings.setValue(ksSettingsManager::Setting::DisplayType, displayType);
        settings.setValue(ksSettingsManager::Setting::PlaneColour, planeColour);
    }

    // Pending drawing is done first, because renderInContext is meant to copy what the view has
    // already drawn. For a map view this pass is also when the delegate is asked for annotation
    // views.
    static platform::Image render(platform::View& view) {
        view.displayIfNeeded(1.0);
        platform::ImageCanvas canvas(view.bounds().size, 1.0);
        view.renderInContext(canvas.context());
        return canvas.image();
    }

    kxtest::LoopDriver driver;
    ksSettingsManager& settings = ksSettingsManager::sharedInstance();
};

// The settings are passed in as arguments, so the shared ones play no part. Label settings 1 and 2
// allow a label; 0, 3 and -1 do not. Display type 0 takes the registration, with "z.NO-REG"
// counting as none; 1 takes the actual flight number, or the plain one when that is too short; 2
// takes the plain one. Two characters are too short for a label, and a value that is not text
// gives none.
TEST_F(MarkerViewTest, LabelFollowsTheLabelAndDisplaySettings) {
    struct Case {
        const char* name;
        int showFlightNo;
        int displayType;
        Report report;
        const char* text;  // nullptr: no label
    };
    const Case cases[] = {
        {"no label setting", 0, 0, {}, nullptr},
        {"registration", 1, 0, {}, "G-ABCD"},
        {"no registration", 1, 0, {.reg = "z.NO-REG"}, nullptr},
        {"flight number without registration", 1, 2, {.reg = "z.NO-REG"}, "BA123"},
        {"actual flight number",
         1,
         1,
         {.flightNo = "BAW123", .actualFlightNo = "EZY12A"},
         "EZY12A"},
        {"short actual flight number",
         1,
         1,
         {.flightNo = "BAW123", .actualFlightNo = "AB"},
         "BAW123"},
        {"empty flight number", 1, 2, {.flightNo = ""}, nullptr},
        {"two-character flight number", 1, 2, {.flightNo = "AB"}, nullptr},
        {"unknown display type", 1, 3, {}, nullptr},
        {"unknown label setting", 3, 0, {}, nullptr},
        {"negative label setting", -1, 0, {}, nullptr},
        {"registration not text", 1, 0, {.reg = 12345}, nullptr},
        {"flight number missing", 1, 2, {.flightNo = nullptr}, nullptr},
        // Characters, not bytes: two characters in three bytes, four in five.
        {"two accented characters", 1, 0, {.reg = "Z\xc3\xbc"}, nullptr},
        {"four accented characters", 1, 0, {.reg = "Z\xc3\xbcri"}, "Z\xc3\xbcri"},
        {"short accented actual flight number",
         1,
         1,
         {.flightNo = "BA123", .actualFlightNo = "\xc3\xa9\xc3\xa9"},
         "BA123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The plane is held only by a temporary, so the checks below read just what the label
        // itself keeps.
        const auto label =
            ksPlaneAnnotationView::labelFor(*makePlane(c.report), c.showFlightNo, c.displayType);
        if (!c.text) {
            EXPECT_FALSE(label);
        } else {
            ASSERT_TRUE(label);
            EXPECT_EQ(label->text, c.text);
        }
    }
}

// The first colour fills the box and the second is for the text: white on red for setting 1, black
// on yellow for setting 2.
TEST_F(MarkerViewTest, LabelColoursFollowTheLabelSetting) {
    const auto plane = makePlane({});
    EXPECT_EQ(ksPlaneAnnotationView::labelFor(*plane, 1, 0),
              (ksPlaneAnnotationView::Label{"G-ABCD", Color::redColor(), Color::whiteColor()}));
    EXPECT_EQ(ksPlaneAnnotationView::labelFor(*plane, 2, 0),
              (ksPlaneAnnotationView::Label{"G-ABCD", Color::yellowColor(), Color::blackColor()}));
}

// The whole type is looked up in the full table first, then its first three characters in the
// partial one. "C17" is found whole as A380, while "B738" is not and goes through "B73" to B737.
// "E6" is in the full table, yet a two-character type still gets Generic_2, so short types are
// turned away before any lookup. Headings are floored, not rounded: 359.7 gives 359. A heading too
// large for a float is held at the largest float.
TEST_F(MarkerViewTest, ImageChoiceFollowsTypeColourAndHeading) {
    struct Case {
        const char* name;
        int planeColour;
        Report report;
        ksPlaneAnnotationView::ImageChoice choice;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"partial table", 0, {.type = "B738"}, {"B737", "R", 90}},
        {"full table", 0, {.type = "C172"}, {"Cessna_172", "R", 90}},
        {"whole designator before prefix", 0, {.type = "C17"}, {"A380", "R", 90}},
        {"unknown type", 0, {.type = "XYZ1"}, {"Generic_2", "R", 90}},
        {"two-character type", 0, {.type = "E6"}, {"Generic_2", "R", 90}},
        {"type not text", 0, {.type = 737}, {"Generic_2", "R", 90}},
        {"type missing", 0, {.type = nullptr}, {"Generic_2", "R", 90}},
        {"yellow", 1, {}, {"B737", "Y", 90}},
        {"black", 2, {}, {"B737", "B", 90}},
        {"white", 3, {}, {"B737", "W", 90}},
        {"unknown colour", 7, {}, {"B737", "R", 90}},
        {"other report kind", 1, {.dataType = 1}, {"B737", "O", 90}},
        {"heading floored", 0, {.heading = 359.7}, {"B737", "R", 359}},
        {"heading not a number", 0, {.heading = nan}, {"B737", "R", 0}},
        {"heading as text", 0, {.heading = "x"}, {"B737", "R", 0}},
        {"heading far out",
         0,
         {.heading = 1e300},
         {"B737", "R", std::numeric_limits<float>::max()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the view is made, since the colour is not an argument of the view.
        use(1, 0, c.planeColour);
        ksPlaneAnnotationView view(makePlane(c.report), "PlanePinID");
        EXPECT_EQ(view.getPlaneImageArray(), c.choice);
        EXPECT_EQ(view.heading(), c.choice.heading);
    }
}

// The 1 x 1 size passed in is replaced by 50 x 30, which the pixel positions in the drawing tests
// rely on. Without a plane there is no image choice, and the heading is 0.
TEST_F(MarkerViewTest, TakesItsSizeAndKeepsItsOrigin) {
    ksPlaneAnnotationView view(nullptr, "PlanePinID", {7, 8, 1, 1});
    EXPECT_EQ(view.frame(), (platform::Rect{7, 8, 50, 30}));
    EXPECT_EQ(view.heading(), 0.0f);
    EXPECT_FALSE(view.getPlaneImageArray());
}

// The box spans rows 19 to 28, so its corner centres lie at 19 + 5 and 29 - 5, both 24. The two
// arcs at each end therefore share one centre height and join into a half circle.
TEST_F(MarkerViewTest, CapsuleHasRoundEnds) {
    const platform::Path path = ksPlaneAnnotationView::newPathForRoundedRect(
        ksPlaneAnnotationView::kLabelRect, ksPlaneAnnotationView::kLabelRadius);
    ASSERT_FALSE(path.isEmpty());
    int arcs = 0;
    for (const auto& element : path.elements()) {
        if (element.kind == platform::Path::Element::Kind::arc) {
            ++arcs;
            EXPECT_EQ(element.radius, 5.0);
            EXPECT_EQ(element.point.y, 24.0);
        }
    }
    EXPECT_EQ(arcs, 4);
}

// Pixels hold alpha, red, green and blue from the top byte down, so 0xffff0000 has alpha 0xff and
// green 0.
uint32_t alphaOf(uint32_t pixel) {
    return pixel >> 24;
}

uint32_t greenOf(uint32_t pixel) {
    return (pixel >> 8) & 0xffu;
}

// Colours as 8-bit pixels hold them.
bool nearlyEqual(Color a, Color b) {
    // Storing a channel in 8 bits can move it by a step of 1/255; one step passes here and two do
    // not.
    constexpr double kStep = 1.5 / 255.0;
    return std::abs(a.red - b.red) < kStep && std::abs(a.green - b.green) < kStep &&
           std::abs(a.blue - b.blue) < kStep && std::abs(a.alpha - b.alpha) < kStep;
}

// The colour samples at x = 3 and x = 46 lie inside the round ends but outside the columns
// searched for text, 8 to 41, so no letter can cover them.
TEST_F(MarkerViewTest, DrawsTheLabelBelowTheMarker) {
    auto view = std::make_shared<ksPlaneAnnotationView>(makePlane({}), "PlanePinID");
    const platform::Image drawn = render(*view);

    EXPECT_EQ(drawn.pixel(3, 24), kxtest::kOpaqueRed) << "capsule";
    EXPECT_EQ(drawn.pixel(46, 24), kxtest::kOpaqueRed) << "capsule";
    // The corners of the box's rectangle stay clear because its ends are round; row 29 is already
    // below the box.
    for (const auto& [x, y] : {std::pair{0, 19}, {49, 19}, {0, 29}, {49, 29}, {0, 0}}) {
        EXPECT_EQ(alphaOf(drawn.pixel(x, y)), 0u) << "corner " << x << "," << y;
    }
    // The red box has no green; the white text brings it in.
    int textPixels = 0;
    // Only pixels that are nearly white count, so the faint edges of letters are left out.
    for (int y = 19; y < 29; ++y) {
        for (int x = 8; x < 42; ++x)
            textPixels += greenOf(drawn.pixel(x, y)) > 0xc0u;
    }
    EXPECT_GT(textPixels, 10) << "white text in the box";

    // The marker stands centred at the top, as the image maker drew it: drawn over nothing, every
    // painted pixel of it comes out unchanged.
    const auto marker = ksPlaneMarkerManager::sharedInstance().rotatedImageNamed("B737", 90, "R");
    ASSERT_TRUE(marker);
    // Half the view's width of 50 less half the marker's, cut to a whole pixel: a marker 41 wide
    // would start at 25 - 20.5 = 4.5, so at 4.
    const int left = static_cast<int>(std::trunc(25.0 - marker->size().width / 2.0));
    int compared = 0;
    // Stops at row 19, where the label box begins and would hide the marker's pixels.
    for (int y = 0; y < 19 && y < marker->pixelHeight(); ++y) {
        for (int x = 0; x < marker->pixelWidth(); ++x) {
            if (alphaOf(marker->pixel(x, y)) == 0u) continue;
            EXPECT_EQ(drawn.pixel(left + x, y), marker->pixel(x, y)) << x << "," << y;
            ++compared;
        }
    }
    // Without this the loop would also pass for a marker with no painted pixel in these rows.
    EXPECT_GT(compared, 10);
}

TEST_F(MarkerViewTest, DrawsOnlyTheMarkerWithoutALabel) {
    use(0, 0, 0);
    auto view = std::make_shared<ksPlaneAnnotationView>(makePlane({}), "PlanePinID");
    const platform::Image drawn = render(*view);
    EXPECT_EQ(alphaOf(drawn.pixel(3, 24)), 0u);
    EXPECT_EQ(alphaOf(drawn.pixel(46, 24)), 0u);
}

// Display type 2 labels the view with the flight number, but the box colour comes from the label
// setting alone.
TEST_F(MarkerViewTest, YellowBoxForTheSecondLabelSetting) {
    use(2, 2, 0);
    auto view = std::make_shared<ksPlaneAnnotationView>(makePlane({}), "PlanePinID");
    EXPECT_EQ(render(*view).pixel(3, 24), 0xffffff00u);
}

// The folder change does not carry over: the fixture's constructor sets both folders again for the
// next test.
TEST_F(MarkerViewTest, DrawsTheLabelWhenTheMarkerImagesAreMissing) {
    // Only the empty test folder: no stem has its pictures. Glider at 170 degrees is asked for
    // nowhere else here, so no finished image waits in the cache.
    platform::ImageCatalog::shared().setFolders({pictures.path()});
    auto view =
        std::make_shared<ksPlaneAnnotationView>(makePlane({.type = "GLID", .heading = 170}), "id");
    const platform::Image drawn = render(*view);
    EXPECT_EQ(drawn.pixel(3, 24), kxtest::kOpaqueRed);
    // Nothing may be drawn in place of the missing marker. ASSERT stops at the first painted pixel
    // instead of reporting up to 950 of them.
    for (int y = 0; y < 19; ++y) {
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(alphaOf(drawn.pixel(x, y)), 0u) << x << "," << y;
    }
}

// The label setting is on here, so the empty picture comes from the missing plane and not from the
// settings.
TEST_F(MarkerViewTest, DrawsNothingWithoutAnAircraft) {
    auto view = std::make_shared<ksPlaneAnnotationView>(nullptr, "PlanePinID");
    const platform::Image drawn = render(*view);
    for (const uint32_t pixel : drawn.pixels())
        ASSERT_EQ(alphaOf(pixel), 0u);
}

// Both steps of a reuse must ask for a new drawing: prepareForReuse and then the new annotation.
// The second plane differs in type, heading and label, so anything left over from the first would
// show.
TEST_F(MarkerViewTest, ReusedViewDrawsItsNewAircraft) {
    auto view = std::make_shared<ksPlaneAnnotationView>(makePlane({}), "PlanePinID");
    render(*view);
    view->prepareForReuse();
    EXPECT_TRUE(view->needsDisplay());
    // Draws once more to clear the mark set by prepareForReuse; otherwise the next check would
    // pass whatever setAnnotation did.
    render(*view);
    view->setAnnotation(makePlane({.type = "C172", .reg = "z.NO-REG", .heading = 45}, "other"));
    EXPECT_TRUE(view->needsDisplay());
    const platform::Image drawn = render(*view);
    EXPECT_EQ(alphaOf(drawn.pixel(3, 24)), 0u) << "no label for the new aircraft";
    EXPECT_EQ(view->heading(), 45.0f);
    EXPECT_EQ(view->getPlaneImageArray()->stem, "Cessna_172");
}

// --- Annotation views on a map view ---

class Spot final : public platform::Annotation {
public:
    explicit Spot(platform::Coordinate at) : at_(at) {}
    platform::Coordinate coordinate() const override { return at_; }

private:
    platform::Coordinate at_;
};

// Counts how often the map prepares it for reuse, which tells a reused view from a new one.
class SquareView final : public platform::AnnotationView {
public:
    using AnnotationView::AnnotationView;
    void prepareForReuse() override { ++reuses; }
    int reuses = 0;
};

constexpr Color kSquareColor = Color::rgba(1, 0, 1);

// Takes a waiting view when there is one and makes one only otherwise, counting the requests and
// noting the size of each batch the map reports.
class ViewMaker final : public platform::MapViewDelegate {
public:
    std::shared_ptr<platform::AnnotationView> viewForAnnotation(
        platform::MapView& mapView,
        const std::shared_ptr<platform::Annotation>& annotation) override {
        ++asked;
        auto view = mapView.dequeueReusableAnnotationView("square");
        if (!view) {
            view = std::make_shared<SquareView>(annotation, "square");
            view->setFrame({0, 0, 6, 6});
            view->setBackgroundColor(kSquareColor);
            // Puts the middle of the 6 x 6 square 20 points above the annotation's point, so the
            // square does not cover the point itself.
            view->setCenterOffset({0, -20});
        }
        // A dequeued view still belongs to its former annotation, so it has to be given the new
        // one; for a fresh view this changes nothing.
        view->setAnnotation(annotation);
        return view;
    }
    void didAddAnnotationViews(
        platform::MapView&,
        const std::vector<std::shared_ptr<platform::AnnotationView>>& views) override {
        batches.push_back(views.size());
    }
    int asked = 0;
    std::vector<size_t> batches;
};

class MapAnnotationViewTest : public MarkerViewTest {
protected:
    // The region is centred on (10, 20), so a spot there lands in the middle of the 200 x 200 map,
    // at (100, 100).
    MapAnnotationViewTest() {
        mapView->setDelegate(maker);
        mapView->setRegion({{10, 20}, {5, 5}}, false);
    }

    // Tests call this before adding annotations, because a map outside a window draws dots and
    // does not ask its delegate.
    void showInWindow() {
        window->addSubview(mapView);
        window->makeKeyAndVisible();
    }

    std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>(1.0);
    std::shared_ptr<platform::MapView> mapView =
        std::make_shared<platform::MapView>(platform::Rect{0, 0, 200, 200});
    std::shared_ptr<ViewMaker> maker = std::make_shared<ViewMaker>();
};

TEST_F(MapAnnotationViewTest, OutsideAWindowDrawsDotsOnly) {
    mapView->addAnnotation(std::make_shared<Spot>(platform::Coordinate{10, 20}));
    const platform::Image drawn = render(*mapView);
    EXPECT_EQ(maker->asked, 0);
    EXPECT_TRUE(nearlyEqual(drawn.colorAt(100, 100), platform::MapView::kAnnotationDotColor));
}

TEST_F(MapAnnotationViewTest, DrawsEachViewAtItsPointPlusOffset) {
    showInWindow();
    auto spot = std::make_shared<Spot>(platform::Coordinate{10, 20});
    mapView->addAnnotation(spot);
    const platform::Image drawn = render(*mapView);
    ASSERT_TRUE(mapView->viewForAnnotation(*spot));
    // The position is asked of the map rather than assumed, and at scale 1 its whole part is the
    // pixel to read.
    const platform::Point at = mapView->convertCoordinate(spot->coordinate());
    const int x = static_cast<int>(at.x);
    const int y = static_cast<int>(at.y);
    EXPECT_TRUE(nearlyEqual(drawn.colorAt(x, y - 20), kSquareColor));
    EXPECT_FALSE(nearlyEqual(drawn.colorAt(x, y), kSquareColor)) << "the square is off the point";
    EXPECT_FALSE(nearlyEqual(drawn.colorAt(x, y), platform::MapView::kAnnotationDotColor))
        << "no dot under a view";
}

// Follows one view through its life: made for the first spot, kept while that spot stays, set
// aside when it is removed, then given to the third spot.
TEST_F(MapAnnotationViewTest, AsksOnceAndReusesViewsThatLeave) {
    showInWindow();
    auto first = std::make_shared<Spot>(platform::Coordinate{10, 20});
    auto second = std::make_shared<Spot>(platform::Coordinate{10.5, 20.5});
    mapView->addAnnotations({first, second});
    render(*mapView);
    EXPECT_EQ(maker->asked, 2);
    EXPECT_EQ(maker->batches, std::vector<size_t>{2});

    // Forces another drawing pass; without it the second render might have nothing to do and would
    // prove little.
    mapView->setNeedsDisplay();
    render(*mapView);
    EXPECT_EQ(maker->asked, 2) << "views are kept";
    EXPECT_EQ(maker->batches, std::vector<size_t>{2}) << "no empty batch";

    // Kept from before the removal, so that the view given to the third spot can be compared with
    // it by identity.
    const auto firstView = mapView->viewForAnnotation(*first);
    mapView->removeAnnotation(first);
    // The view is set aside during this pass, so it has to come before the third spot asks for
    // one.
    render(*mapView);
    EXPECT_FALSE(mapView->viewForAnnotation(*first));

    auto third = std::make_shared<Spot>(platform::Coordinate{9.5, 19.5});
    mapView->addAnnotation(third);
    render(*mapView);
    EXPECT_EQ(mapView->viewForAnnotation(*third), firstView);
    EXPECT_EQ(firstView->annotation(), third);
    EXPECT_EQ(std::static_pointer_cast<SquareView>(firstView)->reuses, 1);
    // A reused view is reported in a batch just like a new one, hence the 1 after the first 2.
    EXPECT_EQ(maker->batches, (std::vector<size_t>{2, 1}));
    // The only view that was set aside is in use again, so nothing is left to hand out.
    EXPECT_FALSE(mapView->dequeueReusableAnnotationView("square"));
}

// --- The map screen's marker views ---

TEST(MapScreenMarkerViewTest, GivesAircraftMarkerViewsAndReusesThem) {
    kxtest::MapScreenFixture fixture;
    fixture.show();
    auto& mapView = *fixture.screen->mapView();

    EXPECT_FALSE(fixture.screen->viewForAnnotation(
        mapView, std::make_shared<Spot>(platform::Coordinate{10, 20})))
        << "not an aircraft";

    const auto plane = makePlane({});
    plane->setAddedAsAnnotation(true);
    mapView.addAnnotation(plane);
    // Brings the plane into the visible part of the map, without animation so that the very next
    // display pass finds it there.
    mapView.setCenterCoordinate(plane->coordinate(), false);
    fixture.window->displayIfNeeded(1.0);
    const auto shown =
        std::dynamic_pointer_cast<ksPlaneAnnotationView>(mapView.viewForAnnotation(*plane));
    ASSERT_TRUE(shown) << "the map asked the screen for the aircraft's view";
    EXPECT_EQ(shown->reuseIdentifier(), mapViewController::kPlanePinID);
    EXPECT_EQ(shown->annotation(), plane);

    mapView.removeAnnotation(plane);
    // The removed plane's view becomes available for reuse in this pass; asking the screen before
    // it could yield a new view.
    fixture.window->displayIfNeeded(1.0);
    const auto other = makePlane({}, "other");
    EXPECT_EQ(fixture.screen->viewForAnnotation(mapView, other), shown);
    EXPECT_EQ(shown->annotation(), other);
}

// One golden picture per label style.
using MarkerGoldenTest = MarkerViewTest;

// The three styles differ only in the label setting, with the same plane, colour and heading, so a
// mismatch in one picture alone points to its label. Heading 40 is already a multiple of ten and
// needs no rounding.
TEST_F(MarkerGoldenTest, OnePicturePerLabelStyle) {
    struct Style {
        int showFlightNo;
        const char* name;
    };
    for (const Style style : {Style{0, "marker_no_label"}, Style{1, "marker_label_normal"},
                              Style{2, "marker_label_high_visibility"}}) {
        SCOPED_TRACE(style.name);
        use(style.showFlightNo, 0, 0);
        auto view = std::make_shared<ksPlaneAnnotationView>(
            makePlane({.heading = 40}), mapViewController::kPlanePinID, platform::Rect{});
        EXPECT_TRUE(kxtest::matchesGolden(render(*view), KX_GOLDEN_DIR, style.name));
    }
}

}  // namespace
