/*
 * Lists the stored bookmarks and lets the user go to one, delete one or make one the home
 * location. viewDidLoad() fetches them into eventsArray_, and the table's rows follow that vector
 * index for index. Selection, deletion and the home buttons go through eventAt(), which turns an
 * index path into a bookmark or null. Choosing a row passes the bookmark to the delegate and
 * dismisses the screen, while the home location goes into the user defaults for the next start.
 */
#include "screens/favouritesViewController.h"

#include <algorithm>
#include <limits>

#include "platform/foundation/format_text.h"
#include "platform/foundation/localized.h"
#include "platform/foundation/log.h"
#include "platform/foundation/number_formatter.h"
#include "platform/foundation/user_defaults.h"
#include "platform/graphics/image_catalog.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/notice_panel.h"
#include "settings/ksSettingsManager.h"

using namespace platform;

namespace {

constexpr const char* kHomeImage = "home.png";

// The one formatter of the bookmarks' coordinates, made at the first row and kept for the run.
const NumberFormatter& coordinateFormatter() {
    static const NumberFormatter formatter = [] {
        NumberFormatter decimal;
        // Caps the display at three decimals, so 51.47712 is shown without its last two digits;
        // the bookmark itself keeps its full value.
        decimal.setMaximumFractionDigits(3);
        return decimal;
    }();
    return formatter;
}

// The home location is stored as single-precision floats; a value beyond their range (from a
// damaged store) is kept at the largest one rather than converted with undefined results.
float asStoredFloat(double degrees) {
    // A latitude of 51.5 passes through the clamp unchanged, while 1e300 becomes the largest
    // float, about 3.4e38.
    constexpr double kLargest = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(degrees, -kLargest, kLargest));
}

void showNotice(View& view, const std::string& subtitle) {
    NoticePanel::show(view, NoticeType::info, localized("Home Location Set"), subtitle,
                      favouritesViewController::kNoticeSeconds);
}

}  // namespace

favouritesViewController::favouritesViewController(std::string layoutName)
    : ViewController(std::move(layoutName)) {}

favouritesViewController::~favouritesViewController() = default;

// --- Lifecycle ---

void favouritesViewController::viewDidLoad() {
    setTitle(localized("Favorites"));
    editButton_ = std::make_shared<BarButtonItem>(BarButtonSystemItem::edit,
                                                  [this](BarButtonItem&) { edit(); });
    navigationItem()->setRightBarButtonItem(editButton_);
    // The bar is styled just when the screen sits inside a navigation controller.
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->setBarStyle(BarStyle::black);
    }
    closeButton_ = std::make_shared<BarButtonItem>(localized("Close"), BarButtonItemStyle::plain,
                                                   [this](BarButtonItem&) { closeButtonPress(); });
    closeButton_->setEnabled(true);
    navigationItem()->setLeftBarButtonItem(closeButton_);
    // The bookmarks must be in the vector before reloadData() below, since the table takes its row
    // count and texts from it.
    fetchEvents();
    if (homeButton_) homeButton_->setStyle(GradientButton::Style::white);
    // The table asks for its rows only when told.
    if (eventTableView_) eventTableView_->reloadData();
}

void favouritesViewController::fetchEvents() {
    // Starts from an empty list that is present, so a missing context or a failed fetch shows a
    // table without rows. The optional itself is empty before the first fetch and after
    // viewDidUnload().
    eventsArray_.emplace();
    if (!managedObjectContext_) return;
    auto fetched = managedObjectContext_->executeFetchRequest({kEventEntity, {{"name", true}}});
    if (auto* error = std::get_if<Error>(&fetched)) {
        log("Bookmarks: could not read them: " + error->localizedDescription);
        return;
    }
    // Index 0 is the fetched list. Its objects are moved into Event wrappers in fetch order,
    // sorted by name, and that order becomes the row order.
    for (auto& object : std::get<0>(fetched))
        eventsArray_->emplace_back(std::move(object));
}

void favouritesViewController::viewWillAppear(bool) {
    if (homeButton_) homeButton_->setTitle(localized("Use GPS for home location"));
}

void favouritesViewController::viewDidUnload() {
    // From here on the table is told of 0 rows and eventAt() gives null, until viewDidLoad()
    // fetches again.
    eventsArray_.reset();
}

bool favouritesViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const {
    return true;
}

// --- Actions ---

void favouritesViewController::closeButtonPress() {
    dismissViewController(true);
}

void favouritesViewController::edit() {
    if (eventTableView_) eventTableView_->setEditing(true, true);
    // The button and the table's editing mode change together: Done leads to cancel(), which puts
    // Edit back. A new item is made for the switch, and editButton_ follows the one on display.
    editButton_ = std::make_shared<BarButtonItem>(BarButtonSystemItem::done,
                                                  [this](BarButtonItem&) { cancel(); });
    navigationItem()->setRightBarButtonItem(editButton_);
}

void favouritesViewController::cancel() {
    // Leaves editing mode but undoes nothing: commitEditingStyle() has already handled the
    // deletions made meanwhile, one by one.
    editButton_ = std::make_shared<BarButtonItem>(BarButtonSystemItem::edit,
                                                  [this](BarButtonItem&) { edit(); });
    navigationItem()->setRightBarButtonItem(editButton_);
    if (eventTableView_) eventTableView_->setEditing(false, true);
}

