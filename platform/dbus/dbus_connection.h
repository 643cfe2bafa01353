#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <variant>

#include "platform/foundation/error.h"

// GLib's variant type, the values that D-Bus messages carry. Only the platform's own D-Bus
// clients include this header; what they offer the program carries no GLib type.
typedef struct _GVariant GVariant;

namespace platform {

// Owns one reference to a GVariant.
struct VariantUnref {
    void operator()(GVariant* value) const;
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

// A connection to a message bus (GDBus), for the platform's clients of desktop services.
//
// Method calls wait for their reply and may be made from any thread except the main thread's
// drawing and input work (the clients make them on a serial queue of their own, or in a small
// command that does nothing else). Signals are delivered on the connection's own thread, which
// runs from open() until the connection goes.
class DbusConnection {
public:
    static constexpr int kDefaultTimeoutMs = 25'000;
    static constexpr int kNoTimeoutMs = std::numeric_limits<int>::max();
    // The domain of the errors met on this side of the bus (no bus, a broken connection). An
    // error that the bus or a service answers with has its D-Bus error name as its domain
    // ("org.freedesktop.DBus.Error.AccessDenied").
    static constexpr const char* kErrorDomain = "platform.dbus";

    using Opened = std::variant<std::shared_ptr<DbusConnection>, Error>;
    // The bus at a D-Bus address ("unix:path=/run/user/1000/bus").
    static Opened open(const std::string& address);
    // The user's session bus and the machine's system bus, as the environment names them
    // (DBUS_SESSION_BUS_ADDRESS, DBUS_SYSTEM_BUS_ADDRESS, else the standard places).
    static Opened session();
    static Opened system();
    // The connection opened, or null with a log line: `withoutIt` followed by the reason.
    static std::shared_ptr<DbusConnection> orLogged(Opened opened, const std::string& withoutIt);

    ~DbusConnection();
    DbusConnection(const DbusConnection&) = delete;
    DbusConnection& operator=(const DbusConnection&) = delete;

    struct Call {
        std::string destination;
        std::string path;
        std::string interface;
        std::string method;
        // The arguments as a tuple; a floating reference, which the call takes. Null for none.
        GVariant* parameters = nullptr;
        // The reply's type, e.g. "(o)"; null accepts any.
        const char* replyType = nullptr;
        int timeoutMs = kDefaultTimeoutMs;
    };
    using Reply = std::variant<Variant, Error>;
    // Sends the call and waits for the reply tuple or the error.
    Reply call(Call call);

    // True when the name has an owner on the bus or the bus can start one for it; false also
    // when the bus does not answer within 2 s.
    bool hasService(const std::string& name);

    // Calls `handler` on the connection's thread with the parameters of each matching signal.
    // Empty texts match anything. Answers an id for unsubscribe().
    using SignalHandler = std::function<void(GVariant* parameters)>;
    unsigned subscribe(const std::string& sender, const std::string& interface,
                       const std::string& member, const std::string& path, SignalHandler handler);
    // Once this returns, the handler is not called again. Not from inside that handler.
    void unsubscribe(unsigned id);

    // This connection's unique name on the bus (":1.42").
    std::string uniqueName() const;

private:
    struct Private;
    explicit DbusConnection(std::unique_ptr<Private> state);
    std::unique_ptr<Private> state_;
};

}  // namespace platform
