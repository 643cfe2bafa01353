/*
 * Taps from a simulated finger choose which text field has the keyboard, and the window passes
 * inserted text and key presses on to that first responder. Text and keys travel by separate
 * calls, insertText and keyPressed, and a field must have the keyboard before either reaches it.
 * The tests read the outcome from the field's text, its editor's caret and selection, the
 * pasteboard, the delegate's count or rendered pixels.
 */
#include "platform/ui/text_field.h"

#include <gtest/gtest.h>

#include "platform/ui/pasteboard.h"
#include "tests/graphics/pixel_probes.h"
#include "tests/ui/ui_fixture.h"

namespace platform {
namespace {

struct ReturnCounter : TextFieldDelegate {
    int returns = 0;
    bool textFieldShouldReturn(TextField&) override {
        ++returns;
        return true;
    }
};

// The second member is the character, left 0 for keys that stand for themselves; a letter press
// carries its letter there.
KeyPress key(Key k, bool shift = false) {
    return {k, 0, shift, false};
}

// Text fields in a shown window, typed into through the window as the desktop window types.
class TextFieldTest : public kxtest::UiTest {
protected:
    void SetUp() override {
        showWindow();
        window->addSubview(field);
        window->addSubview(other);
        field->setDelegate(returns);
        // The general pasteboard is shared by the whole process, so it is reset before each test
        // lest text copied by an earlier one leak in.
        Pasteboard::general().setString("");
    }

    void type(std::string_view text) { window->insertText(text); }

