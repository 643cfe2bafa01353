/*
 * Runs a GDBus connection with a main context and a thread of its own. open() connects, starts the
 * thread and waits until it has reported its id. From then on subscriptions are added and removed
 * on that thread through runOnThread(), which brings signal delivery there and spares the handler
 * map a lock. Method calls do not use the thread: they block their caller until a reply, an error
 * or the timeout. Failures come back as Error values in the result variants.
 */
#include "platform/dbus/dbus_connection.h"

#include <gio/gio.h>

#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/log.h"

namespace platform {
namespace {

// Takes the GError: a service's answer keeps its D-Bus error name as the domain.
Error errorFrom(GError* error) {
    Error result{DbusConnection::kErrorDomain, error->code, error->message};
    if (g_dbus_error_is_remote_error(error)) {
        // The name has to be read before the strip, because the message's prefix, which can be the
        // only place that holds it, is what the strip cuts away.
        gchar* name = g_dbus_error_get_remote_error(error);
        g_dbus_error_strip_remote_error(error);
        result = Error{name, error->code, error->message};
        g_free(name);
    }
    g_error_free(error);
    return result;
}

// GDBus takes null for "no destination" or "match anything", where an empty string would be an
// invalid name. The pointer lasts only as long as `text`.
const char* orNull(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

// The last argument is the SignalHandler that subscribe() put into the handler map. The parameters
// are borrowed for the call, so a handler that keeps them must take its own reference.
void deliverSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                   GVariant* parameters, gpointer handler) {
    (*static_cast<DbusConnection::SignalHandler*>(handler))(parameters);
}

}  // namespace

void VariantUnref::operator()(GVariant* value) const {
    if (value) g_variant_unref(value);
}

struct DbusConnection::Private {
    GDBusConnection* connection = nullptr;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    std::thread thread;
    std::thread::id threadId;
    // Guarded by running on the connection's thread: the handlers of the live subscriptions.
    std::map<unsigned, std::unique_ptr<SignalHandler>> handlers;
    // Work for the connection's thread. Handed over under a lock of the program's own, so that
    // the hand-over is plain to see (GLib's own locking is not, to the thread checker).
    std::mutex tasksMutex;
    std::vector<std::function<void()>> tasks;

    // Runs `work` on the connection's thread and waits for it.
    void runOnThread(const std::function<void()>& work) {
        // Already on the connection's thread, as in a signal handler: queueing the work and
        // waiting for it here would block the one thread that could run it.
        if (std::this_thread::get_id() == threadId) {
            work();
            return;
        }
        std::promise<void> done;
        {
            std::lock_guard lock(tasksMutex);
            // Capturing by reference is sound because this call does not return before the task
            // has set the promise.
            tasks.emplace_back([&] {
                work();
                done.set_value();
            });
        }
        g_main_context_invoke(context, runTasks, this);
        done.get_future().wait();
    }

    static gboolean runTasks(gpointer data) {
        auto& self = *static_cast<Private*>(data);
        std::vector<std::function<void()>> due;
        {
            std::lock_guard lock(self.tasksMutex);
            // Takes the whole list, so one run may serve several callers and a later run may find
            // it empty. The tasks then run without the lock, and other threads can queue more
            // meanwhile.
            due.swap(self.tasks);
        }
        for (const auto& task : due)
            task();
        return G_SOURCE_REMOVE;
    }
};

DbusConnection::Opened DbusConnection::open(const std::string& address) {
    GError* error = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!connection) return errorFrom(error);
    auto state = std::make_unique<Private>();
    state->connection = connection;
    state->context = g_main_context_new();
    state->loop = g_main_loop_new(state->context, FALSE);
    std::promise<std::thread::id> started;
    state->thread = std::thread([context = state->context, loop = state->loop, &started] {
        // This also makes the thread the context's owner, and it happens before the id is
        // reported. A g_main_context_invoke() from another thread therefore queues its work here
        // instead of running it on the caller.
        g_main_context_push_thread_default(context);
        started.set_value(std::this_thread::get_id());
        g_main_loop_run(loop);
        g_main_context_pop_thread_default(context);
    });
    // Waiting here keeps `started` alive while the thread uses it, and sets the id before anyone
    // can call runOnThread().
    state->threadId = started.get_future().get();
    return std::shared_ptr<DbusConnection>(new DbusConnection(std::move(state)));
}

namespace {

DbusConnection::Opened openBus(GBusType type) {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(type, nullptr, &error);
    if (!address) return errorFrom(error);
    auto opened = DbusConnection::open(address);
    g_free(address);
    return opened;
}

}  // namespace

DbusConnection::Opened DbusConnection::session() {
    return openBus(G_BUS_TYPE_SESSION);
}

DbusConnection::Opened DbusConnection::system() {
    return openBus(G_BUS_TYPE_SYSTEM);
}

