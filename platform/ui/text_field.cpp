/*
 * Edits, scrolls and draws a single line of text. Typed text, editing keys and taps change the
 * EditableText, which holds the text, the caret and the selection, and then go through edited(),
 * which corrects the scroll offset and asks for a redraw. Positions in the text are byte offsets;
 * widthBefore() turns one into a distance in points, and the caret, the selection, scrolling and
 * tap placement rest on it, so that they agree with what is drawn, bullets included. The room for
 * text depends on the clear button, which itself depends on the text and on editing.
 */
#include "platform/ui/text_field.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/path.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/tap_gesture_recognizer.h"
#include "platform/ui/window.h"

namespace platform {
namespace {

constexpr double kTextInset = 7.0;
constexpr double kClearButtonSize = 19.0;
constexpr double kClearButtonMargin = 5.0;
constexpr double kCornerRadius = 7.0;
constexpr double kCaretWidth = 2.0;
constexpr const char* kBullet = "\u2022";
constexpr Color kPlaceholderColor = Color::gray(0.7);
constexpr Color kCaretColor = Color::rgba(0.26, 0.42, 0.95);
constexpr Color kSelectionColor = Color::rgba(0.72, 0.82, 1.0);

TextLayout oneLine(const TextStyle& font) {
    return {font, TextAlignment::left, 1};
}

// Counts UTF-8 code points by skipping continuation bytes, whose top two bits are 10. "é" is the
// bytes C3 A9: C3 counts, A9 does not, giving 1. A combining mark counts as a character of its
// own.
std::size_t characterCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string bullets(std::size_t count) {
    std::string shown;
    for (std::size_t i = 0; i < count; ++i)
        shown += kBullet;
    return shown;
}

}  // namespace

// The action captures a plain `this`, since no shared_ptr owns the field yet while its constructor
// runs.
TextField::TextField(const Rect& frame) : View(frame) {
    addGestureRecognizer(std::make_shared<TapGestureRecognizer>(
        [this](GestureRecognizer& tap) { tapped(tap.locationInView(this)); }));
}

void TextField::setText(std::string_view text) {
    editor_.setText(text);
    edited();
}

void TextField::setPlaceholder(std::string placeholder) {
    placeholder_ = std::move(placeholder);
    setNeedsDisplay();
}

// A new font changes the measured widths, so the scroll offset has to be worked out again, not
// just the drawing.
void TextField::setFont(TextStyle font) {
    font_ = std::move(font);
    edited();
}

void TextField::setTextColor(Color color) {
    textColor_ = color;
    setNeedsDisplay();
}

void TextField::setBorderStyle(BorderStyle style) {
    borderStyle_ = style;
    setNeedsDisplay();
}

void TextField::setClearButtonMode(ViewMode mode) {
    clearButtonMode_ = mode;
    edited();
}

void TextField::setSecureTextEntry(bool secure) {
    secure_ = secure;
    edited();
}

bool TextField::becomeFirstResponder() {
    Window* shownIn = window();
    return shownIn && shownIn->makeFirstResponder(*this);
}

// window() needs no null check here: isFirstResponder() is true only in a window.
void TextField::resignFirstResponder() {
    if (isFirstResponder()) window()->resignFirstResponder();
}

bool TextField::isFirstResponder() const {
    const Window* shownIn = window();
    return shownIn && shownIn->firstResponder() == this;
}

void TextField::didBecomeFirstResponder() {
    edited();
}

void TextField::didResignFirstResponder() {
    editor_.setCaret(editor_.caret());
    edited();
}

void TextField::insertText(std::string_view text) {
    editor_.insert(text);
    edited();
}

// Keys that break out of the switch reach edited() at the end; those that return leave the text,
// the caret and the scroll offset alone.
void TextField::keyPressed(const KeyPress& key) {
    switch (key.key) {
        case Key::returnKey:
            // Locking keeps the delegate alive during the call; one that is gone is skipped.
            if (auto delegate = delegate_.lock()) delegate->textFieldShouldReturn(*this);
            return;
        case Key::backspace:
            editor_.deleteBackward();
            break;
        case Key::deleteForward:
            editor_.deleteForward();
            break;
        case Key::left:
            editor_.moveLeft(key.shift);
            break;
        case Key::right:
            editor_.moveRight(key.shift);
            break;
        case Key::home:
            editor_.moveToStart(key.shift);
            break;
        case Key::end:
            editor_.moveToEnd(key.shift);
            break;
        case Key::letter:
            // A letter without the command modifier is not inserted here; typed text comes in
            // through insertText().
            if (!key.command) return;
            if (key.letter == 'a') editor_.selectAll();
            // A secure field must not put its plain text on the pasteboard. Cutting copies first,
            // because the deletion takes the selected text away.
            if ((key.letter == 'c' || key.letter == 'x') && editor_.hasSelection() && !secure_) {
                Pasteboard::general().setString(editor_.selectedText());
                if (key.letter == 'x') editor_.deleteBackward();
            }
            if (key.letter == 'v') paste();
            break;
        case Key::escape:
        case Key::tab:
            return;
    }
    edited();
}

// Leaves the redraw to keyPressed(), which calls edited() afterwards.
void TextField::paste() {
    if (const auto pasted = Pasteboard::general().string()) editor_.insert(*pasted);
}

void TextField::tapped(Point point) {
    // The target is 4 points larger on each side than the drawn button, 27 by 27 instead of 19 by
    // 19. It is tested before the field becomes first responder, because editing can itself show
    // or hide the button.
    if (showsClearButton() && clearButtonRect().insetBy(-4, -4).contains(point)) {
        editor_.setText("");
        becomeFirstResponder();
        edited();
        return;
    }
    becomeFirstResponder();
    editor_.setCaret(positionNearest(point.x));
    edited();
}

// The offset is corrected before the redraw is asked for, since draw() uses scrollX_ as it stands.
// Call this after whatever changes the text, the caret, the font or the room for text.
void TextField::edited() {
    keepCaretInSight();
    setNeedsDisplay();
}

bool TextField::showsClearButton() const {
    if (editor_.text().empty()) return false;
    switch (clearButtonMode_) {
        case ViewMode::always:
            return true;
        case ViewMode::whileEditing:
            return isEditing();
        case ViewMode::unlessEditing:
            return !isEditing();
        case ViewMode::never:
            break;
    }
    return false;
}

// In bounds 200 wide and 30 high with origin 0, the button starts at x = 200 - 5 - 19 = 176 and y
// = 15 - 9.5 = 5.5.
Rect TextField::clearButtonRect() const {
    const Rect b = bounds();
    return {b.maxX() - kClearButtonMargin - kClearButtonSize, b.midY() - kClearButtonSize / 2.0,
            kClearButtonSize, kClearButtonSize};
}

// With a border, a field 200 wide has 200 - 7 - 7 = 186 points for text; with the clear button the
// right edge is 176 - 5 = 171, leaving 164. A field too narrow for its insets gets width 0, not a
// negative one.
Rect TextField::textRect() const {
    const Rect b = bounds();
    const double inset = borderStyle_ == BorderStyle::none ? 0.0 : kTextInset;
    double right = b.maxX() - inset;
    if (showsClearButton()) right = clearButtonRect().minX() - kClearButtonMargin;
    return {b.minX() + inset, b.minY(), std::max(0.0, right - b.minX() - inset), b.height()};
}

std::string TextField::shownText() const {
    return secure_ ? bullets(characterCount(editor_.text())) : editor_.text();
}

// `position` is a byte offset no greater than the text's size; substr() throws beyond that. In a
// secure field the bytes before it are first counted as characters: after "é" the offset is 2, but
// the width is that of one bullet.
double TextField::widthBefore(std::size_t position) const {
    const std::string_view before = std::string_view(editor_.text()).substr(0, position);
    if (before.empty()) return 0.0;
    const std::string shown = secure_ ? bullets(characterCount(before)) : std::string(before);
    return measureText(shown, oneLine(font_)).width;
}

std::size_t TextField::positionNearest(double x) const {
    // Taken from the field's coordinates to a distance from the start of the text, undoing the
    // scroll.
    const double target = x - textRect().minX() + scrollX_;
    // A scratch copy steps through the places where a caret can stand, so the field's own caret
    // and selection stay untouched.
    EditableText walker;
    walker.setText(editor_.text());
    walker.moveToStart(false);
    std::size_t best = 0;
    double bestDistance = std::abs(target);
    while (walker.caret() < walker.text().size()) {
        walker.moveRight(false);
        const double distance = std::abs(widthBefore(walker.caret()) - target);
        // Strictly nearer, so a tie keeps the earlier position. With stops at 0, 10 and 20 points
        // and a target of 14, the distances are 14, 4 and 6, and the stop at 10 wins.
        if (distance < bestDistance) {
            best = walker.caret();
            bestDistance = distance;
        }
    }
    return best;
}

// With 100 points visible, offset 0 and the caret at 150, the offset becomes 150 - 100 + 2 = 52,
// which puts the caret's 2 points at the right edge.
void TextField::keepCaretInSight() {
    const double visible = textRect().width();
    const double caretX = widthBefore(editor_.caret());
    const double whole = widthBefore(editor_.text().size());
    if (caretX - scrollX_ > visible - kCaretWidth) scrollX_ = caretX - visible + kCaretWidth;
    if (caretX < scrollX_) scrollX_ = caretX;
    // Pulls the text back when it has become shorter: 60 points of text in 100 give an upper limit
    // of 0. The inner max keeps that limit from going below 0, as std::clamp requires.
    scrollX_ = std::clamp(scrollX_, 0.0, std::max(0.0, whole + kCaretWidth - visible));
}

void TextField::draw(DrawingContext& context, const Rect& rect) {
    drawBorder(context, rect);
    const Rect area = textRect();
    // Measured from a fixed letter, so that an empty field still has a caret of full height.
    const double lineHeight = measureText("X", oneLine(font_)).height;
    const double top = area.midY() - lineHeight / 2.0;
    context.save();
    context.clipToRect(area);
    const double left = area.minX() - scrollX_;
    if (editor_.text().empty()) {
        if (!placeholder_.empty()) {
            // The placeholder starts at the area's edge and ignores the scroll offset.
            drawText(context, placeholder_, oneLine(font_),
                     {area.minX(), top, area.width(), lineHeight}, kPlaceholderColor);
        }
    } else {
        // Filled before the text is drawn, so that the letters lie on top of the highlight.
        if (isEditing() && editor_.hasSelection()) {
            const double start = widthBefore(editor_.selectionStart());
            const double end = widthBefore(editor_.selectionEnd());
            context.setFillColor(kSelectionColor);
            context.fillRect({left + start, top, end - start, lineHeight});
        }
        const std::string shown = shownText();
        const double width = measureText(shown, oneLine(font_)).width + 1.0;
        drawText(context, shown, oneLine(font_), {left, top, width, lineHeight}, textColor_);
    }
    if (isEditing() && !editor_.hasSelection()) {
        context.setFillColor(kCaretColor);
        context.fillRect({left + widthBefore(editor_.caret()), top, kCaretWidth, lineHeight});
    }
    // Ends the clip to the text area; the clear button lies outside that area and would otherwise
    // be cut away.
    context.restore();
    if (showsClearButton()) drawClearButton(context);
}

void TextField::drawBorder(DrawingContext& context, const Rect& rect) const {
    switch (borderStyle_) {
        case BorderStyle::none:
            return;
        case BorderStyle::roundedRect: {
            // A 1-point line is centred on its path, so the half-point inset keeps all of it
            // inside the bounds.
            const Path border = Path::roundedRect(rect.insetBy(0.5, 0.5), kCornerRadius);
            context.setFillColor(Color::whiteColor());
            context.fillPath(border);
            context.setStrokeColor(Color::gray(0.55));
            context.setLineWidth(1.0);
            context.strokePath(border);
            return;
        }
        case BorderStyle::line:
        case BorderStyle::bezel:
            context.setStrokeColor(Color::gray(0.3));
            context.setLineWidth(1.0);
            context.strokeRect(rect.insetBy(0.5, 0.5));
            return;
    }
}

void TextField::drawClearButton(DrawingContext& context) const {
    const Rect button = clearButtonRect();
    context.setFillColor(Color::gray(0.7));
    // A corner radius of half the width makes the square a circle.
    context.fillPath(Path::roundedRect(button, button.width() / 2.0));
    // For the 19-point button an arm reaches 4.18 points from the centre each way.
    const double arm = button.width() * 0.22;
    Path cross;
    cross.moveTo({button.midX() - arm, button.midY() - arm});
    cross.lineTo({button.midX() + arm, button.midY() + arm});
    cross.moveTo({button.midX() + arm, button.midY() - arm});
    cross.lineTo({button.midX() - arm, button.midY() + arm});
    context.setStrokeColor(Color::whiteColor());
    context.setLineWidth(2.0);
    context.strokePath(cross);
}

}  // namespace platform
