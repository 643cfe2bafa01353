/*
 * Checks a navigation controller presented modally over a plain view controller. One screen is
 * wrapped as its root, fills in its navigation item while its view loads, and the bar then draws
 * title and buttons from that item. The presenter is the window's root before a test starts;
 * present() then runs the transition on the manual clock. Screen and fixture write to one event
 * log, and take() empties it, so an expectation sees just the events since the last take().
 */
#include "platform/ui/navigation_controller.h"

#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "tests/graphics/pixel_probes.h"
#include "tests/ui/ui_fixture.h"

namespace platform {
namespace {

using Events = std::vector<std::string>;

// Reports its appearance as words and sets up its navigation item when its view loads, as a
// screen in a navigation controller does.
class ItemScreen : public ViewController {
public:
    explicit ItemScreen(kxtest::EventLog& log) : log_(log) {}

    void viewDidLoad() override {
        log_.add("viewDidLoad");
        setTitle("Places");
        // The actions capture a bare this, so they may run only while the screen is alive.
        navigationItem()->setLeftBarButtonItem(std::make_shared<BarButtonItem>(
            "Close", BarButtonItemStyle::plain, [this](BarButtonItem&) { log_.add("close"); }));
        navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(
            BarButtonSystemItem::edit, [this](BarButtonItem&) { log_.add("edit"); }));
        // The container is dereferenced without a check, so the screen must already be inside a
        // navigation controller when its view loads; the first test pins that order.
        navigationController()->navigationBar()->setBarStyle(BarStyle::black);
    }
    void viewWillAppear(bool) override { log_.add("viewWillAppear"); }
    void viewDidAppear(bool) override { log_.add("viewDidAppear"); }
    void viewWillDisappear(bool) override { log_.add("viewWillDisappear"); }
    void viewDidDisappear(bool) override { log_.add("viewDidDisappear"); }

private:
    kxtest::EventLog& log_;
};

class NavigationControllerTest : public kxtest::UiTest {
protected:
    void SetUp() override {
        window->setRootViewController(presenter);
        showWindow();
    }
    // Presents the screen in a navigation controller, cross-dissolving, as the map screen
    // presents its bookmarks.
    void present() {
        navigation->setModalTransitionStyle(ModalTransitionStyle::crossDissolve);
        presenter->presentViewController(navigation, true);
        driver.advance(0.4);  // the cross-dissolve
    }
    // Finds the button by the item's identity and gives its centre in window coordinates, the ones
    // a tap takes. The bar answers null for an item it does not show, and the result is
    // dereferenced here, so the item must be in the bar.
    Point centreOf(const BarButtonItem& item) const {
        const auto* button = navigation->navigationBar()->buttonForItem(&item);
        return button->convertPointToView(button->bounds().center(), nullptr);
    }