std::shared_ptr<DbusConnection> DbusConnection::orLogged(Opened opened,
                                                         const std::string& withoutIt) {
    if (auto* connection = std::get_if<std::shared_ptr<DbusConnection>>(&opened)) {
        return std::move(*connection);
    }
    log(withoutIt + ": " + std::get<Error>(opened).localizedDescription);
    return nullptr;
}

DbusConnection::DbusConnection(std::unique_ptr<Private> state) : state_(std::move(state)) {}

// The order matters: subscriptions end before their handlers are freed, and the thread is joined
// before the connection, loop and context it uses are released. The last owner must let go on
// another thread, since a thread cannot join itself.
DbusConnection::~DbusConnection() {
    state_->runOnThread([this] {
        for (const auto& [id, handler] : state_->handlers) {
            g_dbus_connection_signal_unsubscribe(state_->connection, id);
        }
        state_->handlers.clear();
    });
    // The wait in runOnThread() has shown that the loop is running. A quit sent before its start
    // would be lost and the join would never end.
    g_main_loop_quit(state_->loop);
    state_->thread.join();
    g_dbus_connection_close_sync(state_->connection, nullptr, nullptr);
    g_object_unref(state_->connection);
    g_main_loop_unref(state_->loop);
    g_main_context_unref(state_->context);
}

DbusConnection::Reply DbusConnection::call(Call call) {
    GError* error = nullptr;
    // A reply whose type differs from replyType comes back as an error, so callers that name a
    // type can unpack the tuple without checking it again.
    GVariant* reply =
        g_dbus_connection_call_sync(state_->connection, orNull(call.destination), call.path.c_str(),
                                    call.interface.c_str(), call.method.c_str(), call.parameters,
                                    call.replyType ? G_VARIANT_TYPE(call.replyType) : nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, call.timeoutMs, nullptr, &error);
    if (!reply) return errorFrom(error);
    return Variant(reply);
}

bool DbusConnection::hasService(const std::string& name) {
    // The bus itself answers at once; one that does not counts as offering nothing.
    constexpr int kBusTimeoutMs = 2'000;
    // The time limit holds for each question, so two unanswered ones can take about 4 s together.
    const auto ask = [&](const char* method, const char* replyType, GVariant* parameters) {
        return call({"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                     method, parameters, replyType, kBusTimeoutMs});
    };
    const Reply owned = ask("NameHasOwner", "(b)", g_variant_new("(s)", name.c_str()));
    if (const auto* reply = std::get_if<Variant>(&owned)) {
        gboolean hasOwner = FALSE;
        g_variant_get(reply->get(), "(b)", &hasOwner);
        if (hasOwner) return true;
    }
    // Reached when the name has no owner and also when the first question failed. A service that
    // is not running still counts if the bus can start it.
    const Reply activatable = ask("ListActivatableNames", "(as)", nullptr);
    const auto* names = std::get_if<Variant>(&activatable);
    if (!names) return false;
    GVariantIter* iter = nullptr;
    g_variant_get(names->get(), "(as)", &iter);
    bool found = false;
    const gchar* each = nullptr;
    // "&s" lends the text from the reply, so `each` is not freed; only the iterator is.
    while (!found && g_variant_iter_next(iter, "&s", &each))
        found = name == each;
    g_variant_iter_free(iter);
    return found;
}

unsigned DbusConnection::subscribe(const std::string& sender, const std::string& interface,
                                   const std::string& member, const std::string& path,
                                   SignalHandler handler) {
    unsigned id = 0;
    // GDBus delivers signals to the context that is the thread's default at subscription, so
    // subscribing on the caller's thread would send them elsewhere. It also means that no signal
    // can be handled before the handler is in the map.
    state_->runOnThread([&] {
        auto owned = std::make_unique<SignalHandler>(std::move(handler));
        id = g_dbus_connection_signal_subscribe(
            state_->connection, orNull(sender), orNull(interface), orNull(member), orNull(path),
            nullptr, G_DBUS_SIGNAL_FLAGS_NONE, deliverSignal, owned.get(), nullptr);
        // Moving the unique_ptr leaves the handler at the same address, so the pointer given to
        // GDBus stays valid.
        state_->handlers.emplace(id, std::move(owned));
    });
    return id;
}

void DbusConnection::unsubscribe(unsigned id) {
    // On the connection's thread, so no delivery is under way; GDBus drops those still queued.
    state_->runOnThread([&] {
        // An unknown id, or one removed before, is ignored.
        if (state_->handlers.count(id) == 0) return;
        g_dbus_connection_signal_unsubscribe(state_->connection, id);
        state_->handlers.erase(id);
    });
}

std::string DbusConnection::uniqueName() const {
    const gchar* name = g_dbus_connection_get_unique_name(state_->connection);
    // Without a unique name the answer is an empty text.
    return name ? name : "";
}

}  // namespace platform
