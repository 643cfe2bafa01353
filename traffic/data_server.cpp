/*
 * Keeps one guarded address for the whole program, built from the default on first use and never
 * destroyed, so references stay valid.
 */
#include "traffic/data_server.h"

#include "platform/foundation/guarded.h"

namespace {

platform::Guarded<std::string>& baseAddress() {
    static auto* const address = new platform::Guarded<std::string>(kDefaultDataServerBaseAddress);
    return *address;
}

}  // namespace

std::string dataServerBaseAddress() {
    return baseAddress().get();
}

void setDataServerBaseAddress(std::string address) {
    baseAddress().set(std::move(address));
}
