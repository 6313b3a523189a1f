/*
 * Exercises menus, accelerators and message and file boxes, answered by a script or by real Qt key
 * events. The menu and accelerator tests install the shared resource table first, load from it by
 * number and remove it at the end. A TestDialog receives the resulting messages: its react hook
 * sees them as they arrive, and its commands list records WM_COMMAND as pairs of identifier and
 * notification code. Tests that push scripted answers finish with a reset, so that leftovers do
 * not answer a later test's box.
 */
#include "platform/display/qt_view.h"
#include "platform/display/win_menu.h"
#include "platform/display/win_shell_ui.h"
#include "platform/message_loop.h"
#include "platform/ui_script.h"
#include "tests/platform/display/test_dialog.h"
#include "tests/support/real_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The tree is stored flat: a MF_POPUP entry is followed directly by its children, and MF_END marks
// the last entry of a level. "Recent" therefore ends the File level although its own child "none"
// comes after it; "&Help" then continues, and ends, the bar.
const MenuItemTemplate kMenuItems[] = {
    {MF_POPUP, 0, L"&File"},
    {MF_STRING, 101, L"&Open"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_POPUP | MF_END, 0, L"Recent"},
    {MF_STRING | MF_END, 102, L"none"},
    {MF_POPUP | MF_END, 0, L"&Help"},
    {MF_STRING | MF_END, 103, L"About"},
};
// The 7 is the number of entries in kMenuItems and has to change with it.
const MenuTemplate kMenus[] = {{300, kMenuItems, 7}};
const ACCEL kAccel[] = {{FVIRTKEY | FCONTROL, 'A', 104}, {FVIRTKEY, VK_F1, 103}};
const AcceleratorTemplate kAccels[] = {{301, kAccel, 2}};
// The table only points at the arrays above, which is why they are constants of the whole program
// and not locals here.
ResourceTable MakeTable() {
    ResourceTable t;
    t.menus = kMenus;
    t.menuCount = 1;
    t.accelerators = kAccels;
    t.acceleratorCount = 1;
    return t;
}
const ResourceTable kTable = MakeTable();

}  // namespace

TEST(Menu, TemplateTreeStatesAndScriptedPopupChoice) {
    SetProgramResources(&kTable);
    HMENU bar = LoadMenuW(nullptr, MAKEINTRESOURCEW(300));
    ASSERT_TRUE(bar);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    HMENU file = GetSubMenu(bar, 0);
    // Open, the separator and Recent: a separator takes up a position, so Recent is at 2.
    ASSERT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuItemID(file, 0), 101u);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(file, 2)), 1);

    TestDialog dialog({}, 100, 50);
    std::vector<HMENU> opened;
    dialog.react = [&](HWND, UINT msg, WPARAM wParam, LPARAM) {
        if (msg == WM_INITMENUPOPUP) {
            opened.push_back(reinterpret_cast<HMENU>(wParam));
            // The window brings the states up to date as the menu opens.
            EnableMenuItem(file, 101, MF_BYCOMMAND | MF_GRAYED);
            // Item 102 sits in the Recent sub-menu, yet it is found from File, since a search by
            // command goes down into sub-menus.
            CheckMenuItem(file, 102, MF_BYCOMMAND | MF_CHECKED);
        }
        return false;
    };
    HWND hwnd = dialog.CreateModeless();
    // The script picks 101, but the handler above grays that item while the menu opens, before the
    // choice is taken.
    uiscript::PushAnswer("popup", L"101");
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 0, 0, 0, hwnd, nullptr),
              0);  // grayed: not chosen
    // File and its Recent sub-menu each announce themselves, the outer one first.
    ASSERT_GE(opened.size(), 2u);
    EXPECT_EQ(opened[0], file);
    EXPECT_EQ(GetMenuState(file, 102, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    uiscript::PushAnswer("popup", L"102");
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 0, 0, 0, hwnd, nullptr), 102);
    // Without TPM_RETURNCMD the choice arrives as WM_COMMAND.
    uiscript::PushAnswer("popup", L"102");
    EXPECT_TRUE(TrackPopupMenu(file, 0, 0, 0, 0, hwnd, nullptr));
    // The command may arrive only after the call has returned, so messages are pumped until it is
    // recorded.
    PumpUntil([&] { return !dialog.commands.empty(); });
    EXPECT_EQ(dialog.commands, (std::vector<std::pair<int, int>>{{102, 0}}));
    uiscript::Reset();
    DestroyWindow(hwnd);
    EXPECT_TRUE(DestroyMenu(bar));
    // Destroying the bar destroys its sub-menus too, so file is no longer a valid handle.
    EXPECT_FALSE(IsMenu(file));
    SetProgramResources(nullptr);
}

