// The dialog keys of the program's modeless windows, typed as real key events into their widgets.

#include "platform/display/command_bar_ctrl.h"
#include "platform/display/qt_view.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_list_view.h"
#include "platform/display/win_window_display.h"
#include "platform/ui_script.h"
#include "platform/win_window.h"
#include "tests/support/real_input.h"
#include "tests/ui/program_session.h"
#include "ui/c_log_dlg.h"
#include "ui/encoding/c_source_dlg.h"
#include "ui/encoding/encoding_props_logic.h"
#include "ui/main/c_properties_area.h"
#include "ui/main/c_toolbar_dlg.h"
#include "ui/main/main_logic.h"
#include "ui/main/splitter_horz_area_logic.h"
#include "ui/main/splitter_vert_area_logic.h"
#include "ui/shared/command_ids.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <functional>
#include <vector>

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

// Tab and Shift+Tab run through the tab stops of every panel of the main window, as through one
// dialog: from the track list to Hide and the settings rows, on into the encoding settings, and
// round again.
TEST_F(DialogKeysTest, TabRunsThroughThePanelsOfTheMainWindow) {
    HWND panel = session_->Window().GetMainLogic()->MainArea().SourceList().m_window;
    ASSERT_NE(panel, nullptr);
    HWND tracks = GetDlgItem(panel, CSourceDlg::kTrackList);
    HWND hide = GetDlgItem(panel, CSourceDlg::kHideButton);
    SetFocus(tracks);
    ASSERT_EQ(GetFocus(), tracks);
    QWidget* window = qtview::WidgetOf(tracks);
    std::vector<HWND> reached;
    for (int i = 0; i < 40 && (reached.empty() || reached.back() != tracks); ++i) {
        test::PressKey(window, Qt::Key_Tab);
        session_->Pump();
        reached.push_back(GetFocus());
    }
    ASSERT_GE(reached.size(), 4u);
    EXPECT_EQ(reached.front(), hide);
    EXPECT_EQ(reached[1], GetDlgItem(panel, CSourceDlg::kSettingsList));
    EXPECT_EQ(reached.back(), tracks);
    // Between them the encoding settings' lists, in another panel of the window.
    HWND settings = reached[2];
    wchar_t kind[32] = {};
    GetClassNameW(settings, kind, 32);
    EXPECT_STREQ(kind, L"ComboBox");
    EXPECT_NE(GetParent(settings), panel);
    EXPECT_EQ(GetAncestor(settings, GA_ROOT), GetAncestor(tracks, GA_ROOT));

    test::PressKey(window, Qt::Key_Backtab, Qt::ShiftModifier);
    session_->Pump();
    EXPECT_EQ(GetFocus(), reached[reached.size() - 2]);
}

// At the main window's first size the encoding settings are taller than their pane: every list of
// theirs that Tab or Shift+Tab reaches is scrolled into the pane's view.
TEST_F(DialogKeysTest, TabBringsEachListOfTheEncodingSettingsIntoTheirPanesView) {
    MainLogic* main = session_->Window().GetMainLogic();
    CPropertiesArea& settings = main->MainArea().RightColumn().Properties();
    HWND area = settings.GetWindow();
    HWND panel = settings.GetClient();
    ASSERT_TRUE(area && panel);
    RECT visible{};
    GetClientRect(area, &visible);
    RECT whole{};
    GetWindowRect(panel, &whole);
    ASSERT_GT(whole.bottom - whole.top, visible.bottom);
    const auto inView = [&](HWND control) {
        RECT r{};
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, area, reinterpret_cast<POINT*>(&r), 2);
        return r.left >= 0 && r.top >= 0 && r.right <= visible.right && r.bottom <= visible.bottom;
    };
    HWND tracks = GetDlgItem(main->MainArea().SourceList().m_window, CSourceDlg::kTrackList);
    for (const bool back : {false, true}) {
        SCOPED_TRACE(back ? "Shift+Tab" : "Tab");
        SetFocus(tracks);
        int lists = 0;
        LONG deepest = 0;
        for (int i = 0; i < 60; ++i) {
            if (back) Key(Qt::Key_Backtab, Qt::ShiftModifier);
            else Key(Qt::Key_Tab);
            HWND focus = GetFocus();
            if (focus == tracks) break;
            if (!IsChild(panel, focus)) continue;
            ++lists;
            EXPECT_TRUE(inView(focus)) << "list " << GetDlgCtrlID(focus);
            deepest = std::max(deepest, settings.GetScrollOffset().y);
        }
        EXPECT_GE(lists, 10);
        // The lower lists were reached by scrolling.
        EXPECT_GT(deepest, 0);
    }
}

