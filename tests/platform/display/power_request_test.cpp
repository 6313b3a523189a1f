// Runs on a private session bus (dbus-run-session) where the test plays the desktop's inhibit
// services on a connection of its own; the system bus is that bus too, so logind is played there.

#include "platform/display/power_request.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QElapsedTimer>

#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Set before anything reaches a bus, so that the program's system bus is the test's bus.
const bool kSystemBusIsTheSessionBus = [] {
    if (const char* session = getenv("DBUS_SESSION_BUS_ADDRESS"))
        setenv("DBUS_SYSTEM_BUS_ADDRESS", session, 1);
    return true;
}();

enum class Protocol { Cookie, Portal, Logind };

// One inhibit service: answers Inhibit with a new cookie, request handle or file descriptor and
// records the calls.
class FakeInhibitService final : public QDBusVirtualObject {
public:
    FakeInhibitService(const char* service, const char* path, const char* connection,
                       Protocol protocol = Protocol::Cookie)
        : protocol_(protocol), bus_(QDBusConnection::connectToBus(
                                   QDBusConnection::SessionBus, QString::fromLatin1(connection))) {
        registered_ = bus_.registerService(QString::fromLatin1(service)) &&
                      bus_.registerVirtualObject(QString::fromLatin1(path), this,
                                                 QDBusConnection::SubPath);
    }
    ~FakeInhibitService() override {
        for (int fd : descriptors) close(fd);
        QDBusConnection::disconnectFromBus(bus_.name());
    }

    bool registered() const { return registered_; }
    // "Inhibit 1", "UnInhibit 1", ... in the order the calls came: the cookie or handle number, the
    // portal's flags, logind's arguments.
    std::vector<std::string> calls;
    std::vector<uint> held;
    // Logind: the reading ends of the descriptors handed out; one hangs up once released.
    std::vector<int> descriptors;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QList<QVariant> args = message.arguments();
        if (message.member() == QLatin1String("Inhibit")) {
            const uint number = ++last_;
            switch (protocol_) {
            case Protocol::Cookie:
                held.push_back(number);
                calls.push_back("Inhibit " + std::to_string(number));
                connection.send(message.createReply(QVariant::fromValue(number)));
                return true;
            case Protocol::Portal: {
                if (args.size() != 3) return false;
                held.push_back(number);
                calls.push_back("Inhibit " + std::to_string(args[1].toUInt()));
                const QString handle =
                    QStringLiteral("/org/freedesktop/portal/desktop/request/t%1").arg(number);
                connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(handle))));
                return true;
            }
            case Protocol::Logind: {
                if (args.size() != 4) return false;
                calls.push_back("Inhibit " + args[0].toString().toStdString() + " " +
                                args[3].toString().toStdString());
                int ends[2];
                if (pipe(ends) != 0) return false;
                descriptors.push_back(ends[0]);
                connection.send(
                    message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]))));
                close(ends[1]);
                return true;
            }
            }
        }
        if (message.member() == QLatin1String("UnInhibit") && !args.isEmpty()) {
            const uint cookie = args.first().toUInt();
            std::erase(held, cookie);
            calls.push_back("UnInhibit " + std::to_string(cookie));
            connection.send(message.createReply());
            return true;
        }
        if (message.member() == QLatin1String("Close") &&
            message.interface() == QLatin1String("org.freedesktop.portal.Request")) {
            const uint number = message.path().section(QLatin1Char('t'), -1).toUInt();
            std::erase(held, number);
            calls.push_back("Close " + std::to_string(number));
            connection.send(message.createReply());
            return true;
        }
        return false;
    }

private:
    Protocol protocol_;
    QDBusConnection bus_;
    bool registered_ = false;
    uint last_ = 0;
};

