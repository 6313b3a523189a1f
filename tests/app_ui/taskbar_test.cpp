// The taskbar component against a private session bus: the test program runs under
// dbus-run-session, and a second connection listens to the launcher-entry signals it sends.

#include "app_ui/zo_win7_specific.h"

#include "platform/display/taskbar_list.h"
#include "platform/win_window.h"
#include "tests/app_ui/ui_services_fixture.h"
#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariantMap>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

struct Update {
    QString app;
    double progress = -1;
    bool visible = false;
    bool urgent = false;
};

// Listens to the launcher-entry signals on a connection of its own. Qt's D-Bus thread reads the
// receiving object for as long as that connection lives, and it lets the connection go on its own
// time: so the listener and its connection last as long as the process, and each test begins by
// draining what the tests before it sent.
class LauncherListener : public QObject {
    Q_OBJECT

public:
    // The one listener, never freed.
    static LauncherListener& Get() {
        static auto* listener = new LauncherListener;
        return *listener;
    }

    bool connected() const { return connected_; }

    // Forgets every update sent so far: a marker sent on the connection the component uses arrives
    // after everything sent on it before.
    void Drain() {
        const QString marker = QStringLiteral("drain:%1").arg(++drains_);
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/reelsmith/test"), QStringLiteral("com.canonical.Unity.LauncherEntry"),
            QStringLiteral("Update"));
        signal << marker << QVariantMap();
        ASSERT_TRUE(QDBusConnection::sessionBus().send(signal));
        auto markerAt = [&] {
            return std::find_if(updates_.begin(), updates_.end(),
                                [&](const Update& u) { return u.app == marker; });
        };
        ASSERT_TRUE(test::WaitUntil(
            [&] { return markerAt() != updates_.end(); },
            [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100); }));
        updates_.erase(updates_.begin(), markerAt() + 1);
    }

    // Every update received since the drain, after waiting (up to the hang guard) until there are
    // count of them.
    const std::vector<Update>& WaitFor(std::size_t count) {
        test::WaitUntil(
            [&] { return updates_.size() >= count; },
            [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100); });
        return updates_;
    }

private slots:
    void OnUpdate(const QString& app, const QVariantMap& properties) {
        updates_.push_back({app, properties.value(QStringLiteral("progress")).toDouble(),
                            properties.value(QStringLiteral("progress-visible")).toBool(),
                            properties.value(QStringLiteral("urgent")).toBool()});
    }

private:
    LauncherListener()
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                             QStringLiteral("listener"))) {
        connected_ = bus_.connect(
            QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
            QStringLiteral("Update"), this, SLOT(OnUpdate(QString, QVariantMap)));
        // The bus handles a connection's messages in order: once this answers, the match rule
        // above is in place and no update sent from now on is missed.
        bus_.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    }

    QDBusConnection bus_;
    bool connected_ = false;
    int drains_ = 0;
    std::vector<Update> updates_;
};

class TaskbarTest : public UiServicesTest {
protected:
    void SetUp() override {
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "runs under dbus-run-session";
        UiServicesTest::SetUp();
        SetDesktopEntryName(L"reelsmith");
        static const bool registered = [] {
            WNDCLASSEXW wc;
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = L"ZoTaskbarTestWindow";
            return RegisterClassExW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        window_ = CreateWindowExW(0, L"ZoTaskbarTestWindow", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                  100, nullptr, nullptr, nullptr, nullptr);
        listener_ = &LauncherListener::Get();
        ASSERT_TRUE(listener_->connected());
        ASSERT_NO_FATAL_FAILURE(listener_->Drain());
    }
    void TearDown() override {
        if (window_) DestroyWindow(window_);
        UiServicesTest::TearDown();
    }

    HWND window_ = nullptr;
    LauncherListener* listener_ = nullptr;
};

testing::AssertionResult Shows(const Update& update, double progress, bool visible, bool urgent) {
    if (update.app == QStringLiteral("application://reelsmith.desktop") &&
        update.progress == progress && update.visible == visible && update.urgent == urgent)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << update.app.toStdString() << " progress " << update.progress << " visible "
           << update.visible << " urgent " << update.urgent;
}

}  // namespace

TEST_F(TaskbarTest, ProgressAndStatesReachTheLauncherOnceEach) {
    ZoWin7Specific taskbar(&registry);
    taskbar.SetProgressValue(1, 4);  // no window yet: remembered only
    taskbar.SetMainWindow(window_);
    taskbar.SetProgressValue(5, 10);
    taskbar.SetProgressValue(5, 10);  // the same pair again sends nothing
    taskbar.SetProgressValue(6, 10);
    taskbar.SetProgressState(TaskbarProgressError);
    taskbar.SetProgressState(TaskbarProgressError);
    taskbar.SetProgressState(TaskbarProgressPaused);
    taskbar.SetProgressState(TaskbarProgressIndeterminate);
    taskbar.SetProgressState(TaskbarProgressNone);
    const auto& updates = listener_->WaitFor(7);
    ASSERT_EQ(updates.size(), 7u);
    EXPECT_TRUE(
        Shows(updates[0], 0.0, false, false));         // the remembered state, none: no value shown
    EXPECT_TRUE(Shows(updates[1], 0.5, true, false));  // a value makes the bar normal
    EXPECT_TRUE(Shows(updates[2], 0.6, true, false));
    EXPECT_TRUE(Shows(updates[3], 0.6, true, true));  // error asks for attention
    EXPECT_TRUE(Shows(updates[4], 0.6, true, false));
    EXPECT_TRUE(Shows(updates[5], 0.6, false, false));
    EXPECT_TRUE(Shows(updates[6], 0.6, false, false));
}

TEST_F(TaskbarTest, SwitchingTheFeaturesOffClearsTheBarAndOnShowsTheRememberedOne) {
    ZoWin7Specific taskbar(&registry);
    EXPECT_TRUE(taskbar.IsTaskbarFeaturesEnabled());
    taskbar.SetMainWindow(window_);
    taskbar.SetProgressValue(1, 2);
    taskbar.SetTaskbarFeaturesEnabled(false);
    EXPECT_EQ(Settings()->ReadInt(L"Win7Specific\\TaskbarFeaturesEnabled", -1), 0);
    taskbar.SetProgressValue(3, 4);  // remembered while off, not shown
    taskbar.SetTaskbarFeaturesEnabled(true);
    const auto& updates = listener_->WaitFor(5);
    ASSERT_EQ(updates.size(), 5u);
    EXPECT_TRUE(Shows(updates[1], 0.5, true, false));
    EXPECT_TRUE(Shows(updates[2], 0.5, false, false));
    EXPECT_TRUE(Shows(updates[3], 0.5, true, false));  // the remembered state, normal, comes first
    EXPECT_TRUE(Shows(updates[4], 0.75, true, false));
    EXPECT_EQ(Settings()->ReadInt(L"Win7Specific\\TaskbarFeaturesEnabled", -1), 1);
    // A new component starts from the stored choice.
    taskbar.SetTaskbarFeaturesEnabled(false);
    EXPECT_FALSE(ZoWin7Specific(&registry).IsTaskbarFeaturesEnabled());
}

TEST_F(TaskbarTest, TheApplicationIdIsTheMakerAndAKeyWithoutBlanks) {
    ZoWin7Specific taskbar(&registry);
    std::wstring id;
    taskbar.GetAppUserModelId(id, "");
    EXPECT_EQ(id, L"Quorrin.RS");
    taskbar.GetAppUserModelId(id, "Tool X");
    EXPECT_EQ(id, L"Quorrin.ToolX");
}

#include "taskbar_test.moc"