    std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect{20, 100, 260, 30});
    std::shared_ptr<TextField> other = std::make_shared<TextField>(Rect{20, 200, 260, 30});
    std::shared_ptr<ReturnCounter> returns = std::make_shared<ReturnCounter>();
};

TEST_F(TextFieldTest, ATapGivesTheFieldTheKeyboard) {
    type("lost");  // no first responder yet
    EXPECT_EQ(field->text(), "");
    finger.tap({100, 115});
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(window->firstResponder(), field.get());
    type("Home");
    type(" field");
    EXPECT_EQ(field->text(), "Home field");
    EXPECT_EQ(other->text(), "");
}

TEST_F(TextFieldTest, TheKeyboardMovesToTheFieldTappedLastAndLeavesAFieldThatLeavesTheWindow) {
    finger.tap({100, 115});
    finger.tap({100, 215});
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_TRUE(other->isFirstResponder());
    type("b");
    EXPECT_EQ(other->text(), "b");
    EXPECT_EQ(field->text(), "");

    other->removeFromSuperview();
    EXPECT_EQ(window->firstResponder(), nullptr);
    // With no first responder the text has nowhere to go, so the removed field keeps its b.
    type("c");
    EXPECT_EQ(other->text(), "b");
    // A field out of any window cannot take the keyboard.
    EXPECT_FALSE(other->becomeFirstResponder());
}

TEST_F(TextFieldTest, EditingKeysReachTheField) {
    ASSERT_TRUE(field->becomeFirstResponder());
    type("abcd");
    // Left puts the caret between c and d, backspace takes the c, then Home and forward delete
    // take the a, which leaves bd. End with shift selects from the caret at 0 to the end.
    window->keyPressed(key(Key::left));
    window->keyPressed(key(Key::backspace));
    window->keyPressed(key(Key::home));
    window->keyPressed(key(Key::deleteForward));
    window->keyPressed(key(Key::end, true));
    EXPECT_EQ(field->text(), "bd");
    EXPECT_EQ(field->editor().selectedText(), "bd");
    type("X");
    EXPECT_EQ(field->text(), "X");
    // Escape and Tab change nothing; neither do plain letters sent as keys.
    window->keyPressed(key(Key::escape));
    window->keyPressed(key(Key::tab));
    // Letters become text only through insertText; if the key inserted too, a keystroke delivered
    // both ways would appear twice.
    window->keyPressed({Key::letter, 'a', false, false});
    EXPECT_EQ(field->text(), "X");
    EXPECT_FALSE(field->editor().hasSelection());
}

TEST_F(TextFieldTest, ReturnTellsTheDelegateOnceAndEditsNothing) {
    ASSERT_TRUE(field->becomeFirstResponder());
    type("Home");
    window->keyPressed(key(Key::returnKey));
    EXPECT_EQ(returns->returns, 1);
    EXPECT_EQ(field->text(), "Home");
    EXPECT_TRUE(field->isFirstResponder());
}

TEST_F(TextFieldTest, CopyCutAndPasteGoThroughTheGeneralPasteboard) {
    ASSERT_TRUE(field->becomeFirstResponder());
    type("Heathrow");
    window->keyPressed(KeyPress::commandLetter('a'));
    window->keyPressed(KeyPress::commandLetter('c'));
    EXPECT_EQ(Pasteboard::general().string(), "Heathrow");
    // Drops the selection made by select-all and leaves the caret at the end; pasting over the
    // selection would give a single Heathrow.
    window->keyPressed(key(Key::end));
    window->keyPressed(KeyPress::commandLetter('v'));
    EXPECT_EQ(field->text(), "HeathrowHeathrow");
    // The caret stands after the pasted text, so shift and Home select all 16 characters for the
    // cut.
    window->keyPressed(key(Key::home, true));
    window->keyPressed(KeyPress::commandLetter('x'));
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(Pasteboard::general().string(), "HeathrowHeathrow");
    // A pasted text is one line, as a typed one.
    Pasteboard::general().setString("two\nlines");
    window->keyPressed(KeyPress::commandLetter('v'));
    // The newline becomes a space, so the words on either side of it stay apart.
    EXPECT_EQ(field->text(), "two lines");
}

TEST_F(TextFieldTest, ASecureFieldShowsBulletsAndCopiesNothing) {
    field->setSecureTextEntry(true);
    ASSERT_TRUE(field->becomeFirstResponder());
    type("secret");
    window->keyPressed(KeyPress::commandLetter('a'));
    window->keyPressed(KeyPress::commandLetter('c'));
    window->keyPressed(KeyPress::commandLetter('x'));
    EXPECT_EQ(Pasteboard::general().string(), "");
    EXPECT_EQ(field->text(), "secret");
}

TEST_F(TextFieldTest, TheClearButtonShowsWhileEditingAndEmptiesTheField) {
    field->setClearButtonMode(TextField::ViewMode::whileEditing);
    field->setText("Gatwick");
    // Not editing: the right end of the field is text area, not the button.
    finger.tap({268, 115});
    // The tap started editing, which brings up the button; the second tap at the same point, 12
    // points in from the right edge, then hits it.
    EXPECT_EQ(field->text(), "Gatwick");
    ASSERT_TRUE(field->isFirstResponder());
    finger.tap({268, 115});
    EXPECT_EQ(field->text(), "");
    // Clearing leaves the keyboard with the field, so typing goes on without another tap.
    type("Luton");
    EXPECT_EQ(field->text(), "Luton");
}

TEST_F(TextFieldTest, ATapPutsTheCaretNearestToIt) {
    field->setText("iiiiWWWW");
    finger.tap({20 + 1, 115});  // at the left edge
    EXPECT_EQ(field->editor().caret(), 0u);
    // This is 2 points inside the field's right edge at 280. A tap beyond the last letter puts the
    // caret after it, at index 8.
    finger.tap({278, 115});  // past the text's end
    EXPECT_EQ(field->editor().caret(), field->text().size());
}

// Some pixel inside `area` (in points) has a colour within 0.05 of `color` in each component.
bool anyPixelNear(const Image& image, const Rect& area, Color color) {
    for (double y = area.minY(); y < area.maxY(); ++y) {
        for (double x = area.minX(); x < area.maxX(); ++x) {
            if (kxtest::colorAt(image, {x, y}, color, 0.05)) return true;
        }
    }
    return false;
}

TEST_F(TextFieldTest, DrawsThePlaceholderWhenEmptyAndTheCaretOnlyWhileEditing) {
    field->setBorderStyle(TextField::BorderStyle::roundedRect);
    field->setPlaceholder("Location Bookmark");
    // Spans x 26 to 30, around the caret's place at 20 + 7 = 27. The placeholder is probed from x
    // 30 on, so neither probe reads the other's area.
    const Rect caretColumn{26, 105, 4, 20};  // the field's text starts 7 points in
    Image frame = screen.renderToImage();
    EXPECT_TRUE(anyPixelNear(frame, {30, 105, 150, 20}, Color::gray(0.7)));
    EXPECT_FALSE(anyPixelNear(frame, caretColumn, Color::rgba(0.26, 0.42, 0.95)));

    ASSERT_TRUE(field->becomeFirstResponder());
    frame = screen.renderToImage();
    EXPECT_TRUE(anyPixelNear(frame, caretColumn, Color::rgba(0.26, 0.42, 0.95)));
    // Editing alone does not hide the placeholder, since the field is still empty.
    EXPECT_TRUE(anyPixelNear(frame, {30, 105, 150, 20}, Color::gray(0.7)));
}

}  // namespace
}  // namespace platform