    // Declared before the screen, which keeps a reference to it: members are destroyed in reverse
    // order, so the log goes last of the two.
    kxtest::EventLog log;
    std::shared_ptr<ViewController> presenter = std::make_shared<ViewController>();
    std::shared_ptr<ItemScreen> places = std::make_shared<ItemScreen>(log);
    std::shared_ptr<NavigationController> navigation =
        NavigationController::withRootViewController(places);
};

TEST_F(NavigationControllerTest, TheScreenKnowsItsContainerBeforeItsViewLoads) {
    EXPECT_EQ(places->navigationController(), navigation);
    EXPECT_EQ(places->parentViewController(), navigation);
    EXPECT_EQ(navigation->topViewController(), places);
    // Neither wrapping the screen nor the questions above may load its view.
    EXPECT_FALSE(places->isViewLoaded());
    EXPECT_EQ(presenter->navigationController(), nullptr);
}

TEST_F(NavigationControllerTest, TheBarShowsTheScreensTitleAndButtonsAboveItsView) {
    present();
    EXPECT_EQ(log.take(), (Events{"viewDidLoad", "viewWillAppear", "viewDidAppear"}));
    const auto& bar = *navigation->navigationBar();
    EXPECT_EQ(bar.frame(), (Rect{0, 0, 320, NavigationBar::kHeight}));
    // The bar takes 44 of the 480 points and the screen's view gets the other 436.
    EXPECT_EQ(places->view()->frame(), (Rect{0, 44, 320, 436}));
    EXPECT_EQ(bar.titleLabel().text(), "Places");
    EXPECT_EQ(bar.barStyle(), BarStyle::black);
    const auto& right = places->navigationItem()->rightBarButtonItem();
    EXPECT_EQ(right->title(), "Edit");
    EXPECT_EQ(right->style(), BarButtonItemStyle::bordered);

    const Rect left =
        bar.buttonForItem(places->navigationItem()->leftBarButtonItem().get())->frame();
    const Rect edit = bar.buttonForItem(right.get())->frame();
    EXPECT_LT(left.maxX(), 80);
    EXPECT_GT(edit.minX(), 240);
    const Rect title = bar.titleLabel().frame();
    EXPECT_NEAR(title.midX(), 160, 1e-9) << "centred in the bar";
    EXPECT_GE(title.minX(), left.maxX());
    EXPECT_LE(title.maxX(), edit.minX());

    finger.tap(centreOf(*places->navigationItem()->leftBarButtonItem()));
    finger.tap(centreOf(*right));
    EXPECT_EQ(log.take(), (Events{"close", "edit"}));

    // The black bar, nearly black at the bottom half.
    const Image frame = screen.renderToImage();
    EXPECT_TRUE(kxtest::colorAt(frame, {120, 40}, Color::gray(0.08), 0.03));
}

TEST_F(NavigationControllerTest, ANewButtonOrTitleShowsAtOnce) {
    present();
    auto done = std::make_shared<BarButtonItem>(BarButtonSystemItem::done,
                                                [this](BarButtonItem&) { log.add("done"); });
    EXPECT_EQ(done->title(), "Done");
    EXPECT_EQ(done->style(), BarButtonItemStyle::done);
    // Keeping the old item alive means the lookup by its address below cannot match a newer item
    // at the same place in memory.
    const auto previous = places->navigationItem()->rightBarButtonItem();
    places->navigationItem()->setRightBarButtonItem(done);
    // No time passes between the setter and this lookup, so the bar must swap its buttons inside
    // the call.
    EXPECT_EQ(navigation->navigationBar()->buttonForItem(previous.get()), nullptr);
    const Button* doneButton = navigation->navigationBar()->buttonForItem(done.get());
    EXPECT_TRUE(doneButton->isBordered());
    EXPECT_GT(doneButton->bezelColor().blue, 0.8) << "the done style is blue";
    EXPECT_EQ(navigation->navigationBar()
                  ->buttonForItem(places->navigationItem()->leftBarButtonItem().get())
                  ->bezelColor(),
              Button::kPlainBezelColor);
    log.take();
    finger.tap(centreOf(*done));
    EXPECT_EQ(log.take(), Events{"done"});
    places->setTitle("Elsewhere");
    EXPECT_EQ(navigation->navigationBar()->titleLabel().text(), "Elsewhere");
}

TEST_F(NavigationControllerTest, TheScreenDismissesTheWholeContainer) {
    present();
    log.take();
    EXPECT_EQ(presenter->presentedViewController(), navigation);
    // The screen was not presented itself; it answers for the container around it, and the
    // dismissal below works the same way.
    EXPECT_EQ(places->presentingViewController(), presenter);
    EXPECT_EQ(navigation->modalTransitionStyle(), ModalTransitionStyle::crossDissolve);

    places->dismissViewController(true);
    driver.advance(0.4);
    EXPECT_EQ(log.take(), (Events{"viewWillDisappear", "viewDidDisappear"}));
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    EXPECT_EQ(navigation->view()->window(), nullptr);
    EXPECT_EQ(presenter->view()->window(), window.get());
}

}  // namespace
}  // namespace platform