// Behind a pop-up menu, a message box or a file chooser the thread's own messages keep flowing,
// as behind the system's modal loops: timers fire and posted messages are handled, so the
// preview's clock and its graph events do not stop while a menu is open. Then the user closes
// each with Esc, which answers as cancelling it, or chooses a menu's item with the keys.
TEST(QtModalWindows, LeaveTimersAndPostedMessagesFlowing) {
    SetProgramResources(&kTable);
    HMENU bar = LoadMenuW(nullptr, MAKEINTRESOURCEW(300));
    ASSERT_TRUE(bar);
    TestDialog dialog({}, 100, 50);
    int ticks = 0;
    bool posted = false;
    // Filled anew for each case; the handler reads it by reference when it closes the window.
    std::vector<Qt::Key> keys;
    dialog.react = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
        if (msg == WM_APP) posted = true;
        if (msg != WM_TIMER || wParam != 7) return msg == WM_APP;
        // The window is closed only after three ticks and the posted message, so its closing by
        // keys already shows that both got through. The tick is counted first, even while the
        // message is still outstanding.
        if (++ticks >= 3 && posted) {
            // Stopped before the keys go out, so that a later tick cannot send them a second time.
            KillTimer(hwnd, 7);
            // A menu is Qt's active pop-up; a message box or file chooser is found as the modal
            // widget instead.
            QWidget* open = QApplication::activePopupWidget();
            if (!open) open = QApplication::activeModalWidget();
            for (Qt::Key key : keys) {
                // Looked up again before each key, because Right opens the sub-menu and the Return
                // after it must go there, not to File.
                if (QWidget* popup = QApplication::activePopupWidget()) open = popup;
                if (open) test::PressKey(open, key);
            }
        }
        return true;
    };
    HWND hwnd = dialog.CreateModeless();
    ShowWindow(hwnd, SW_SHOW);
    const auto popup = [&] {
        return TrackPopupMenu(GetSubMenu(bar, 0), TPM_RETURNCMD, 0, 0, 0, hwnd, nullptr);
    };
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        std::function<void()> open;
    };
    // No scripted answers are pushed here, so the keys must do the work. In the sub-menu case the
    // first Down reaches Open, the second passes over the separator to Recent, Right opens it and
    // Return takes its only item, 102. Esc on a Yes/No box counts as No, as there is no Cancel
    // button.
    const Case cases[] = {
        {"pop-up menu", {Qt::Key_Escape}, [&] { EXPECT_EQ(popup(), 0); }},
        {"menu item", {Qt::Key_Down, Qt::Key_Return}, [&] { EXPECT_EQ(popup(), 101); }},
        {"sub-menu item",
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Return},
         [&] { EXPECT_EQ(popup(), 102); }},
        {"message box",
         {Qt::Key_Escape},
         [&] { EXPECT_EQ(MessageBoxW(hwnd, L"Go on?", L"Question", MB_YESNO), IDNO); }},
        {"file chooser",
         {Qt::Key_Escape},
         [&] { EXPECT_TRUE(ChooseOpenFiles(hwnd, L"Add Files", L"", {}, true).empty()); }},
    };
    for (const auto& [name, caseKeys, open] : cases) {
        keys = caseKeys;
        ticks = 0;
        posted = false;
        // The timer and the message must be set up beforehand, since open() does not return until
        // the window is closed.
        SetTimer(hwnd, 7, 5, nullptr);
        PostMessageW(hwnd, WM_APP, 0, 0);
        // Only a guard against a hang: where nothing flows, nothing closes the window but this.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        guard.start(120000);
        open();
        EXPECT_GE(ticks, 3) << name;
        EXPECT_TRUE(posted) << name;
        // Needed where the window closed without the handler reaching its own KillTimer; otherwise
        // ticks would run on into the next case.
        KillTimer(hwnd, 7);
    }
    DestroyWindow(hwnd);
    DestroyMenu(bar);
    SetProgramResources(nullptr);
}

