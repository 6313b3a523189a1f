// The dialog keys of the program's modeless windows, typed as real key events into their widgets.

#include "platform/qt_view.h"
#include "platform/win_ctrl.h"
#include "platform/win_window.h"
#include "tests/ui/program_session.h"
#include "ui/c_log_dlg.h"
#include "ui/command_ids.h"
#include "ui/main/c_source_dlg.h"
#include "ui/main/main_logic.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

class DialogKeysTest : public testing::Test {
protected:
    void SetUp() override { session_ = std::make_unique<test::ProgramSession>(); }
    void TearDown() override { session_.reset(); }

    // Presses and releases the key on the window that has the focus, as the keyboard would.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        HWND target = GetFocus();
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(qtview::WidgetOf(target), &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(qtview::WidgetOf(target), &release);
        session_->Pump();
    }
    HWND ShowLog() {
        SendMessageW(session_->Window().GetHwnd(), WM_COMMAND, ID_SHOW_LOG, 0);
        session_->Pump();
        HWND log = session_->Window().GetLogWindow()->m_hWnd;
        EXPECT_TRUE(IsWindowVisible(log));
        return log;
    }

    std::unique_ptr<test::ProgramSession> session_;
};

}  // namespace

TEST_F(DialogKeysTest, TheLogWindowMovesTheFocusWithTabAndHidesOnEscapeAndEnter) {
    HWND log = ShowLog();
    HWND clear = GetDlgItem(log, CLogDlg::kClear);
    HWND copy = GetDlgItem(log, CLogDlg::kCopy);
    SetFocus(clear);
    Key(Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), copy);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(GetFocus(), clear);

    SetFocus(GetDlgItem(log, CLogDlg::kText));
    Key(Qt::Key_Escape);
    EXPECT_FALSE(IsWindowVisible(log));

    log = ShowLog();
    SetFocus(GetDlgItem(log, CLogDlg::kText));
    Key(Qt::Key_Return);
    EXPECT_FALSE(IsWindowVisible(log));
}

TEST_F(DialogKeysTest, TabMovesTheFocusInsideAPanelOfTheMainWindow) {
    HWND panel = session_->Window().GetMainLogic()->MainArea().SourceList().m_window;
    ASSERT_NE(panel, nullptr);
    HWND tracks = GetDlgItem(panel, CSourceDlg::kTrackList);
    HWND hide = GetDlgItem(panel, CSourceDlg::kHideButton);
    SetFocus(tracks);
    ASSERT_EQ(GetFocus(), tracks);
    Key(Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), hide);
    Key(Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), tracks);
}
