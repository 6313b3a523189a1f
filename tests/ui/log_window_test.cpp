/*
 * Runs the log window against a test queue whose log signal supplies the lines. A line goes from
 * that signal into the line store of EncodingLogLines and, once a window exists, into its edit
 * control; the tests compare the two. They also cover the window's commands, its coming to the
 * front and its resizing. Messages have to be pumped after a line is logged before the window is
 * read.
 */
#include "ui/c_log_dlg.h"

#include "app/zo_program_mgr.h"
#include "platform/current_app_module.h"
#include "platform/display/qt_view.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_dialog.h"
#include "platform/display/win_shell_ui.h"
#include "platform/display/win_window_display.h"
#include "platform/resource_module.h"
#include "platform/win_window.h"
#include "playlist/i_zo_encoding_mgr.h"
#include "resources/program_resources.h"
#include "tests/platform/display/test_dialog.h"
#include "tests/playlist/manager_environment.h"
#include "tests/playlist/signalling_queue.h"
#include "ui/encoding_log_lines.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

class LogWindowTest : public ::testing::Test {
protected:
    // The order matters: resources and module come before any window, the queue and the language
    // are registered before the objects that are given the registry, and the lines exist before
    // the dialog that takes a reference to them.
    LogWindowTest() {
        SetProgramResources(GetProgramResourceTable());
        SetAppModule(&module);
        registry.RegisterInstance("ZoEncodingMgr", AsRegistered<IZoEncodingMgr>(queue), "");
        registry.RegisterInstance("ZoMultiLanguage", AsRegistered<IZoMultiLanguage>(language), "");
        lines = std::make_unique<EncodingLogLines>(&registry);
        dialog = std::make_unique<CLogDlg>(&registry, *lines);
    }
    ~LogWindowTest() override {
        // Takes things down in reverse: the window before its dialog object, the dialog before the
        // lines it refers to. A test that never showed the dialog has no window to destroy.
        if (dialog->m_hWnd) dialog->DestroyWindow();
        dialog.reset();
        lines.reset();
        // The module is a member of this fixture and is about to go, so the global pointer to it
        // is cleared first.
        SetAppModule(nullptr);
    }

