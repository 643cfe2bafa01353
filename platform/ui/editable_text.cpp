/*
 * Edits one line of UTF-8 text by byte offsets while keeping the caret and the anchor at character
 * starts. New text passes through lineOf(), which drops whatever would break that rule. Deleting
 * is done by selecting: with no selection, the anchor is moved over one character and the
 * selection is then erased. Caret moves end in moveTo(), which decides whether the anchor follows.
 */
#include "platform/ui/editable_text.h"

#include <algorithm>
#include <cstdint>

namespace platform {
namespace {

// Bytes after the first in a UTF-8 character have the form 10xxxxxx.
bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 character at the start of `text`, or 0 when there is none
// (a stray continuation byte, a sequence cut short, an overlong or surrogate form).
std::size_t characterLength(std::string_view text) {
    // Reads the first byte unchecked, so `text` must not be empty; lineOf() calls it only while
    // input remains.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    std::uint32_t value = 0;
    if (lead < 0x80) return 1;
    // C0 and C1 could only start overlong forms, and F5 upwards only values past U+10FFFF, so the
    // ranges leave them out.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!isContinuation(byte)) return 0;
        // Each further byte adds six bits. For C3 A9 the lead gives 3, and 3 * 64 + 0x29 makes
        // 0xE9.
        value = (value << 6) | (byte & 0x3Fu);
    }
    // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, which is overlong, and ED
    // A0 80 to the surrogate 0xD800.
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    const bool outOfRange = value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF);
    return overlong || outOfRange ? 0 : length;
}

}  // namespace

std::string EditableText::lineOf(std::string_view typed) {
    std::string line;
    while (!typed.empty()) {
        const char c = typed[0];
        // Each break byte becomes its own space, so a CR LF pair gives two.
        if (c == '\n' || c == '\r' || c == '\t') {
            line += ' ';
            typed.remove_prefix(1);
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') {
            typed.remove_prefix(1);
            continue;
        }
        const std::size_t length = characterLength(typed);
        if (length == 0) {
            // Dropping a single byte lets a good character right after a bad one survive: of E2
            // 41, the 41 is kept.
            typed.remove_prefix(1);
            continue;
        }
        line += typed.substr(0, length);
        typed.remove_prefix(length);
    }
    return line;
}

void EditableText::setText(std::string_view text) {
    text_ = lineOf(text);
    caret_ = anchor_ = text_.size();
}

std::size_t EditableText::selectionStart() const {
    return std::min(caret_, anchor_);
}

std::size_t EditableText::selectionEnd() const {
    return std::max(caret_, anchor_);
}

std::string EditableText::selectedText() const {
    return text_.substr(selectionStart(), selectionEnd() - selectionStart());
}

void EditableText::eraseSelection() {
    // The start is read before the text changes and is where both ends meet afterwards; with
    // nothing selected, nothing is erased.
    const std::size_t start = selectionStart();
    text_.erase(start, selectionEnd() - start);
    caret_ = anchor_ = start;
}

void EditableText::insert(std::string_view text) {
    // Made before the erase, so that a view into text_ itself is still read whole.
    const std::string line = lineOf(text);
    eraseSelection();
    text_.insert(caret_, line);
    caret_ = anchor_ = caret_ + line.size();
}

void EditableText::deleteBackward() {
    // At the start of the text the anchor stays on the caret, and the erase does nothing.
    if (!hasSelection()) anchor_ = previousCharacter(caret_);
    eraseSelection();
}

void EditableText::deleteForward() {
    if (!hasSelection()) anchor_ = nextCharacter(caret_);
    eraseSelection();
}

void EditableText::moveLeft(bool extend) {
    // Collapsing uses up the key press: the caret goes to the edge of the selection and no
    // character further.
    if (hasSelection() && !extend) return moveTo(selectionStart(), false);
    moveTo(previousCharacter(caret_), extend);
}

void EditableText::moveRight(bool extend) {
    if (hasSelection() && !extend) return moveTo(selectionEnd(), false);
    moveTo(nextCharacter(caret_), extend);
}

void EditableText::moveToStart(bool extend) {
    moveTo(0, extend);
}

void EditableText::moveToEnd(bool extend) {
    moveTo(text_.size(), extend);
}

void EditableText::selectAll() {
    anchor_ = 0;
    caret_ = text_.size();
}

void EditableText::setCaret(std::size_t position) {
    position = std::min(position, text_.size());
    // Offset 2 in the bytes 61 C3 A9 lies inside the second character and steps back to 1. The end
    // of the text is a valid place and is left alone.
    while (position > 0 && position < text_.size() &&
           isContinuation(static_cast<unsigned char>(text_[position]))) {
        --position;
    }
    moveTo(position, false);
}

// Takes `position` unchecked, so callers must pass the start of a character or the end of the
// text.
void EditableText::moveTo(std::size_t position, bool extend) {
    caret_ = position;
    if (!extend) anchor_ = position;
}

std::size_t EditableText::previousCharacter(std::size_t position) const {
    if (position == 0) return 0;
    do {
        --position;
    } while (position > 0 && isContinuation(static_cast<unsigned char>(text_[position])));
    return position;
}

std::size_t EditableText::nextCharacter(std::size_t position) const {
    if (position >= text_.size()) return text_.size();
    do {
        ++position;
    } while (position < text_.size() &&
             isContinuation(static_cast<unsigned char>(text_[position])));
    return position;
}

}  // namespace platform
