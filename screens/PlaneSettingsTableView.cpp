/*
 * Binds a table form to the shared settings store and carries changes on to the user defaults and
 * to observers. viewDidLoad() builds the form, whose controls read and write the store by setting
 * name through SettingsForm. When the form reports a changed section, the screen copies that
 * section's settings from the store into the defaults, posts its notifications and synchronizes.
 * Taps on the plain rows lead to the help page or to the logout, whose success comes back as a
 * notification. The section numbers tie the form's layout to both callbacks.
 */
#include "screens/PlaneSettingsTableView.h"

#include "map/map_notifications.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/format_text.h"
#include "platform/foundation/localized.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/url_encoding.h"
#include "platform/foundation/user_defaults.h"
#include "platform/graphics/image_catalog.h"
#include "platform/ui/notice_panel.h"
#include "screens/WebViewController.h"
#include "screens/ksFacebookManager.h"
#include "settings/ksSettingsManager.h"
#include "traffic/data_server.h"

namespace {

using platform::localized;
using Setting = ksSettingsManager::Setting;
using Control = platform::FormProperty::Control;

constexpr double kNoticeSeconds = 2.0;
// These numbers must match the order in which viewDidLoad() adds the sections, because the
// callbacks tell the sections apart by index alone.
constexpr int kHelpSection = 0;
constexpr int kMoveSection = 1;
constexpr int kShowSection = 2;
constexpr int kMapSection = 3;
constexpr int kLogoutSection = 4;

// The settings each section writes back when one of its controls changes, in this order.
const std::vector<Setting>& writtenBy(int section) {
    static const std::vector<Setting> none;
    // This list is longer than the section's form: eleven settings against three switches. Turning
    // Auto Refresh on therefore also writes LocalTime, HistLine and the others as the store holds
    // them at that moment.
    static const std::vector<Setting> moving{
        Setting::ShowPlotLines, Setting::MoveShips,    Setting::AutoRefresh,
        Setting::LocalTime,     Setting::StoppedShips, Setting::UserLocation,
        Setting::FollowPlane,   Setting::IdleTimer,    Setting::ShowVolcanoOverlay,
        Setting::HistLine,      Setting::FAAData};
    static const std::vector<Setting> showing{Setting::ShowFlightNo, Setting::DisplayType};
    static const std::vector<Setting> mapping{Setting::ICAOType, Setting::MeasureType,
                                              Setting::MapType, Setting::PlaneColour};
    switch (section) {
        case kMoveSection:
            return moving;
        case kShowSection:
            return showing;
        case kMapSection:
            return mapping;
        default:
            return none;
    }
}

// The settings store as the form's bound object: its settings by name.
class SettingsForm final : public platform::FormBoundObject {
public:
    explicit SettingsForm(ksSettingsManager& store) : store_(store) {}
    int valueForKey(std::string_view key) const override {
        // A name for which the store gives no value reads as 0, so a mistyped key in a form
        // definition shows as a zero setting and not as an error.
        return store_.valueForName(key).value_or(0);
    }
    void setValueForKey(std::string_view key, int value) override {
        store_.setValueForName(key, value);
    }

private:
    // Held by reference, so the store has to outlive the form; viewDidLoad() passes the shared
    // instance.
    ksSettingsManager& store_;
};

}  // namespace

PlaneSettingsTableView::PlaneSettingsTableView(std::string layoutName,
                                               platform::LocaleEnvironment locale)
    : ViewController(std::move(layoutName)), locale_(std::move(locale)) {}

PlaneSettingsTableView::~PlaneSettingsTableView() {
    // The logout notice must not reach a screen that has gone.
    platform::NotificationCenter::defaultCenter().removeObservers(this);
}