    void Say(const std::wstring& line) {
        queue->log(line);
        Pump();
    }
    HWND Edit() { return GetDlgItem(dialog->m_hWnd, CLogDlg::kText); }
    std::wstring Text() {
        // One place more than the length, for the terminator: a text of 10 characters gets 11, and
        // the resize to the returned count brings it back to 10.
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(Edit())) + 1, L'\0');
        text.resize(static_cast<std::size_t>(
            GetWindowTextW(Edit(), text.data(), static_cast<int>(text.size()))));
        return text;
    }
    std::pair<DWORD, DWORD> Selection() {
        DWORD start = 0, end = 0;
        // The positions are fetched through pointers because the message's return value has only
        // 16 bits for each.
        SendMessageW(Edit(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }

    CAppModule module;
    ZoProgramMgr registry;
    std::shared_ptr<test::SignallingQueue> queue = std::make_shared<test::SignallingQueue>();
    std::shared_ptr<test::EnglishLanguage> language = std::make_shared<test::EnglishLanguage>();
    std::unique_ptr<EncodingLogLines> lines;
    std::unique_ptr<CLogDlg> dialog;
};

TEST_F(LogWindowTest, LinesFromBeforeTheWindowAppearAndNewOnesFollowTheCaret) {
    // Logged while there is no window yet, so only the store can have kept it.
    Say(L"first");
    dialog->Show(nullptr);
    ASSERT_NE(dialog->m_hWnd, nullptr);
    EXPECT_TRUE(IsWindowVisible(dialog->m_hWnd));
    EXPECT_EQ(Text(), lines->Store().Text());
    // The time in front varies from run to run, so only what follows it is looked for.
    EXPECT_NE(Text().find(L".     first\r\n"), std::wstring::npos);

    // The caret at the end keeps following the newest line.
    Say(L"second");
    const std::wstring text = Text();
    EXPECT_NE(text.find(L".     second\r\n"), std::wstring::npos);
    EXPECT_EQ(Selection(),
              std::make_pair(static_cast<DWORD>(text.size()), static_cast<DWORD>(text.size())));

    // A selection elsewhere stays on its text.
    SendMessageW(Edit(), EM_SETSEL, 2, 5);
    // The store is far from its limit and drops nothing at the top, so the positions 2 and 5 need
    // no shift.
    Say(L"third");
    EXPECT_EQ(Selection(), std::make_pair(DWORD{2}, DWORD{5}));
    EXPECT_EQ(Text(), lines->Store().Text());
}

TEST_F(LogWindowTest, ClearCopyAndHidingKeepTheLinesWhereTheyBelong) {
    Say(L"kept");
    dialog->Show(nullptr);
    SendMessageW(dialog->m_hWnd, WM_COMMAND, CLogDlg::kCopy, 0);
    EXPECT_EQ(GetClipboardText(), lines->Store().Text());
    EXPECT_EQ(GetClipboardText().substr(GetClipboardText().size() - 2), L"\r\n");

    // Esc and the close box hide it; showing it again brings the same lines back.
    SendMessageW(dialog->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(IsWindowVisible(dialog->m_hWnd));
    HWND same = dialog->m_hWnd;
    dialog->Show(nullptr);
    EXPECT_EQ(dialog->m_hWnd, same);
    EXPECT_TRUE(IsWindowVisible(dialog->m_hWnd));
    EXPECT_NE(Text().find(L"kept"), std::wstring::npos);

    SendMessageW(dialog->m_hWnd, WM_COMMAND, CLogDlg::kClear, 0);
    // Clear must empty the store as well as the edit control, or the lines would come back with
    // the next update.
    EXPECT_EQ(lines->Store().Count(), 0u);
    EXPECT_EQ(Text(), L"");
}

TEST_F(LogWindowTest, ShowingItAgainBringsItOverTheWindowThatCoveredIt) {
    dialog->Show(nullptr);
    ASSERT_NE(dialog->m_hWnd, nullptr);
    // The main window comes forward over the log, which stays shown behind it.
    TestDialog main({});
    HWND other = main.CreateModeless();
    ShowWindow(other, SW_SHOW);
    SetActiveWindow(other);
    QApplication::processEvents();
    // The precondition of the test: unless the other window is really active and the log still
    // shown, the check after the second Show would prove nothing.
    ASSERT_EQ(QApplication::activeWindow(), qtview::WidgetOf(other));
    ASSERT_TRUE(IsWindowVisible(dialog->m_hWnd));

    dialog->Show(nullptr);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), qtview::WidgetOf(dialog->m_hWnd));
    EXPECT_EQ(GetActiveWindow(), dialog->m_hWnd);
    // Destroyed here, while the dialog object that made it still lives.
    DestroyWindow(other);
}

TEST_F(LogWindowTest, TheFirstSizeIsTheSmallestAndTheGripFollowsTheCorner) {
    dialog->Show(nullptr);
    HWND hwnd = dialog->m_hWnd;
    ASSERT_NE(hwnd, nullptr);
    RECT first{};
    GetWindowRect(hwnd, &first);
    // Asks for 40 by 30, far below the first size; the window must come out unchanged in both
    // directions.
    SetWindowPos(hwnd, nullptr, 0, 0, 40, 30, SWP_NOMOVE | SWP_NOZORDER);
    RECT now{};
    GetWindowRect(hwnd, &now);
    EXPECT_EQ(now.right - now.left, first.right - first.left);
    EXPECT_EQ(now.bottom - now.top, first.bottom - first.top);

    // Grows by 50 and 30, so a grip left at its old place would miss the new corner.
    SetWindowPos(hwnd, nullptr, 0, 0, first.right - first.left + 50, first.bottom - first.top + 30,
                 SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(hwnd, &now);
    HWND grip = GetDlgItem(hwnd, DialogResize::kGripperId);
    ASSERT_NE(grip, nullptr);
    RECT gripRect{};
    GetWindowRect(grip, &gripRect);
    EXPECT_EQ(gripRect.right, now.right);
    EXPECT_EQ(gripRect.bottom, now.bottom);
    EXPECT_TRUE(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CLIPCHILDREN);
}

}  // namespace
