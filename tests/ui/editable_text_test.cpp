/*
 * Checks the editing of one line of text whose caret and anchor are byte offsets that must fall on
 * character starts. Key presses are tested from a table: each case takes a fresh editor through a
 * list of steps, and the text, caret and selection are then compared as one marked string. The
 * remaining tests cover how raw bytes are cleaned into a line and how a caret placed by offset is
 * corrected.
 */
#include "platform/ui/editable_text.h"

#include <gtest/gtest.h>

#include <functional>

namespace platform {
namespace {

// The text with the caret as "|", or the selection in brackets with the caret on the side it
// is: "a[bc|]" has the anchor after "a" and the caret at the end.
std::string shown(const EditableText& editor) {
    std::string text = editor.text();
    if (!editor.hasSelection()) return text.insert(editor.caret(), "|");
    // With a selection the caret and the anchor differ, so a caret that is not after the anchor is
    // before it.
    const bool caretAtEnd = editor.caret() > editor.anchor();
    // The end mark goes in first, because an insertion shifts the offsets after it. For "abc" with
    // anchor 1 and caret 3, "|]" at 3 and then "[" at 1 give "a[bc|]"; the other order would give
    // "a[b|]c".
    text.insert(editor.selectionEnd(), caretAtEnd ? "|]" : "]");
    text.insert(editor.selectionStart(), caretAtEnd ? "[" : "[|");
    return text;
}

TEST(EditableTextTest, EditsAsTheKeysOfALineDo) {
    using Step = std::function<void(EditableText&)>;
    // The argument says whether the selection is extended: true moves the caret and leaves the
    // anchor, false leaves no selection behind.
    const Step left = [](EditableText& e) { e.moveLeft(false); };
    const Step shiftLeft = [](EditableText& e) { e.moveLeft(true); };
    const Step right = [](EditableText& e) { e.moveRight(false); };
    const Step shiftRight = [](EditableText& e) { e.moveRight(true); };
    const Step home = [](EditableText& e) { e.moveToStart(false); };
    const Step shiftEnd = [](EditableText& e) { e.moveToEnd(true); };
    const Step shiftHome = [](EditableText& e) { e.moveToStart(true); };
    const Step backspace = [](EditableText& e) { e.deleteBackward(); };
    const Step forwardDelete = [](EditableText& e) { e.deleteForward(); };
    const Step all = [](EditableText& e) { e.selectAll(); };
    // The step keeps only the pointer, so the text must outlive it, as string literals do.
    const auto type = [](const char* text) {
        return Step([text](EditableText& e) { e.insert(text); });
    };
    struct Case {
        const char* name;
        const char* start;
        std::vector<Step> steps;
        const char* result;
    };
    // In the case that turns the selection, home and right put caret and anchor at 1. Shift-right
    // moves the caret to 2, the first shift-left brings it back to 1 with nothing selected, and
    // the second takes it to 0, before the anchor: "[|a]bcd".
    const Case cases[] = {
        {"typing goes in at the caret", "ac", {left, type("b")}, "ab|c"},
        {"typing replaces the selection", "abcd", {left, shiftLeft, shiftLeft, type("X")}, "aX|d"},
        {"backspace deletes the character before", "abc", {left, backspace}, "a|c"},
        {"backspace at the start does nothing", "abc", {home, backspace}, "|abc"},
        {"delete deletes the character after", "abc", {home, forwardDelete}, "|bc"},
        {"delete at the end does nothing", "abc", {forwardDelete}, "abc|"},
        {"backspace deletes the selection only", "abcd", {shiftLeft, shiftLeft, backspace}, "ab|"},
        {"left collapses a selection to its start", "abcd", {shiftLeft, shiftLeft, left}, "ab|cd"},
        {"right collapses a selection to its end", "abcd", {home, shiftRight, right}, "a|bcd"},
        {"shift moves the caret and keeps the anchor", "abcd", {left, shiftHome}, "[|abc]d"},
        {"shift back over the anchor turns the selection",
         "abcd",
         {home, right, shiftRight, shiftLeft, shiftLeft},
         "[|a]bcd"},
        {"shift-end selects to the end", "abcd", {home, right, shiftEnd}, "a[bcd|]"},
        {"select all", "abc", {home, all}, "[abc|]"},
        {"the caret stops at both ends", "ab", {right, right, home, left, left}, "|ab"},
        {"a character of several bytes moves as one", "a\u00e9b", {left, left}, "a|\u00e9b"},
        {"and is deleted as one", "a\u00e9b", {left, backspace}, "a|b"},
        {"a four-byte character too", "a\U0001F6E9", {backspace}, "a|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditableText editor;
        // The cases count on setText leaving the caret at the end: from "ac", one step left puts
        // it between the two letters.
        editor.setText(c.start);
        for (const Step& step : c.steps)
            step(editor);
        EXPECT_EQ(shown(editor), c.result);
    }
}

TEST(EditableTextTest, ALineKeepsNoBreaksControlCharactersOrBrokenUtf8) {
    struct Case {
        const char* name;
        std::string typed;
        std::string kept;
    };
    // Some literals are split because a hex escape takes in every hex digit that follows, so
    // "\x80b" would not be a byte and then a "b". Each break character becomes its own space,
    // which is why "\r\n" leaves two. Malformed sequences vanish whole while their neighbours
    // stay: ED A0 80 would spell U+D800, and F4 90 80 80 would spell U+110000.
    const Case cases[] = {
        {"line breaks and tabs become spaces", "a\nb\r\nc\td", "a b  c d"},
        {"other control characters go",
         std::string("a\x01"
                     "b\x7f"
                     "c\x1b"),
         "abc"},
        {"stray continuation byte",
         "a\x80"
         "b",
         "ab"},
        {"cut-off sequence", "a\xc3", "a"},
        {"overlong form",
         "a\xc0\xaf"
         "b",
         "ab"},
        {"surrogate",
         "a\xed\xa0\x80"
         "b",
         "ab"},
        {"beyond U+10FFFF",
         "a\xf4\x90\x80\x80"
         "b",
         "ab"},
        {"well-formed text stays", "Gro\u00df \u2708 \U0001F6E9", "Gro\u00df \u2708 \U0001F6E9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EditableText::lineOf(c.typed), c.kept);
    }
}

TEST(EditableTextTest, APlacedCaretStaysOnACharacterStartWithinTheText) {
    EditableText editor;
    editor.setText("a\u00e9b");  // 'a', two bytes, 'b'
    // The characters start at 0, 1 and 3, so offset 2 goes back to 1, not on to 3.
    editor.setCaret(2);          // inside the two-byte character
    EXPECT_EQ(editor.caret(), 1u);
    // The text is four bytes long, so 99 is cut to 4, the position after the last character.
    editor.setCaret(99);
    EXPECT_EQ(editor.caret(), editor.text().size());
    EXPECT_FALSE(editor.hasSelection());
}

}  // namespace
}  // namespace platform