// The track list's context menu: a right click on a row, Shift+F10 and the Menu key open it.
TEST_F(DialogKeysTest, TheTrackListsContextMenuOpensOnARightClickShiftF10AndTheMenuKey) {
    session_->AddTrack(L"/videos/a.mp4");
    session_->AddTrack(L"/videos/b.mp4");
    session_->Pump();
    HWND panel = session_->Window().GetMainLogic()->MainArea().SourceList().m_window;
    HWND tracks = GetDlgItem(panel, CSourceDlg::kTrackList);
    auto* view = qobject_cast<QAbstractScrollArea*>(qtview::WidgetOf(tracks));
    ASSERT_NE(view, nullptr);
    // Tracks an earlier test of the run left in the list stay there.
    const LRESULT count = SendMessageW(tracks, LVM_GETITEMCOUNT, 0, 0);
    ASSERT_GE(count, 2);
    QWidget* rows = view->viewport();
    RECT first{};
    first.left = LVIR_BOUNDS;
    SendMessageW(tracks, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    const QPoint onFirst(20, (first.top + first.bottom) / 2);

    const auto opens = [&](const std::function<void()>& ask) {
        // One row chosen, then "Select All" from the menu: every row is, when the menu opened.
        test::Click(rows, onFirst);
        session_->Pump();
        EXPECT_EQ(SendMessageW(tracks, LVM_GETSELECTEDCOUNT, 0, 0), 1);
        uiscript::PushAnswer("popup", std::to_wstring(ID_SELECT_ALL));
        ask();
        session_->Pump();
        const bool asked = !uiscript::TakeAnswer("popup");
        uiscript::Reset();
        return asked && SendMessageW(tracks, LVM_GETSELECTEDCOUNT, 0, 0) == count;
    };
    EXPECT_TRUE(opens([&] { test::RightClick(rows, onFirst); })) << "right click";
    EXPECT_TRUE(opens([&] { test::PressKey(rows, Qt::Key_F10, Qt::ShiftModifier); }))
        << "Shift+F10";
    EXPECT_TRUE(opens([&] { test::PressKey(rows, Qt::Key_Menu); })) << "Menu key";
    // Elsewhere in the panel there is no such menu.
    uiscript::PushAnswer("popup", std::to_wstring(ID_SELECT_ALL));
    test::RightClick(qtview::WidgetOf(GetDlgItem(panel, CSourceDlg::kHideButton)), QPoint(3, 3));
    session_->Pump();
    EXPECT_TRUE(uiscript::TakeAnswer("popup")) << "a menu opened over the Hide button";
    uiscript::Reset();
}

// The menu bar's keyboard: Alt or F10 enter it, the arrows move, Esc leaves with the focus back,
// and an underlined letter opens its menu, whose command reaches the main window.
TEST_F(DialogKeysTest, AltAndF10EnterTheMenuBarAndItsLettersOpenItsMenus) {
    HWND panel = session_->Window().GetMainLogic()->MainArea().SourceList().m_window;
    HWND tracks = GetDlgItem(panel, CSourceDlg::kTrackList);
    CCommandBarCtrl& bar = session_->Window().GetMainLogic()->GetBar()->GetCommandBar();
    SetFocus(tracks);
    QWidget* window = qtview::WidgetOf(tracks);
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        test::PressKey(window, key, modifiers);
        session_->Pump();
    };

    press(Qt::Key_Alt);
    ASSERT_TRUE(bar.IsInMenuMode());
    EXPECT_EQ(GetFocus(), bar.m_hWnd);
    const int first = bar.GetHotPosition();
    EXPECT_GE(first, 0);
    press(Qt::Key_Right);
    EXPECT_NE(bar.GetHotPosition(), first);
    press(Qt::Key_Left);
    EXPECT_EQ(bar.GetHotPosition(), first);
    // Tab does not leave the bar for the dialog's next control.
    press(Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), bar.m_hWnd);
    press(Qt::Key_Escape);
    EXPECT_FALSE(bar.IsInMenuMode());
    EXPECT_EQ(bar.GetHotPosition(), -1);
    EXPECT_EQ(GetFocus(), tracks);

    press(Qt::Key_F10);
    EXPECT_TRUE(bar.IsInMenuMode());
    press(Qt::Key_F10);
    EXPECT_FALSE(bar.IsInMenuMode());
    EXPECT_EQ(GetFocus(), tracks);

    // Alt+T opens "Tools"; its "Log" shows the log window.
    uiscript::PushAnswer("popup", std::to_wstring(ID_SHOW_LOG));
    press(Qt::Key_T, Qt::AltModifier);
    EXPECT_FALSE(uiscript::TakeAnswer("popup"));
    uiscript::Reset();
    CLogDlg* log = session_->Window().GetLogWindow();
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(IsWindowVisible(log->m_hWnd));
    EXPECT_FALSE(bar.IsInMenuMode());
}

