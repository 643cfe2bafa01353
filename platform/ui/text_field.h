#pragma once

#include <memory>
#include <string>

#include "platform/graphics/text.h"
#include "platform/ui/editable_text.h"
#include "platform/ui/key_input.h"
#include "platform/ui/view.h"

namespace platform {

class TextField;

// Hears what the user does with a text field.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    // The return key was pressed (the keyboard's Done); the answer is the phone's and changes
    // nothing here.
    virtual bool textFieldShouldReturn(TextField& field) = 0;
};

// One line of text that the user types into. A tap makes it the window's first responder and
// puts the caret where it landed; from then on the keyboard edits it: typed text goes in at the
// caret, the arrow keys, Home and End move the caret (with Shift, the selection), Backspace and
// Delete delete, Ctrl+A selects all, Ctrl+C, Ctrl+X and Ctrl+V copy, cut and paste through the
// general pasteboard, and Return tells the delegate. The caret does not blink. Text longer than
// the field scrolls to keep the caret in sight. Made with std::make_shared. Main thread only.
class TextField : public View, public KeyResponder {
public:
    // The phone's values.
    enum class BorderStyle { none = 0, line = 1, bezel = 2, roundedRect = 3 };
    enum class ViewMode { never = 0, whileEditing = 1, unlessEditing = 2, always = 3 };

    explicit TextField(const Rect& frame = {});

    const std::string& text() const { return editor_.text(); }
    // Line breaks become spaces and control characters are left out, as when typed.
    void setText(std::string_view text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    const TextStyle& font() const { return font_; }
    void setFont(TextStyle font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color);
    BorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(BorderStyle style);
    // When the clear button shows (always only while there is text); a tap on it empties the
    // field.
    ViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(ViewMode mode);
    // Shows a bullet for each character, and copies and cuts nothing.
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure);

    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

    // The keyboard. Becoming first responder needs the field to be in a window.
    bool becomeFirstResponder();
    void resignFirstResponder();
    bool isFirstResponder() const;
    bool isEditing() const { return isFirstResponder(); }

    // The caret and the selection.
    const EditableText& editor() const { return editor_; }

    // --- KeyResponder ---
    void insertText(std::string_view text) override;
    void keyPressed(const KeyPress& key) override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

protected:
    void draw(DrawingContext& context, const Rect& rect) override;
    void layoutSubviews() override { keepCaretInSight(); }

private:
    void tapped(Point point);
    void edited();
    void paste();
    bool showsClearButton() const;
    Rect clearButtonRect() const;
    Rect textRect() const;
    // What is drawn for the text, and its width up to a position of the text.
    std::string shownText() const;
    double widthBefore(std::size_t position) const;
    std::size_t positionNearest(double x) const;
    void keepCaretInSight();
    void drawBorder(DrawingContext& context, const Rect& rect) const;
    void drawClearButton(DrawingContext& context) const;

    EditableText editor_;
    std::string placeholder_;
    TextStyle font_;
    Color textColor_ = Color::blackColor();
    BorderStyle borderStyle_ = BorderStyle::none;
    ViewMode clearButtonMode_ = ViewMode::never;
    bool secure_ = false;
    std::weak_ptr<TextFieldDelegate> delegate_;
    double scrollX_ = 0.0;  // how far the text is scrolled left, in points
};

}  // namespace platform