TEST(Accelerator, RealKeyInputBecomesCommandWithCodeOne) {
    SetProgramResources(&kTable);
    HACCEL accel = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(301));
    ASSERT_TRUE(accel);
    EXPECT_EQ(CopyAcceleratorTableW(accel, nullptr, 0), 2);

    TestDialog dialog({Item(WC_EDIT, L"", 11, WS_TABSTOP, 5, 5, 80, 12)});
    HWND hwnd = dialog.CreateModeless();
    struct Filter final : CMessageFilter {
        HWND hwnd;
        HACCEL accel;
        // A nonzero result tells the loop that the message is used up, so an accelerator's key is
        // not dispatched to the edit as well.
        BOOL PreTranslateMessage(MSG* msg) override {
            return TranslateAcceleratorW(hwnd, accel, msg);
        }
    } filter;
    filter.hwnd = hwnd;
    filter.accel = accel;
    CMessageLoop loop;
    loop.AddMessageFilter(&filter);
    // Command 104 comes from the second key, so the loop ends only after the plain key has been
    // handled.
    dialog.react = [&](HWND, UINT msg, WPARAM wParam, LPARAM) {
        if (msg == WM_COMMAND && LOWORD(wParam) == 104) PostQuitMessage(0);
        return false;
    };
    HWND edit = GetDlgItem(hwnd, 11);
    // Drops anything recorded while the dialog was created; the exact comparison at the end is
    // then about the two keys alone.
    dialog.commands.clear();
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // Both keys are sent before the loop runs, so they have to wait in the message queue for the
    // filter to see them.
    QApplication::sendEvent(qtview::WidgetOf(edit), &plain);
    QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(qtview::WidgetOf(edit), &ctrlA);
    EXPECT_EQ(loop.Run(), 0);
    // The plain key reached the edit; the accelerator's key did not.
    wchar_t text[8];
    GetWindowTextW(edit, text, 8);
    EXPECT_STREQ(text, L"a");
    // The code 1 marks a command from an accelerator, where the menu's choice above came with 0.
    EXPECT_EQ(dialog.commands, (std::vector<std::pair<int, int>>{{11, EN_CHANGE}, {104, 1}}));
    DestroyWindow(hwnd);
    DestroyAcceleratorTable(accel);
    SetProgramResources(nullptr);
}

TEST(MessageBox, ScriptAnswersAndUnansweredBoxesAnswerNothing) {
    // The answer is the button's number as text: 6 is IDYES.
    uiscript::PushAnswer("messagebox", L"6");
    EXPECT_EQ(MessageBoxW(nullptr, L"Sure?", nullptr, MB_YESNO), IDYES);
    // Unanswered, a box is not put to a user; its answer is none of its buttons, so that no caller
    // takes it for the user's Cancel.
    EXPECT_EQ(MessageBoxW(nullptr, L"Sure?", nullptr, MB_YESNO), 0);
    EXPECT_EQ(MessageBoxW(nullptr, L"Replace?", nullptr, MB_YESNOCANCEL), 0);
    uiscript::PushAnswer("file", L"/tmp/a.mp4");
    uiscript::PushAnswer("file", L"/tmp/b.mp4");
    // With multiple selection on, one call takes both queued paths, in the order they were pushed.
    EXPECT_EQ(ChooseOpenFiles(nullptr, L"Add", L"", {}, true),
              (std::vector<std::wstring>{L"/tmp/a.mp4", L"/tmp/b.mp4"}));
    EXPECT_EQ(ChooseFolder(nullptr, L"Where", L""), L"");
    uiscript::Reset();
}
