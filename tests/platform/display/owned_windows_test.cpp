// Input that reaches windows the way the desktop delivers it: a modal dialog over a disabled owner,
// loops nested inside a modal one, and Qt's own windows over ours.

#include "platform/display/qt_view.h"
#include "platform/display/win_window_display.h"
#include "platform/win_sync.h"
#include "tests/platform/display/test_dialog.h"
#include "tests/support/real_input.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>

namespace {

constexpr int kGo = 100;

QWidget* Widget(HWND dialog, int id) { return qtview::WidgetOf(GetDlgItem(dialog, id)); }

// A loop of the kind a wait that keeps the messages flowing runs inside a modal dialog: it does
// not know the dialog. Ends when done holds (or, as a guard, after a minute).
void NestedLoop(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    MSG msg;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, 0);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

class OwnedWindowsTest : public ::testing::Test {
protected:
    OwnedWindowsTest() {
        owner = ownerDialog.CreateModeless();
        ShowWindow(owner, SW_SHOW);
    }
    ~OwnedWindowsTest() override { DestroyWindow(owner); }

    // Runs the dialog modal over the owner: once it shows, `shown` runs inside its loop and the
    // dialog then ends with 7. Cancel is counted in `cancels`, not ended on.
    int RunModal(TestDialog& modal, const std::function<void(HWND)>& shown) {
        modal.endOnOkCancel = false;
        modal.react = [this, shown](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
            if (msg == WM_INITDIALOG) {
                PostMessageW(hwnd, WM_APP, 0, 0);
                return false;
            }
            if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
                ++cancels;
                return true;
            }
            if (msg != WM_APP) return false;
            shown(hwnd);
            EndDialog(hwnd, 7);
            return true;
        };
        return modal.RunModal(owner);
    }

    TestDialog ownerDialog{{Item(WC_BUTTON, L"Owner's", kGo, WS_TABSTOP, 5, 5, 50, 14)}};
    HWND owner = nullptr;
    int cancels = 0;
};

TEST_F(OwnedWindowsTest, AModalDialogTakesClicksAndKeysWhileItsOwnerIsDisabled) {
    TestDialog modal({Item(WC_BUTTON, L"Go", kGo, WS_TABSTOP, 5, 5, 50, 14),
                      Item(WC_BUTTON, L"Cancel", IDCANCEL, WS_TABSTOP, 60, 5, 50, 14)});
    bool ownerDisabled = false, ownerLooksEnabled = false, modalEnabled = false;
    const int ended = RunModal(modal, [&](HWND hwnd) {
        ownerDisabled = !IsWindowEnabled(owner);
        // The owner keeps its look; its disabled state does not reach the dialog it owns.
        ownerLooksEnabled = qtview::WidgetOf(owner)->isEnabled() && Widget(owner, kGo)->isEnabled();
        modalEnabled = qtview::WidgetOf(hwnd)->isEnabled() && Widget(hwnd, kGo)->isEnabled();

        // A click on the disabled owner's button is refused; those on the dialog's buttons work.
        test::Click(Widget(owner, kGo));
        test::Click(Widget(hwnd, kGo));
        test::Click(Widget(hwnd, IDCANCEL));
        // Escape, handled by a loop nested in the modal one, reaches the dialog as it does in the
        // dialog's own loop.
        test::PressKey(qtview::WidgetOf(hwnd), Qt::Key_Escape);
        NestedLoop([&] { return cancels == 2; });
    });
    EXPECT_EQ(ended, 7);

    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(ownerLooksEnabled);
    EXPECT_TRUE(modalEnabled);
    EXPECT_EQ(cancels, 2);
    EXPECT_EQ(std::count(modal.commands.begin(), modal.commands.end(), std::make_pair(kGo, 0)), 1);
    EXPECT_TRUE(ownerDialog.commands.empty());
    // The owner takes clicks again once the dialog is gone.
    EXPECT_TRUE(IsWindowEnabled(owner));
    test::Click(Widget(owner, kGo));
    EXPECT_EQ(ownerDialog.commands, (std::vector<std::pair<int, int>>{{kGo, 0}}));
}

TEST_F(OwnedWindowsTest, ADisabledOwnerThatTheDesktopActivatesHandsTheKeysToItsDialog) {
    TestDialog modal({Item(WC_BUTTON, L"Cancel", IDCANCEL, WS_TABSTOP, 5, 5, 50, 14)});
    bool ownerWasActive = false;
    const int ended = RunModal(modal, [&](HWND hwnd) {
        QWindow* ownerWindow = qtview::WidgetOf(owner)->windowHandle();
        QWindow* modalWindow = qtview::WidgetOf(hwnd)->windowHandle();
        // The connection lasts as long as the dialog, past this call: it holds nothing of it.
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qtview::WidgetOf(hwnd),
                         [&ownerWasActive, ownerWindow](QWindow* now) {
                             if (now == ownerWindow) ownerWasActive = true;
                         });
        // The desktop activates the owner (the user picked it from the task list).
        qtview::WidgetOf(owner)->activateWindow();
        NestedLoop([&] { return ownerWasActive && QGuiApplication::focusWindow() == modalWindow; });
        // A key goes where the desktop sends it: to the active window.
        if (QWindow* active = QGuiApplication::focusWindow())
            QTest::keyClick(active, Qt::Key_Escape);
        NestedLoop([&] { return cancels == 1; });
    });
    EXPECT_EQ(ended, 7);
    EXPECT_TRUE(ownerWasActive);
    EXPECT_EQ(cancels, 1);
}