// In the encoding settings' codec list, where the focus is after start, Alt with a letter that no
// menu has chooses no codec; the menu bar's letters still open their menus.
TEST_F(DialogKeysTest, AltChordsInTheCodecListChooseNoCodecAndTheMenuBarsLettersStillWork) {
    HWND settings =
        session_->Window().GetMainLogic()->MainArea().RightColumn().Properties().GetClient();
    HWND codec = GetDlgItem(settings, EncodingPropsLogic::kVideoCodec);
    ASSERT_GT(SendMessageW(codec, CB_GETCOUNT, 0, 0), 1);
    SetFocus(codec);
    ASSERT_EQ(GetFocus(), codec);
    const LRESULT chosen = SendMessageW(codec, CB_GETCURSEL, 0, 0);
    QWidget* window = qtview::WidgetOf(codec);
    for (Qt::Key key : {Qt::Key_F, Qt::Key_X, Qt::Key_W, Qt::Key_M}) {
        test::PressKey(window, key, Qt::AltModifier);
        session_->Pump();
        EXPECT_EQ(SendMessageW(codec, CB_GETCURSEL, 0, 0), chosen) << "Alt+" << char(key);
        EXPECT_EQ(GetFocus(), codec);
    }

    // Alt+T opens "Tools"; its "Log" shows the log window.
    uiscript::PushAnswer("popup", std::to_wstring(ID_SHOW_LOG));
    test::PressKey(window, Qt::Key_T, Qt::AltModifier);
    session_->Pump();
    EXPECT_FALSE(uiscript::TakeAnswer("popup"));
    uiscript::Reset();
    EXPECT_TRUE(IsWindowVisible(session_->Window().GetLogWindow()->m_hWnd));
    EXPECT_EQ(SendMessageW(codec, CB_GETCURSEL, 0, 0), chosen);
}

// The arrows move the focus between the buttons of a modeless window's group.
TEST_F(DialogKeysTest, TheArrowsMoveBetweenTheLogWindowsButtons) {
    HWND log = ShowLog();
    HWND clear = GetDlgItem(log, CLogDlg::kClear);
    HWND copy = GetDlgItem(log, CLogDlg::kCopy);
    SetFocus(clear);
    test::PressKey(qtview::WidgetOf(clear), Qt::Key_Right);
    session_->Pump();
    EXPECT_EQ(GetFocus(), copy);
    test::PressKey(qtview::WidgetOf(copy), Qt::Key_Left);
    session_->Pump();
    EXPECT_EQ(GetFocus(), clear);
}
