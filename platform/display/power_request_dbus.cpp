#include "platform/display/power_request.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QVariantMap>

namespace {

// How an inhibition is asked for and ended.
enum class Protocol {
    Cookie,  // Inhibit (application, reason) -> cookie; UnInhibit (cookie)
    Portal,  // Inhibit (window, flags, options) -> request handle; Close on the handle
    Logind,  // Inhibit (what, who, why, mode) -> file descriptor, held until closed
};

struct InhibitService {
    const char* name;
    const char* path;
    const char* interface;
    Protocol protocol;
    bool systemBus;
    const char* reason;
};

constexpr InhibitService kScreenSaver{"org.freedesktop.ScreenSaver",
                                      "/org/freedesktop/ScreenSaver",
                                      "org.freedesktop.ScreenSaver",
                                      Protocol::Cookie,
                                      false,
                                      "Showing video"};
constexpr InhibitService kPowerManagement{"org.freedesktop.PowerManagement",
                                          "/org/freedesktop/PowerManagement/Inhibit",
                                          "org.freedesktop.PowerManagement.Inhibit",
                                          Protocol::Cookie,
                                          false,
                                          "Converting or playing video"};
constexpr InhibitService kPortal{"org.freedesktop.portal.Desktop",
                                 "/org/freedesktop/portal/desktop",
                                 "org.freedesktop.portal.Inhibit",
                                 Protocol::Portal,
                                 false,
                                 "Converting or playing video"};
constexpr InhibitService kLogind{"org.freedesktop.login1",
                                 "/org/freedesktop/login1",
                                 "org.freedesktop.login1.Manager",
                                 Protocol::Logind,
                                 true,
                                 "Converting or playing video"};

// What the portal is asked to hold off.
constexpr uint kPortalSuspend = 4;
constexpr uint kPortalIdle = 8;

QDBusConnection BusOf(const InhibitService& service) {
    return service.systemBus ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
}

// Running, or started by the bus on the first call.
bool Available(const InhibitService& service) {
    QDBusConnection bus = BusOf(service);
    if (!bus.isConnected() || !bus.interface()) return false;
    const QString name = QString::fromLatin1(service.name);
    if (bus.interface()->isServiceRegistered(name).value()) return true;
    return bus.interface()->activatableServiceNames().value().contains(name);
}

// One inhibition of one service, of a kind (0: none; the portal's flags, 1 for the others): asked
// for when wanted, asked anew when the kind changes, released when no longer wanted, also when the
// answer comes after the want ended.
class Inhibition {
public:
    explicit Inhibition(const InhibitService& service) : service_(service) {}

    void Want(uint kind) {
        wanted_ = kind;
        Sync();
    }

private:
    void Sync() {
        if (asking_ || held_ == wanted_) return;
        if (held_) Release();
        if (wanted_) Ask(wanted_);
    }

    QDBusMessage Call(const char* method) const {
        return QDBusMessage::createMethodCall(
            QString::fromLatin1(service_.name), QString::fromLatin1(service_.path),
            QString::fromLatin1(service_.interface), QString::fromLatin1(method));
    }

