// Runs on a private session bus (dbus-run-session) where the test plays the desktop's inhibit
// services on a connection of its own.

#include "platform/power_request.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// One inhibit service: answers Inhibit with a new cookie and records both calls.
class FakeInhibitService final : public QDBusVirtualObject {
public:
    FakeInhibitService(const char* service, const char* path, const char* connection)
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QString::fromLatin1(connection))) {
        registered_ = bus_.registerService(QString::fromLatin1(service)) &&
                      bus_.registerVirtualObject(QString::fromLatin1(path), this);
    }
    ~FakeInhibitService() override { QDBusConnection::disconnectFromBus(bus_.name()); }

    bool registered() const { return registered_; }
    // "Inhibit 1", "UnInhibit 1", ... in the order the calls came.
    std::vector<std::string> calls;
    std::vector<uint> held;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() == QLatin1String("Inhibit")) {
            const uint cookie = ++last_;
            held.push_back(cookie);
            calls.push_back("Inhibit " + std::to_string(cookie));
            connection.send(message.createReply(QVariant::fromValue(cookie)));
            return true;
        }
        if (message.member() == QLatin1String("UnInhibit") && !message.arguments().isEmpty()) {
            const uint cookie = message.arguments().first().toUInt();
            std::erase(held, cookie);
            calls.push_back("UnInhibit " + std::to_string(cookie));
            connection.send(message.createReply());
            return true;
        }
        return false;
    }

private:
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

}  // namespace

TEST(PowerRequest, InhibitsWhileRequestedAndReleasesWhenTheRequestEnds) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
    auto screenSaver = std::make_unique<FakeInhibitService>("org.freedesktop.ScreenSaver",
                                                            "/org/freedesktop/ScreenSaver", "fake-screensaver");
    ASSERT_TRUE(screenSaver->registered());

    // Without a power-management service a system request holds the screen saver's inhibition.
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED), ES_CONTINUOUS);
    ASSERT_TRUE(ProcessUntil([&] { return screenSaver->held.size() == 1; }));
    // Asking again, and for the display too, keeps the one inhibition.
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED),
              ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
    // Without ES_CONTINUOUS nothing changes.
    EXPECT_EQ(SetThreadExecutionState(ES_SYSTEM_REQUIRED), ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED);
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
                                                      "/org/freedesktop/PowerManagement/Inhibit", "fake-power");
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
