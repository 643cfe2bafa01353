// Feeds arbitrary bytes through the reading of the maker's message page, and checks what the
// reading promises of every announcement it gives.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "screens/message_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    const auto announced = readMessagePage(page);
    if (!announced) return 0;
    // The address is the second comma-separated piece with its "<br>" replaced, so it holds
    // neither, and it is never longer than the page.
    const std::string& address = announced->address;
    if (address.find(',') != std::string::npos) std::abort();
    if (address.find("<br>") != std::string::npos) std::abort();
    if (address.size() > page.size()) std::abort();
    return 0;
}