    void Ask(uint kind) {
        QDBusConnection bus = BusOf(service_);
        if (!bus.isConnected()) return;
        QDBusMessage inhibit = Call("Inhibit");
        const QString reason = QString::fromLatin1(service_.reason);
        switch (service_.protocol) {
        case Protocol::Cookie: inhibit << QCoreApplication::applicationName() << reason; break;
        case Protocol::Portal:
            inhibit << QString() << kind << QVariantMap{{QStringLiteral("reason"), reason}};
            break;
        case Protocol::Logind:
            // Idle: the system neither sleeps nor shuts down for want of activity.
            inhibit << QStringLiteral("idle") << QCoreApplication::applicationName() << reason
                    << QStringLiteral("block");
            break;
        }
        asking_ = true;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(inhibit));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                         [this, kind](QDBusPendingCallWatcher* done) {
                             done->deleteLater();
                             asking_ = false;
                             if (!Keep(*done))
                                 return;  // refused: asked again at the next change of the request
                             held_ = kind;
                             Sync();
                         });
    }

    // Takes what the answer holds; false for an error.
    bool Keep(const QDBusPendingCall& answer) {
        switch (service_.protocol) {
        case Protocol::Cookie: {
            QDBusPendingReply<uint> reply = answer;
            if (reply.isError()) return false;
            cookie_ = reply.value();
            return true;
        }
        case Protocol::Portal: {
            QDBusPendingReply<QDBusObjectPath> reply = answer;
            if (reply.isError()) return false;
            handle_ = reply.value().path();
            return true;
        }
        case Protocol::Logind: {
            QDBusPendingReply<QDBusUnixFileDescriptor> reply = answer;
            if (reply.isError() || !reply.value().isValid()) return false;
            descriptor_ = reply.value();
            return true;
        }
        }
        return false;
    }

    void Release() {
        held_ = 0;
        QDBusConnection bus = BusOf(service_);
        switch (service_.protocol) {
        case Protocol::Cookie: {
            QDBusMessage release = Call("UnInhibit");
            release << cookie_;
            if (bus.isConnected()) bus.asyncCall(release);
            break;
        }
        case Protocol::Portal: {
            QDBusMessage close = QDBusMessage::createMethodCall(
                QString::fromLatin1(service_.name), handle_,
                QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Close"));
            if (bus.isConnected()) bus.asyncCall(close);
            handle_.clear();
            break;
        }
        case Protocol::Logind:
            descriptor_ = QDBusUnixFileDescriptor();  // closing the last copy ends it
            break;
        }
    }

    const InhibitService& service_;
    uint wanted_ = 0;
    uint held_ = 0;
    bool asking_ = false;
    uint cookie_ = 0;
    QString handle_;
    QDBusUnixFileDescriptor descriptor_;
};

struct PowerRequests {
    EXECUTION_STATE state = ES_CONTINUOUS;
    // Kept for the process's life: the answers of the bus may come at any time.
    Inhibition* screenSaver = new Inhibition(kScreenSaver);
    Inhibition* powerManagement = new Inhibition(kPowerManagement);
    Inhibition* portal = new Inhibition(kPortal);
    Inhibition* logind = new Inhibition(kLogind);
};

PowerRequests& Requests() {
    static PowerRequests* requests = new PowerRequests;
    return *requests;
}

}  // namespace

EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE flags) {
    PowerRequests& requests = Requests();
    const EXECUTION_STATE previous = requests.state;
    if (!(flags & ES_CONTINUOUS)) return previous;
    requests.state = flags;
    if (!QCoreApplication::instance()) return previous;
    const bool display = flags & ES_DISPLAY_REQUIRED;
    const bool system = flags & ES_SYSTEM_REQUIRED;
    // Each request goes to the first service that the desktop offers for it; the portal and logind
    // serve desktops without the two older services.
    uint screenSaver = 0, powerManagement = 0, portal = 0, logind = 0;
    if (display || system) {
        const bool hasScreenSaver = Available(kScreenSaver);
        const bool hasPowerManagement = system && Available(kPowerManagement);
        const bool needFallback = (display && !hasScreenSaver) ||
                                  (system && !hasPowerManagement && !hasScreenSaver);
        const bool hasPortal = needFallback && Available(kPortal);
        const bool hasLogind = needFallback && !hasPortal && Available(kLogind);
        if (system) {
            if (hasPowerManagement) powerManagement = 1;
            else if (hasScreenSaver) screenSaver = 1;
            else if (hasPortal) portal |= kPortalSuspend;
            else if (hasLogind) logind = 1;
        }
        if (display) {
            if (hasScreenSaver) screenSaver = 1;
            else if (hasPortal) portal |= kPortalIdle;
            else if (hasLogind) logind = 1;
        }
    }
    requests.powerManagement->Want(powerManagement);
    requests.screenSaver->Want(screenSaver);
    requests.portal->Want(portal);
    requests.logind->Want(logind);
    return previous;
}