void favouritesViewController::setHomeButtonTapped(Button& sender) {
    // The row is looked up now: rows move up as others are deleted, and cells serve other rows
    // as the list scrolls.
    const TableViewCell* cell = nullptr;
    // Climbs from the button through its superviews to the first table cell, so it works however
    // deeply the cell nests its accessory view. Without a cell the loop ends at the top with null,
    // and the tap is logged and dropped.
    for (View* view = sender.superview(); view && !cell; view = view->superview())
        cell = dynamic_cast<const TableViewCell*>(view);
    const auto indexPath =
        cell && eventTableView_ ? eventTableView_->indexPathForCell(*cell) : std::nullopt;
    const Event* event = indexPath ? eventAt(*indexPath) : nullptr;
    if (!event) {
        log("Bookmarks: a home button was tapped outside the list");
        return;
    }
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setFloat(ksSettingsManager::kHomeLatKey, asStoredFloat(event->lat()));
    defaults.setFloat(ksSettingsManager::kHomeLonKey, asStoredFloat(event->lon()));
    defaults.setFloat(ksSettingsManager::kHomeLatSpanKey, asStoredFloat(event->latspan()));
    defaults.setFloat(ksSettingsManager::kHomeLonSpanKey, asStoredFloat(event->lonspan()));
    // The flag is set after the four numbers, so it does not announce a home location before its
    // position and span are in place.
    defaults.setBool(ksSettingsManager::kHomeLocationKey, true);
    defaults.synchronize();
    showNotice(*view(),
               formatText(localized("When you next start the app it will zoom to this location. "
                                    "\n %@"),
                          {event->name()}));
}

void favouritesViewController::clearHomeLocation() {
    UserDefaults& defaults = UserDefaults::standard();
    // Just the flag is cleared. The stored position and span stay in the defaults until another
    // bookmark overwrites them.
    defaults.setBool(ksSettingsManager::kHomeLocationKey, false);
    defaults.synchronize();
    showNotice(*view(),
               localized("When you next start the app it will zoom to your GPS location."));
}

// --- The bookmark list ---

const Event* favouritesViewController::eventAt(IndexPath indexPath) const {
    // With three bookmarks, rows 0 to 2 of section 0 are valid and all else gives null. The row is
    // tested for being negative before the cast, which would turn -1 into a huge index. The
    // returned pointer leads into the vector, so it must not be used after the list is refilled or
    // an element is erased.
    if (!eventsArray_ || indexPath.section != 0 || indexPath.row < 0 ||
        static_cast<size_t>(indexPath.row) >= eventsArray_->size()) {
        return nullptr;
    }
    return &(*eventsArray_)[static_cast<size_t>(indexPath.row)];
}

int favouritesViewController::numberOfSectionsInTableView(TableView&) {
    // Matches eventAt(), which accepts section 0 alone; more sections would need a change there
    // too.
    return 1;
}

int favouritesViewController::numberOfRowsInSection(TableView&, int) {
    return eventsArray_ ? static_cast<int>(eventsArray_->size()) : 0;
}

std::shared_ptr<Button> favouritesViewController::makeHomeButton() {
    auto image = ImageCatalog::shared().imageNamed(kHomeImage);
    // The size is read before the image is moved into the button on the next line. Without an
    // image the button gets an empty size.
    auto button = std::make_shared<Button>(Rect{{0, 0}, image ? image->size() : Size{}});
    button->setBackgroundImage(std::move(image));
    button->setBackgroundColor(Color::clearColor());
    // The button is not tied to a row; setHomeButtonTapped() finds the row from the button's place
    // in the table. The action holds a plain this, so the button must not be tapped after the
    // screen is destroyed.
    button->setAction([this](Button& sender) { setHomeButtonTapped(sender); });
    return button;
}

std::shared_ptr<TableViewCell> favouritesViewController::cellForRowAtIndexPath(
    TableView& tableView, IndexPath indexPath) {
    const NumberFormatter& formatter = coordinateFormatter();
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    // A reused cell already carries its home button, so one is made for new cells alone; the texts
    // are set again for the row at hand.
    if (!cell) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::subtitle, kCellIdentifier);
        cell->setAccessoryView(makeHomeButton());
    }
    if (const Event* event = eventAt(indexPath)) {
        cell->textLabel().setText(event->name());
        cell->detailTextLabel()->setText(formatText(
            "%@, %@",
            {formatter.stringFromNumber(event->lat()), formatter.stringFromNumber(event->lon())}));
    }
    return cell;
}

void favouritesViewController::didSelectRowAtIndexPath(TableView& tableView, IndexPath indexPath) {
    const Event* event = eventAt(indexPath);
    if (!event) return;
    // The delegate gets a reference into eventsArray_, so it must copy what it needs beyond the
    // call. It is called before the dismissal, and if it has gone, the screen still closes.
    if (auto delegate = delegate_.lock()) delegate->zoomMap(*event);
    tableView.deselectRowAtIndexPath(indexPath, true);
    dismissViewController(true);
}

void favouritesViewController::commitEditingStyle(TableView& tableView,
                                                  TableViewCellEditingStyle style,
                                                  IndexPath indexPath) {
    if (style != TableViewCellEditingStyle::remove) return;
    const Event* event = eventAt(indexPath);
    // A non-null event also proves that eventsArray_ exists and that the row is in range, which
    // the erase below relies on.
    if (!event || !managedObjectContext_) return;
    // The order matters. The object is deleted while event still points at it, since the erase
    // ends that pointer's use. The vector shrinks before the table removes its row, because the
    // table may ask for the count again: of three bookmarks it must then find two.
    managedObjectContext_->deleteObject(event->object());
    eventsArray_->erase(eventsArray_->begin() + indexPath.row);
    tableView.deleteRowsAtIndexPaths({indexPath}, TableViewRowAnimation::fade);
    // A failed save keeps the deletion pending for the next one (when the program goes to the
    // background).
    if (const auto error = managedObjectContext_->save()) {
        log("Bookmarks: could not save the deletion: " + error->localizedDescription);
    }
}
