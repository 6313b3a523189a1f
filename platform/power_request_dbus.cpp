/*
 * Keeps the screen or the system awake by holding inhibitions at two desktop services on the D-Bus
 * session bus. SetThreadExecutionState records the flags and turns them into a wish for each
 * service; an Inhibition then compares its wish with the cookie it holds and sends the request or
 * release that is due. Requests are asynchronous, so a wish can change while an answer is still on
 * its way, and the reply handler settles the difference. The recorded state is one for the whole
 * process, not one per thread.
 */
#include "platform/power_request.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <optional>

namespace {

struct InhibitService {
    const char* name;
    const char* path;
    const char* interface;
    const char* reason;
};

constexpr InhibitService kScreenSaver{"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                      "org.freedesktop.ScreenSaver", "Showing video"};
// The bus name lacks the ".Inhibit" that the interface ends in; HasPowerManagement looks for the
// bus name.
constexpr InhibitService kPowerManagement{"org.freedesktop.PowerManagement",
                                          "/org/freedesktop/PowerManagement/Inhibit",
                                          "org.freedesktop.PowerManagement.Inhibit", "Converting or playing video"};

QDBusMessage Call(const InhibitService& service, const char* method) {
    return QDBusMessage::createMethodCall(QString::fromLatin1(service.name), QString::fromLatin1(service.path),
                                          QString::fromLatin1(service.interface), QString::fromLatin1(method));
}

// One inhibition of one service: asked for when wanted, released when no longer wanted, also when
// the answer to the request comes after the want ended.
class Inhibition {
public:
    explicit Inhibition(const InhibitService& service) : service_(service) {}

    // Can be called repeatedly with the same value: a held cookie or a pending request stops a
    // second Ask. Want(true) then Want(false) before the answer sends nothing more at first; the
    // reply handler sees wanted_ false and releases the new cookie at once.
    void Want(bool on) {
        wanted_ = on;
        if (on && !cookie_ && !asking_) Ask();
        if (!on && cookie_) Release();
    }

private:
    void Ask() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // asking_ is still false here, so a later Want(true) tries again.
        if (!bus.isConnected()) return;
        QDBusMessage inhibit = Call(service_, "Inhibit");
        inhibit << QCoreApplication::applicationName() << QString::fromLatin1(service_.reason);
        asking_ = true;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(inhibit));
        // The handler captures this, so the Inhibition must outlive every pending call.
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [this](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            asking_ = false;
            QDBusPendingReply<uint> reply = *done;
            // With no cookie and asking_ cleared, the next Want(true) asks again.
            if (reply.isError()) return;
            cookie_ = reply.value();
            if (!wanted_) Release();
        });
    }

    // Needs a cookie, as it dereferences cookie_; both callers make sure of that. The cookie is
    // forgotten without waiting for an answer, and even when the bus is gone.
    void Release() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QDBusMessage release = Call(service_, "UnInhibit");
        release << *cookie_;
        cookie_.reset();
        if (bus.isConnected()) bus.asyncCall(release);
    }

    const InhibitService& service_;
    bool wanted_ = false;
    bool asking_ = false;
    // Empty while no inhibition is held; an optional, so that 0 can be a cookie like any other
    // number.
    std::optional<uint> cookie_;
};

struct PowerRequests {
    EXECUTION_STATE state = ES_CONTINUOUS;
    // Kept for the process's life: the answers of the bus may come at any time.
    Inhibition* screenSaver = new Inhibition(kScreenSaver);
    Inhibition* powerManagement = new Inhibition(kPowerManagement);
};

PowerRequests& Requests() {
    static PowerRequests* requests = new PowerRequests;
    return *requests;
}

// Asks the bus anew on each call and waits for the answer. A failed query counts as not
// registered.
bool HasPowerManagement() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(QString::fromLatin1(kPowerManagement.name)).value();
}

}  // namespace

// Returns the state recorded before the call. Flags without ES_CONTINUOUS change nothing;
// ES_CONTINUOUS alone ends both wishes.
EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE flags) {
    PowerRequests& requests = Requests();
    const EXECUTION_STATE previous = requests.state;
    if (!(flags & ES_CONTINUOUS)) return previous;
    requests.state = flags;
    if (!QCoreApplication::instance()) return previous;
    const bool display = flags & ES_DISPLAY_REQUIRED;
    const bool system = flags & ES_SYSTEM_REQUIRED;
    const bool powerManagement = system && HasPowerManagement();
    requests.powerManagement->Want(powerManagement);
    // The screen saver service stands in when power management is absent. With the system flag
    // alone, only power management is asked if it is there, otherwise only the screen saver;
    // display and system together ask both if it is there.
    requests.screenSaver->Want(display || (system && !powerManagement));
    return previous;
}