void PlaneSettingsTableView::viewDidLoad() {
    ViewController::viewDidLoad();
    if (closeButton_) closeButton_->setTitle(localized("Close"));
    // The observer and the form model are given a weak pointer, so neither keeps the screen alive
    // through it. shared_from_this() requires the screen to be owned by a shared_ptr by now.
    std::weak_ptr<PlaneSettingsTableView> weak =
        std::static_pointer_cast<PlaneSettingsTableView>(shared_from_this());
    // Registered before the table is checked, so the logout notice works even when the layout has
    // no table. The last argument, this, is the key by which the destructor removes the observer.
    platform::NotificationCenter::defaultCenter().addObserver(
        ksFacebookManager::kLogoutNotification, nullptr,
        platform::NotificationCenter::Delivery::mainQueue,
        [weak](const platform::Notification&) {
            if (auto self = weak.lock()) {
                platform::NoticePanel::show(
                    *self->view(), platform::NoticeType::info, localized("Success!"),
                    localized("Successfully logged out of Facebook"), kNoticeSeconds);
            }
        },
        this);
    // Without a table no form is made, and settingsObject_ and tableViewModel_ stay null. The
    // table callbacks use settingsObject_ and tableView_ unchecked, so they rely on the steps
    // below having run.
    if (!tableView_) return;
    tableView_->setBackgroundPatternImage(platform::ImageCatalog::shared().imageNamed("Cloth"));
    settingsObject_ = &ksSettingsManager::sharedInstance();
    tableViewModel_ = platform::TableFormModel::make(tableView_, weak);

    const auto store = std::make_shared<SettingsForm>(*settingsObject_);
    // The first string of an entry is the key that SettingsForm looks up in the store, so it must
    // stay untranslated; the title beside it is what the user reads.
    const platform::FormDefinition moving{
        {"MoveShips", localized("Move Planes"), Control::switchControl, {}},
        {"AutoRefresh", localized("Auto Refresh"), Control::switchControl, {}},
        {"UserLocation", localized("Show User Location"), Control::switchControl, {}}};
    const platform::FormDefinition showing{
        {"ShowFlightNo",
         localized("Show on map"),
         Control::segmentedControl,
         {localized("None"), localized("Normal"), localized("HiViz")}}};
    const platform::FormDefinition mapping{
        {"MapType",
         localized("Map Type"),
         Control::segmentedControl,
         {localized("Normal"), localized("Satellite"), localized("Hybrid")}}};
    const platform::Bundle& bundle = platform::Bundle::main();
    // Sections are numbered from 0 in the order of these calls: help 0, moving 1, showing 2,
    // mapping 3, logout 4. A section inserted between them shifts the later ones, and the
    // constants above must move with it.
    tableViewModel_->addPlainSection(
        {{localized("Open Help"), platform::FormCell::Accessory::disclosureIndicator}});
    tableViewModel_->addBoundSection(store, moving);
    tableViewModel_->addBoundSection(store, showing);
    tableViewModel_->addBoundSection(store, mapping);
    tableViewModel_->addPlainSection(
        {{localized("Facebook Logout"), platform::FormCell::Accessory::disclosureIndicator}},
        platform::formatText("%@ v%@", {bundle.displayName, bundle.version}));
}

bool PlaneSettingsTableView::shouldAutorotateToInterfaceOrientation(
    platform::InterfaceOrientation) const {
    return true;
}

void PlaneSettingsTableView::tableViewModelValueChanged(platform::TableFormModel&,
                                                        platform::IndexPath indexPath) {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // Values come from the store, not from the control, and pass through storedForm() because the
    // defaults may hold a setting in another form than the store does. A section without a list
    // writes nothing.
    for (const Setting setting : writtenBy(indexPath.section)) {
        defaults.setInteger(
            ksSettingsManager::defaultsKey(setting),
            ksSettingsManager::storedForm(setting, settingsObject_->value(setting)));
    }
    auto& center = platform::NotificationCenter::defaultCenter();
    if (indexPath.section == kMapSection) {
        // Nothing observes it; the value goes as its text.
        center.post(kMapTypeNotification, nullptr, std::to_string(settingsObject_->MapType()));
    }
    // Posted after the values are set, so an observer that reads the defaults finds the new ones.
    // A change in the map section posts two notifications, the map type first and then this one.
    center.post(kSettingsChangeNotification);
    defaults.synchronize();
}

void PlaneSettingsTableView::tableViewModelDidSelectRow(platform::TableFormModel&,
                                                        platform::IndexPath indexPath) {
    tableView_->deselectRowAtIndexPath(indexPath, true);
    // Just the first row of a plain section has an action. A tap at section 4, row 0 logs out,
    // while one in sections 1 to 3 ends with the deselection.
    if (indexPath.row != 0) return;
    if (indexPath.section == kHelpSection) {
        showHelp();
    } else if (indexPath.section == kLogoutSection) {
        // The success notice is not shown here; the observer set up in viewDidLoad() shows it when
        // the logout notification arrives.
        ksFacebookManager::sharedInstance().logout();
    }
}

void PlaneSettingsTableView::showHelp() {
    auto help = std::make_shared<WebViewController>();
    // The mode and the address must both be set before presenting, because the web screen's
    // viewDidLoad() reads them to choose its delay and load the page.
    help->setIsHelp(true);
    // The first preferred language fills the lang parameter, percent-encoded so that it stays one
    // query value. An empty list falls back to "en", which ends the address with "lang=en".
    const auto languages = platform::preferredLanguages(locale_);
    help->setUrlString(
        platform::formatText(dataServerBaseAddress() + "/APPAPI/help/helpnav.asp?lang=%@",
                             {platform::percentEncoded(languages.empty() ? "en" : languages[0])}));
    presentViewController(help, true);
}

void PlaneSettingsTableView::closePress() {
    dismissViewController(true);
}
