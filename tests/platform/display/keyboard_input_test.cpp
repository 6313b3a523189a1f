// Context menus and the dialog manager's keys from real input: clicks and keys delivered through
// Qt.

#include "platform/display/qt_view.h"
#include "platform/display/win_commctrl.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_toolbar.h"
#include "platform/display/win_window_display.h"
#include "platform/win_window.h"
#include "tests/platform/display/test_dialog.h"
#include "tests/support/real_input.h"

#include <QAbstractScrollArea>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

struct MenuAsked {
    HWND window;
    int x;
    int y;
    bool operator==(const MenuAsked&) const = default;
};

// Handles the queue as a loop with modeless dialogs does: each message goes to the dialog manager
// of the first dialog that holds its window, the innermost first.
void PumpDialogs(std::initializer_list<HWND> dialogs) {
    MSG msg;
    for (int idle = 0; idle < 20;) {
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ++idle;
            MsgWaitForMultipleObjectsEx(0, nullptr, 5, QS_ALLINPUT, 0);
            continue;
        }
        idle = 0;
        bool taken = false;
        for (HWND dialog : dialogs)
            if (!taken && IsDialogMessageW(dialog, &msg)) taken = true;
        if (!taken) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

// What the user can change in the dialog's controls: each one's text, chosen item or check.
std::vector<std::wstring> Values(HWND dialog) {
    std::vector<std::wstring> values;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t kind[32] = {};
        GetClassNameW(c, kind, 32);
        const std::wstring cls = kind;
        LRESULT state = 0;
        if (cls == WC_COMBOBOX) state = SendMessageW(c, CB_GETCURSEL, 0, 0);
        else if (cls == WC_LISTBOX) state = SendMessageW(c, LB_GETCURSEL, 0, 0);
        else if (cls == WC_BUTTON) state = SendMessageW(c, BM_GETCHECK, 0, 0);
        wchar_t text[64] = {};
        GetWindowTextW(c, text, 64);
        values.push_back(std::to_wstring(state) + L" " + text);
    }
    return values;
}

}  // namespace

TEST(ContextMenu, NamesTheWindowClickedAndComesFromTheKeyboardAtMinusOne) {
    TestDialog dialog({Item(L"SysListView32", L"", 10, WS_TABSTOP | LVS_REPORT, 0, 0, 150, 60),
                       Item(L"Button", L"OK", IDOK, WS_TABSTOP, 150, 80, 40, 14)});
    std::vector<MenuAsked> asked;
    dialog.react = [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg != WM_CONTEXTMENU) return false;
        asked.push_back(
            {reinterpret_cast<HWND>(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return true;
    };
    HWND hwnd = dialog.CreateModeless();
    ShowWindow(hwnd, SW_SHOW);
    HWND list = GetDlgItem(hwnd, 10);
    auto* view = qobject_cast<QAbstractScrollArea*>(qtview::WidgetOf(list));
    ASSERT_NE(view, nullptr);

    // A right click on the list names the list (its default procedure passed it up), at the point.
    QWidget* rows = view->viewport();
    test::RightClick(rows, QPoint(20, 20));
    PumpUntil([&] { return !asked.empty(); });
    const QPoint onRows = rows->mapToGlobal(QPoint(20, 20));
    ASSERT_EQ(asked, (std::vector<MenuAsked>{{list, onRows.x(), onRows.y()}}));

    // One on the dialog's own background names the dialog.
    QWidget* background = qtview::WidgetOf(hwnd);
    const QPoint free(5, background->height() - 5);
    test::RightClick(background, free);
    PumpUntil([&] { return asked.size() == 2; });
    const QPoint onBackground = background->mapToGlobal(free);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], (MenuAsked{hwnd, onBackground.x(), onBackground.y()}));

    // The Menu key and Shift+F10 ask for the focused window's menu at (-1, -1); F10 alone does not.
    SetFocus(list);
    test::PressKey(rows, Qt::Key_Menu);
    test::PressKey(rows, Qt::Key_F10, Qt::ShiftModifier);
    test::PressKey(rows, Qt::Key_F10);
    PumpUntil([] { return false; });
    EXPECT_EQ(asked, (std::vector<MenuAsked>{{list, onRows.x(), onRows.y()},
                                             {hwnd, onBackground.x(), onBackground.y()},
                                             {list, -1, -1},
                                             {list, -1, -1}}));
    DestroyWindow(hwnd);
}

