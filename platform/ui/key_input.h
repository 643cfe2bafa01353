#pragma once

#include <string_view>

namespace platform {

// The keys that edit text or act on it. Typed characters arrive as text (insertText), not as
// keys; a letter arrives as a key only with the command modifier (Ctrl on the desktop), for
// the editing commands: select all, copy, cut and paste.
enum class Key { returnKey, backspace, deleteForward, left, right, home, end, escape, tab, letter };

struct KeyPress {
    Key key = Key::returnKey;
    char letter = 0;  // for Key::letter: 'a' to 'z'
    bool shift = false;
    bool command = false;

    static KeyPress commandLetter(char letter) { return {Key::letter, letter, false, true}; }
};

// A view that takes the keyboard while it is its window's first responder (a text field being
// edited). The window sends it what is typed. Main thread only.
class KeyResponder {
public:
    virtual void insertText(std::string_view text) = 0;
    virtual void keyPressed(const KeyPress& key) = 0;
    virtual void didBecomeFirstResponder() {}
    // Another view took the keyboard, or this one gave it up.
    virtual void didResignFirstResponder() {}

protected:
    ~KeyResponder() = default;
};

}  // namespace platform