// The bus answers asynchronously: wait for the calls the test expects (a hang guard only).
bool ProcessUntil(const std::function<bool()>& done) {
    QElapsedTimer guard;
    guard.start();
    while (!done()) {
        if (guard.elapsed() > 60000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

bool Registered(const char* service) {
    return QDBusConnection::sessionBus()
        .interface()
        ->isServiceRegistered(QString::fromLatin1(service))
        .value();
}

// Whether every holder of the descriptor has closed it.
bool HungUp(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
}

}  // namespace

TEST(PowerRequest, InhibitsWhileRequestedAndReleasesWhenTheRequestEnds) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
    auto screenSaver = std::make_unique<FakeInhibitService>(
        "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "fake-screensaver");
    ASSERT_TRUE(screenSaver->registered());

    // Without a power-management service a system request holds the screen saver's inhibition.
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED), ES_CONTINUOUS);
    ASSERT_TRUE(ProcessUntil([&] { return screenSaver->held.size() == 1; }));
    // Asking again, and for the display too, keeps the one inhibition.
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED),
              ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
    // Without ES_CONTINUOUS nothing changes.
    EXPECT_EQ(SetThreadExecutionState(ES_SYSTEM_REQUIRED),
              ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED);
    SetThreadExecutionState(ES_CONTINUOUS);
    ASSERT_TRUE(ProcessUntil([&] { return screenSaver->held.empty(); }));
    EXPECT_EQ(screenSaver->calls, (std::vector<std::string>{"Inhibit 1", "UnInhibit 1"}));

    // A request that ends before the bus answered is released when the answer comes.
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED);
    SetThreadExecutionState(ES_CONTINUOUS);
    ASSERT_TRUE(ProcessUntil([&] { return screenSaver->calls.size() == 4; }));
    EXPECT_TRUE(screenSaver->held.empty());

    // With power management the system request goes there, the display one to the screen saver.
    auto power = std::make_unique<FakeInhibitService>("org.freedesktop.PowerManagement",
                                                      "/org/freedesktop/PowerManagement/Inhibit",
                                                      "fake-power");
    ASSERT_TRUE(power->registered());
    screenSaver->calls.clear();
    SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
    ASSERT_TRUE(ProcessUntil([&] { return power->held.size() == 1; }));
    SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED);
    ASSERT_TRUE(ProcessUntil([&] { return screenSaver->held.size() == 1; }));
    SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
    ASSERT_TRUE(ProcessUntil([&] { return screenSaver->held.empty(); }));
    EXPECT_EQ(power->held.size(), 1u);
    SetThreadExecutionState(ES_CONTINUOUS);
    ASSERT_TRUE(ProcessUntil([&] { return power->held.empty(); }));
    EXPECT_EQ(power->calls, (std::vector<std::string>{"Inhibit 1", "UnInhibit 1"}));
}

TEST(PowerRequest, DesktopsWithoutTheOlderServicesAreServedByThePortalThenByLogind) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
    // The services of another test go with their connections.
    ASSERT_TRUE(ProcessUntil([] {
        return !Registered("org.freedesktop.ScreenSaver") &&
               !Registered("org.freedesktop.PowerManagement");
    }));
    auto portal = std::make_unique<FakeInhibitService>("org.freedesktop.portal.Desktop",
                                                       "/org/freedesktop/portal/desktop",
                                                       "fake-portal", Protocol::Portal);
    ASSERT_TRUE(portal->registered());

    // The system request holds off suspending; with the display too the session's idling, which
    // takes a new inhibition in place of the first.
    SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
    ASSERT_TRUE(ProcessUntil([&] { return portal->held.size() == 1; }));
    SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED);
    ASSERT_TRUE(ProcessUntil([&] { return portal->calls.size() == 3; }));
    SetThreadExecutionState(ES_CONTINUOUS);
    ASSERT_TRUE(ProcessUntil([&] { return portal->held.empty() && portal->calls.size() == 4; }));
    EXPECT_EQ(portal->calls,
              (std::vector<std::string>{"Inhibit 4", "Close 1", "Inhibit 12", "Close 2"}));
    portal.reset();
    ASSERT_TRUE(ProcessUntil([] { return !Registered("org.freedesktop.portal.Desktop"); }));

    // Without a portal, logind's idle inhibitor, held as long as its descriptor stays open.
    auto logind = std::make_unique<FakeInhibitService>(
        "org.freedesktop.login1", "/org/freedesktop/login1", "fake-logind", Protocol::Logind);
    ASSERT_TRUE(logind->registered());
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED);
    ASSERT_TRUE(ProcessUntil([&] { return logind->calls.size() == 1; }));
    EXPECT_EQ(logind->calls, (std::vector<std::string>{"Inhibit idle block"}));
    // A system request as well keeps the one inhibition.
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
    SetThreadExecutionState(ES_CONTINUOUS);
    ASSERT_TRUE(ProcessUntil([&] { return HungUp(logind->descriptors.front()); }));
    EXPECT_EQ(logind->calls.size(), 1u);
}