// Tab runs through the controls of dialogs nested as parts of their parent (control parents) as
// through one dialog; the arrows move inside a group, past labels, without leaving it.
TEST(DialogKeys, TabCrossesNestedControlParentsAndArrowsStayInTheirGroup) {
    TestDialog outer({Item(L"Button", L"A", 1, WS_TABSTOP, 5, 5, 40, 14)}, 200, 120);
    HWND outerHwnd = outer.CreateModeless();
    TestDialog inner(
        {Item(L"Button", L"B", 2, WS_TABSTOP | WS_GROUP, 5, 5, 40, 14),
         Item(L"Button", L"C", 3, 0, 50, 5, 40, 14), Item(L"Static", L"label", 4, 0, 5, 25, 40, 8),
         Item(L"Button", L"D", 5, WS_TABSTOP | WS_GROUP, 50, 25, 40, 14)},
        180, 60, WS_CHILD | WS_VISIBLE);
    inner.templ.y = 30;
    inner.templ.exStyle = WS_EX_CONTROLPARENT;
    HWND innerHwnd = inner.CreateModeless(outerHwnd);
    ShowWindow(outerHwnd, SW_SHOW);
    HWND a = GetDlgItem(outerHwnd, 1);
    HWND b = GetDlgItem(innerHwnd, 2);
    HWND c = GetDlgItem(innerHwnd, 3);
    HWND d = GetDlgItem(innerHwnd, 5);
    QWidget* window = qtview::WidgetOf(outerHwnd);

    std::vector<HWND> reached;
    SetFocus(a);
    for (int i = 0; i < 3; ++i) {
        test::PressKey(window, Qt::Key_Tab);
        PumpDialogs({innerHwnd, outerHwnd});
        reached.push_back(GetFocus());
    }
    test::PressKey(window, Qt::Key_Backtab, Qt::ShiftModifier);
    PumpDialogs({innerHwnd, outerHwnd});
    reached.push_back(GetFocus());
    EXPECT_EQ(reached, (std::vector<HWND>{b, d, a, d}));

    reached.clear();
    SetFocus(b);
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Right}) {
        test::PressKey(window, key);
        PumpDialogs({innerHwnd, outerHwnd});
        reached.push_back(GetFocus());
    }
    EXPECT_EQ(reached, (std::vector<HWND>{c, b, c, b}));
    DestroyWindow(outerHwnd);
}

// A toolbar that is a tab stop takes the focus with Tab; the arrows move its hot button past
// separators and disabled buttons, and Enter or Space click it.
TEST(DialogKeys, AToolbarThatIsATabStopIsWorkedWithTheKeyboard) {
    TestDialog dialog({Item(L"Button", L"A", 1, WS_TABSTOP, 5, 40, 40, 14),
                       Item(TOOLBARCLASSNAME, L"", 50, WS_TABSTOP, 0, 0, 200, 20)});
    HWND hwnd = dialog.CreateModeless();
    ShowWindow(hwnd, SW_SHOW);
    HWND bar = GetDlgItem(hwnd, 50);
    TBBUTTON buttons[4];
    buttons[0].idCommand = 101;
    buttons[0].fsState = TBSTATE_ENABLED;
    buttons[0].iString = reinterpret_cast<INT_PTR>(L"Add");
    buttons[1].fsStyle = TBSTYLE_SEP;
    buttons[2].idCommand = 102;
    buttons[2].iString = reinterpret_cast<INT_PTR>(L"Remove");  // disabled
    buttons[3].idCommand = 103;
    buttons[3].fsState = TBSTATE_ENABLED;
    buttons[3].iString = reinterpret_cast<INT_PTR>(L"Convert");
    SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    ASSERT_TRUE(SendMessageW(bar, TB_ADDBUTTONSW, 4, reinterpret_cast<LPARAM>(buttons)));
    QWidget* window = qtview::WidgetOf(hwnd);
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        test::PressKey(window, key, modifiers);
        PumpDialogs({hwnd});
    };

    SetFocus(GetDlgItem(hwnd, 1));
    EXPECT_EQ(SendMessageW(bar, TB_GETHOTITEM, 0, 0), -1);
    press(Qt::Key_Tab);
    ASSERT_EQ(GetFocus(), bar);
    EXPECT_EQ(SendMessageW(bar, TB_GETHOTITEM, 0, 0), 0);
    press(Qt::Key_Right);
    EXPECT_EQ(SendMessageW(bar, TB_GETHOTITEM, 0, 0), 3);
    press(Qt::Key_Right);
    EXPECT_EQ(SendMessageW(bar, TB_GETHOTITEM, 0, 0), 0);
    press(Qt::Key_Left);
    press(Qt::Key_Return);
    press(Qt::Key_Left);
    press(Qt::Key_Space);
    EXPECT_EQ(dialog.commands,
              (std::vector<std::pair<int, int>>{{103, BN_CLICKED}, {101, BN_CLICKED}}));
    // Leaving it takes the hot button away.
    press(Qt::Key_Tab);
    EXPECT_NE(GetFocus(), bar);
    EXPECT_EQ(SendMessageW(bar, TB_GETHOTITEM, 0, 0), -1);
    DestroyWindow(hwnd);
}