TEST_F(OwnedWindowsTest, QtsOwnWindowsOverOursKeepTheirKeys) {
    // A window of Qt's own (as a file chooser is) whose parent is one of our windows.
    QDialog chooser(qtview::WidgetOf(owner));
    auto* path = new QLineEdit(&chooser);
    auto* layout = new QVBoxLayout(&chooser);
    layout->addWidget(path);
    chooser.show();
    path->setFocus();

    test::TypeText(path, "/tmp/a");
    EXPECT_EQ(path->text(), QStringLiteral("/tmp/a"));
    test::PressKey(path, Qt::Key_Escape);
    EXPECT_FALSE(chooser.isVisible());
    // Nothing of it was queued for our window.
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_KEYUP, PM_NOREMOVE));
}

TEST_F(OwnedWindowsTest, AnExceptionInAProcedureFailsItsMessageAndNeverReachesQt) {
    static const WNDPROC throwing = [](HWND hwnd, UINT msg, WPARAM wParam,
                                       LPARAM lParam) -> LRESULT {
        if (msg == WM_COMMAND || msg == WM_APP) throw std::runtime_error("no such track");
        return DefDlgProcW(hwnd, msg, wParam, lParam);
    };
    const LONG_PTR dialogProc = SetWindowLongPtrW(owner, GWLP_WNDPROC,
                                                  reinterpret_cast<LONG_PTR>(throwing));

    testing::internal::CaptureStderr();
    // From Qt: the button's click reaches the owner's procedure inside Qt's event handling.
    test::Click(Widget(owner, kGo));
    // From the core: a sent message answers 0.
    EXPECT_EQ(SendMessageW(owner, WM_APP, 0, 0), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("message 0x0111: no such track"), std::string::npos) << log;
    EXPECT_NE(log.find("message 0x8000: no such track"), std::string::npos) << log;
    // The window goes on working.
    EXPECT_TRUE(SetWindowTextW(owner, L"Still here"));
    wchar_t text[32] = {};
    GetWindowTextW(owner, text, 32);
    EXPECT_STREQ(text, L"Still here");
    SetWindowLongPtrW(owner, GWLP_WNDPROC, dialogProc);
}

TEST_F(OwnedWindowsTest, AnOwnedWindowIsADialogOfItsOwnerUnlessItIsAnApplicationWindow) {
    TestDialog dialog({}), main({});
    HWND owned = dialog.CreateModeless(owner);
    ShowWindow(owned, SW_SHOW);
    EXPECT_EQ(qtview::WidgetOf(owned)->parentWidget(), qtview::WidgetOf(owner));
    EXPECT_EQ(qtview::WidgetOf(owned)->windowType(), Qt::Dialog);

    // Given WS_EX_APPWINDOW before it shows, as a main window is, it is a window of its own on the
    // desktop, where it was placed.
    ShowWindow(owner, SW_HIDE);
    HWND app = main.CreateModeless(owner);
    SetWindowLongPtrW(app, GWL_EXSTYLE, GetWindowLongPtrW(app, GWL_EXSTYLE) | WS_EX_APPWINDOW);
    SetWindowPos(app, nullptr, 120, 80, 300, 200, SWP_NOZORDER);
    ShowWindow(app, SW_SHOW);
    QWidget* widget = qtview::WidgetOf(app);
    EXPECT_EQ(widget->parentWidget(), nullptr);
    EXPECT_EQ(widget->windowType(), Qt::Window);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(widget->geometry(), QRect(120, 80, 300, 200));
    EXPECT_EQ(GetWindow(app, GW_OWNER), owner);
    DestroyWindow(app);
    DestroyWindow(owned);
}

TEST(WindowTree, EnabledPopupAndRootAncestor) {
    TestDialog ownerDialog({Item(WC_BUTTON, L"Go", kGo, 0, 5, 5, 50, 14)});
    HWND owner = ownerDialog.CreateModeless();
    HWND button = GetDlgItem(owner, kGo);
    EXPECT_EQ(GetAncestor(button, GA_ROOT), owner);
    EXPECT_EQ(GetAncestor(owner, GA_ROOT), owner);
    EXPECT_EQ(GetAncestor(nullptr, GA_ROOT), nullptr);

    // Without a visible, enabled owned window the window itself answers.
    EXPECT_EQ(GetWindow(owner, GW_ENABLEDPOPUP), owner);
    TestDialog first({}), second({});
    HWND a = first.CreateModeless(button);  // owned by the top-level window, whatever was named
    HWND b = second.CreateModeless(owner);
    EXPECT_EQ(GetWindow(owner, GW_ENABLEDPOPUP), owner);
    ShowWindow(a, SW_SHOW);
    ShowWindow(b, SW_SHOW);
    EXPECT_EQ(GetWindow(owner, GW_ENABLEDPOPUP), b);
    EnableWindow(b, FALSE);
    EXPECT_EQ(GetWindow(owner, GW_ENABLEDPOPUP), a);
    DestroyWindow(owner);
}

}  // namespace
