#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the maker's message page announces: a message number and the address of the page to
// show.
struct MessageAnnouncement {
    int number = 0;
    std::string address;
    bool operator==(const MessageAnnouncement&) const = default;
};

// Reads the message page's text. The message is what follows the first "<---" (blanks and line
// breaks after it skipped) up to the next "--->", or to the end of the page: a number, a comma
// and an address; pieces after a further comma are ignored. The number is read as the leading
// integer of its piece (blanks skipped, a sign, digits up to the first other character, 0 when
// there are none, kept within the range of int); every "<br>" of the address becomes a line
// break and nothing else of it changes. Nothing when the page has no "<---" or the message no
// comma.
std::optional<MessageAnnouncement> readMessagePage(std::string_view page);
