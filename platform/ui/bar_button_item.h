#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/graphics/image.h"

namespace platform {

class Toolbar;

// The phone's system items, by their values there (the Add item is 4). Done, Cancel and Edit
// are titles in the user's language, Done in the done style and the other two bordered.
enum class BarButtonSystemItem {
    done = 0,
    cancel = 1,
    edit = 2,
    add = 4,
    flexibleSpace = 5,
    fixedSpace = 6,
    action = 9,
    organize = 10,
    bookmarks = 11,
    refresh = 13,
};

enum class BarButtonItemStyle { plain = 0, bordered = 1, done = 2 };

// A button of a toolbar: a system item, an image or a title, with an action. The spaces are
// items too: a flexible space takes an equal share of the room left over, a fixed space its
// width(). Changing an item shown in a toolbar updates the toolbar. Main thread only.
class BarButtonItem {
public:
    using Action = std::function<void(BarButtonItem&)>;

    BarButtonItem(BarButtonSystemItem systemItem, Action action = {});
    BarButtonItem(std::optional<Image> image, BarButtonItemStyle style, Action action);
    BarButtonItem(std::string title, BarButtonItemStyle style, Action action);
    // The image by name from the application's images (missing: an item without an image).
    static std::shared_ptr<BarButtonItem> withImageNamed(std::string_view name,
                                                         BarButtonItemStyle style, Action action);
    ~BarButtonItem();
    BarButtonItem(const BarButtonItem&) = delete;
    BarButtonItem& operator=(const BarButtonItem&) = delete;

    const std::optional<BarButtonSystemItem>& systemItem() const { return systemItem_; }
    bool isSpace() const;

    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle style);
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::optional<Image>& image() const { return image_; }
    void setImage(std::optional<Image> image);
    // The width of a fixed space, or of a button when not 0; 0: the button's natural width.
    double width() const { return width_; }
    void setWidth(double width);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    void setAction(Action action) { action_ = std::move(action); }
    // Runs the action, as a tap on the item does; nothing when disabled.
    void performAction();

private:
    friend class Toolbar;
    void changed();

    std::optional<BarButtonSystemItem> systemItem_;
    BarButtonItemStyle style_ = BarButtonItemStyle::plain;
    std::string title_;
    std::optional<Image> image_;
    double width_ = 0.0;
    bool enabled_ = true;
    int tag_ = 0;
    Action action_;
    Toolbar* toolbar_ = nullptr;  // the toolbar showing the item, which clears this when it stops
};

}  // namespace platform
