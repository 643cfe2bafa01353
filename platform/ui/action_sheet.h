#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace platform {

class ActionSheet;
class Button;

// Hears which button of an action sheet was pressed.
class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    // The other buttons have the indices 0, 1, ... in order; the cancel button, when there is
    // one, comes last.
    virtual void actionSheet(ActionSheet& actionSheet, int clickedButtonAtIndex) = 0;
};

// A choice of actions from the bottom of a view, as the phone's action sheets: the view dimmed,
// and across its bottom a panel with the title and a button for each action, the cancel button
// last and apart. Pressing a button takes the sheet away, then tells the delegate. One sheet is
// shown at a time; shown() finds it, so tests can answer it. Made with std::make_shared. Main
// thread only.
class ActionSheet : public View {
public:
    // The phone's values.
    enum class Style { automatic = -1, defaultStyle = 0, blackTranslucent = 2, blackOpaque = 1 };

    // An empty cancel title means no cancel button. The texts are shown as given.
    ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles);

    const std::string& title() const { return title_; }
    // The other buttons, then the cancel button.
    const std::vector<std::string>& buttonTitles() const { return buttonTitles_; }
    int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
    // -1 without a cancel button.
    int cancelButtonIndex() const { return hasCancel_ ? numberOfButtons() - 1 : -1; }

    Style actionSheetStyle() const { return style_; }
    void setActionSheetStyle(Style style);

    // Puts the sheet over the whole of `view`; a sheet shown before goes away unanswered.
    void showInView(View& view);
    bool isVisible() const { return visible_; }
    // What pressing a button does: the sheet goes, then the delegate hears of it. An index that
    // names no button, or a sheet no longer shown, does nothing.
    void clickButtonAtIndex(int index);
    // The sheet on screen now, or nullptr.
    static std::shared_ptr<ActionSheet> shown();

    // The panel, in the sheet's coordinates.
    Rect panelFrame() const;

protected:
    void draw(DrawingContext& context, const Rect& rect) override;

private:
    void placeButtons();
    double panelHeight() const;

    std::string title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    bool hasCancel_;
    Style style_ = Style::automatic;
    std::vector<std::shared_ptr<Button>> buttons_;
    bool visible_ = false;
};

}  // namespace platform
