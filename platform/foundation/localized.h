#pragma once

#include <map>
#include <string>
#include <string_view>

namespace platform {

// A table of texts in the user's language, keyed by the English text.
class StringTable {
  public:
    using Entries = std::map<std::string, std::string, std::less<>>;  // English text -> text

    StringTable() = default;
    explicit StringTable(Entries entries);

    // The entry for the English text, or the English text itself when the table has none.
    std::string lookup(std::string_view english) const;

    // The application's own table. It is empty until translations are shipped, so every text
    // shows in English.
    static const StringTable& main();

  private:
    Entries entries_;
};

// The text to show for an English text: its entry in the application's table, else itself.
std::string localized(std::string_view english);

}  // namespace platform
