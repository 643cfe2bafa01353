#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The text of a one-line field being edited, with its caret and selection, and the edits that
// the keyboard makes to them. The text is UTF-8; positions are byte offsets that always fall at
// the start of a character. The selection runs between the anchor, where it began, and the
// caret, its moving end; with nothing selected the two are the same.
class EditableText {
public:
    const std::string& text() const { return text_; }
    // Replaces the text as insert() would take it; the caret goes to its end.
    void setText(std::string_view text);

    std::size_t caret() const { return caret_; }
    std::size_t anchor() const { return anchor_; }
    bool hasSelection() const { return caret_ != anchor_; }
    std::size_t selectionStart() const;
    std::size_t selectionEnd() const;
    std::string selectedText() const;

    // Replaces the selection (or inserts at the caret) and puts the caret after the new text.
    // A line has no breaks: line breaks and tabs become spaces, other control characters and
    // bytes that are not UTF-8 are left out.
    void insert(std::string_view text);
    // Deletes the selection, or else the character before (after) the caret.
    void deleteBackward();
    void deleteForward();

    // Moving by one character, or to either end. With `extend` the selection grows or shrinks
    // from its anchor; without it a selection collapses (left and right move to its ends).
    void moveLeft(bool extend);
    void moveRight(bool extend);
    void moveToStart(bool extend);
    void moveToEnd(bool extend);
    void selectAll();
    // Puts the caret at `position`, moved back to the start of its character and kept within
    // the text, and selects nothing.
    void setCaret(std::size_t position);

    // The text that insert() would add for `typed`.
    static std::string lineOf(std::string_view typed);

private:
    void moveTo(std::size_t position, bool extend);
    void eraseSelection();
    std::size_t previousCharacter(std::size_t position) const;
    std::size_t nextCharacter(std::size_t position) const;

    std::string text_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
};

}  // namespace platform
