#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dbus/dbus_connection.h"
#include "tests/support/temp_folder.h"

namespace kxtest {

// A message bus of the test's own (dbus-daemon with a configuration of its own), never the
// machine's, and fake desktop services on it (python-dbusmock with a template). Everything it
// starts ends with it. available() is false, with the reason, where dbus-daemon or
// python-dbusmock is missing, so that a test can skip.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool available() const { return !address_.empty(); }
    const std::string& whyNot() const { return whyNot_; }
    const std::string& address() const { return address_; }

    // A new connection to the bus.
    std::shared_ptr<platform::DbusConnection> connect() const;

    // Starts python-dbusmock with `templateFile` (a file of tests/support/fakes, or one of its
    // own templates by name) and its JSON parameters, and waits until it owns `busName`.
    bool startFake(const std::string& templateFile, const std::string& busName,
                   const std::string& parameters = "{}");

    // Runs a program with this bus as both the session and the system bus, and waits for it;
    // its exit status, or -1 when it could not start or did not end in time.
    int run(const std::vector<std::string>& arguments, double timeoutSeconds = 10.0) const;

    // Starts a program with this bus as both buses and does not wait; it ends with the bus.
    pid_t start(const std::vector<std::string>& arguments);

private:
    TempFolder folder_;
    pid_t daemon_ = -1;
    std::vector<pid_t> children_;
    std::string address_;
    std::string whyNot_;
};

// The folder of the fake services' templates.
std::string fakesFolder();

}  // namespace kxtest