// An Alt chord types nothing: with the focus in a drop-down list (a codec, an existing-file rule),
// an editable combo box, an edit, a list box or a radio button, letters that are no access key of
// the dialog change no value. The dialog's underlined letters act: a label's moves the focus to
// the control after it, a push button's clicks it, a check box's focuses and checks it. Alt+Down
// and Alt+Up open a drop-down list without choosing.
TEST(DialogKeys, AltChordsChangeNoValueAndTheDialogsAccessKeysAct) {
    TestDialog dialog(
        {Item(WC_COMBOBOX, L"", 10, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 5, 5, 120, 60),
         Item(WC_COMBOBOX, L"", 11, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 5, 20, 120, 60),
         Item(WC_COMBOBOX, L"clip", 12, CBS_DROPDOWN | WS_TABSTOP, 5, 35, 120, 60),
         Item(WC_EDIT, L"%title%", 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 5, 50, 120, 12),
         Item(WC_LISTBOX, L"", 14, WS_BORDER | WS_VSCROLL | WS_TABSTOP, 130, 5, 80, 40),
         Item(WC_BUTTON, L"Skip", 15, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 130, 50, 45, 10),
         Item(WC_BUTTON, L"Overwrite", 16, BS_AUTORADIOBUTTON, 175, 50, 50, 10),
         Item(WC_STATIC, L"&Pattern:", 20, WS_GROUP, 5, 72, 40, 8),
         Item(WC_EDIT, L"", 21, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 70, 70, 12),
         Item(WC_BUTTON, L"&Go", 22, BS_PUSHBUTTON | WS_TABSTOP, 130, 68, 40, 14),
         Item(WC_BUTTON, L"&Keep", 23, BS_AUTOCHECKBOX | WS_TABSTOP, 175, 70, 45, 10)},
        230, 90);
    HWND hwnd = dialog.CreateModeless();
    const auto add = [&](int id, UINT msg, std::initializer_list<const wchar_t*> texts) {
        for (const wchar_t* text : texts)
            SendDlgItemMessageW(hwnd, id, msg, 0, reinterpret_cast<LPARAM>(text));
    };
    add(10, CB_ADDSTRING, {L"H.264", L"Flash Video (H.263)", L"MPEG-4", L"Windows Media", L"Xvid"});
    add(11, CB_ADDSTRING, {L"Ask", L"Skip", L"Overwrite", L"Add number"});
    add(12, CB_ADDSTRING, {L"movie", L"trailer"});
    add(14, LB_ADDSTRING, {L"H.264", L"Flash Video", L"MPEG-4", L"Xvid"});
    SendDlgItemMessageW(hwnd, 10, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageW(hwnd, 11, CB_SETCURSEL, 1, 0);
    SendDlgItemMessageW(hwnd, 14, LB_SETCURSEL, 0, 0);
    CheckDlgButton(hwnd, 15, BST_CHECKED);
    ShowWindow(hwnd, SW_SHOW);
    QWidget* window = qtview::WidgetOf(hwnd);
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        test::PressKey(window, key, modifiers);
        PumpDialogs({hwnd});
    };

    // Each control's letters, the one that would choose or type something first (a list searches
    // the letters typed in a row).
    const struct {
        int id;
        const char* letters;
    } chords[] = {{10, "FXWM"}, {11, "OA"}, {12, "MQ"}, {13, "Q"}, {14, "FXM"}, {15, "O"}};
    const std::vector<std::wstring> before = Values(hwnd);
    for (const auto& row : chords) {
        SetFocus(GetDlgItem(hwnd, row.id));
        for (const char* c = row.letters; *c; ++c)
            press(static_cast<Qt::Key>(Qt::Key_A + (*c - 'A')), Qt::AltModifier);
        EXPECT_EQ(Values(hwnd), before) << "focus in " << row.id;
        EXPECT_EQ(GetFocus(), GetDlgItem(hwnd, row.id));
    }

    for (auto [id, key] : {std::pair{10, Qt::Key_Down}, std::pair{11, Qt::Key_Up}}) {
        SetFocus(GetDlgItem(hwnd, id));
        press(key, Qt::AltModifier);
        EXPECT_TRUE(SendDlgItemMessageW(hwnd, id, CB_GETDROPPEDSTATE, 0, 0)) << id;
        SendDlgItemMessageW(hwnd, id, CB_SHOWDROPDOWN, FALSE, 0);
    }
    EXPECT_EQ(Values(hwnd), before);

    SetFocus(GetDlgItem(hwnd, 10));
    press(Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(GetFocus(), GetDlgItem(hwnd, 21));
    dialog.commands.clear();
    press(Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(dialog.commands, (std::vector<std::pair<int, int>>{{22, BN_CLICKED}}));
    EXPECT_EQ(GetFocus(), GetDlgItem(hwnd, 21));
    press(Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(IsDlgButtonChecked(hwnd, 23), BST_CHECKED);
    EXPECT_EQ(GetFocus(), GetDlgItem(hwnd, 23));

    // The same letter without Alt is typed: the list chooses the codec it starts.
    SetFocus(GetDlgItem(hwnd, 10));
    press(Qt::Key_F, Qt::NoModifier);
    EXPECT_EQ(SendDlgItemMessageW(hwnd, 10, CB_GETCURSEL, 0, 0), 1);
    DestroyWindow(hwnd);
}
