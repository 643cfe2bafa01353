#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

// The clipboard for text, as the phone's general pasteboard. While the desktop window is open it
// is the desktop's clipboard; otherwise (headless, in tests) the program keeps its own. Main
// thread only.
class Pasteboard {
public:
    // Where the text is kept when not in the program: a reader (nothing when it holds no text)
    // and a writer.
    struct Store {
        std::function<std::optional<std::string>()> read;
        std::function<void(const std::string&)> write;
    };

    static Pasteboard& general();

    std::optional<std::string> string() const;
    void setString(const std::string& text);

    // Keeps the text in `store` from now on; nullopt returns to the program's own.
    void setStore(std::optional<Store> store);

private:
    std::optional<Store> store_;
    std::optional<std::string> own_;
};

}  // namespace platform
