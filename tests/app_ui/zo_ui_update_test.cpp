/*
 * These tests check that command states set on ZoUiUpdate reach the menus and controls registered
 * for them. A command is registered with the kinds of places it appears in, and changes to its
 * state are kept until something carries them over. A popup menu takes them as it opens, through
 * the hooked owner window; dialog controls take them when the message loop goes idle, on
 * UpdateNow, or when a menu opens beside them. Menus are answered by a script queued beforehand,
 * so TrackPopupMenu returns without a user.
 */
#include "app_ui/zo_ui_update.h"
#include "platform/display/win_dialog.h"
#include "platform/display/win_menu.h"
#include "platform/ui_script.h"
#include "tests/app_ui/ui_services_fixture.h"

namespace {

// Handles no message itself, which leaves everything to the default dialog behaviour.
INT_PTR PlainDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The template points into the caller's vector, which has to stay alive and unchanged during the
// call. An empty vector gives a plain window to own menus. The caller destroys the window.
HWND MakeDialog(std::vector<DialogItemTemplate>& items) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 100;
    t.cy = 60;
    t.items = items.data();
    t.itemCount = static_cast<int>(items.size());
    return CreateDialogIndirectParamW(nullptr, &t, nullptr, PlainDialog, 0);
}

DialogItemTemplate Button(int id, DWORD style) {
    DialogItemTemplate item;
    item.className = WC_BUTTON;
    item.id = id;
    item.style = WS_VISIBLE | style;
    item.cx = 40;
    item.cy = 10;
    return item;
}

// by selects whether item is a command id or a position. Sub-menus are checked by position, as
// they are appended without a command id of their own.
bool Grayed(HMENU menu, UINT item, UINT by) { return GetMenuState(menu, item, by) & MF_GRAYED; }
bool Checked(HMENU menu, UINT item, UINT by) { return GetMenuState(menu, item, by) & MF_CHECKED; }

}  // namespace

TEST_F(UiServicesTest, PopupMenusTakeTheCommandStatesWhenTheyOpen) {
    ZoUiUpdate update(&registry);
    for (UINT id : {101u, 102u, 103u}) EXPECT_TRUE(update.AddUpdateElement(id, ZoUiUpdate::kPopup));
    // Radio menu items, registered as the language menu registers them.
    for (UINT id : {110u, 111u, 112u}) EXPECT_TRUE(update.AddUpdateElement(id, 0x801));
    // An id can be registered once; a second time is refused even for another kind of place.
    EXPECT_FALSE(update.AddUpdateElement(101, ZoUiUpdate::kToolBar));
    update.Enable(101, false, false);
    update.SetCheck(102, true, false);
    update.Enable(103, false, false);
    // The first id gets the mark, and the other two are the ends of the group it moves within.
    update.SetRadioMenuItem(111, 110, 112, false);

    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 101, L"Off");
    AppendMenuW(menu, MF_STRING, 102, L"Checked");
    HMENU onlyGrayed = CreatePopupMenu();
    AppendMenuW(onlyGrayed, MF_STRING, 103, L"Grayed");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(onlyGrayed), L"Sub");
    HMENU radio = CreatePopupMenu();
    for (UINT id : {110u, 111u, 112u}) AppendMenuW(radio, MF_STRING, id, L"r");
    // Items count from 0 in the order they were added, so the grayed sub-menu is at position 2 and
    // the radio one at 3, as used in the checks below.
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(radio), L"Radio");

    std::vector<DialogItemTemplate> none;
    HWND window = MakeDialog(none);
    // The hook must be in place before the menu opens, because the states travel with the message
    // sent to the owner window at that moment.
    ASSERT_TRUE(update.HookWindow(window));
    uiscript::PushAnswer("popup", L"0");
    TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, window, nullptr);
    uiscript::Reset();

    EXPECT_TRUE(Grayed(menu, 101, MF_BYCOMMAND));
    EXPECT_TRUE(Checked(menu, 102, MF_BYCOMMAND));
    EXPECT_FALSE(Grayed(menu, 102, MF_BYCOMMAND));
    // A sub-menu holding only grayed items is grayed itself; one with a live item is not.
    EXPECT_TRUE(Grayed(menu, 2, MF_BYPOSITION));
    EXPECT_FALSE(Grayed(menu, 3, MF_BYPOSITION));
    EXPECT_TRUE(Checked(radio, 111, MF_BYCOMMAND));
    EXPECT_FALSE(Checked(radio, 110, MF_BYCOMMAND));

    // Moving the radio mark takes it off the old member.
    update.SetRadioMenuItem(112, 110, 112, false);
    // The state changes now, but the menu still shows the old one until it opens with its
    // notification.
    update.Enable(101, true, false);
    uiscript::PushAnswer("popup", L"0");
    TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, 0, window, nullptr);
    EXPECT_TRUE(Grayed(menu, 101, MF_BYCOMMAND));  // no WM_INITMENUPOPUP, no update
    uiscript::PushAnswer("popup", L"0");
    TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, window, nullptr);
    uiscript::Reset();
    EXPECT_FALSE(Grayed(menu, 101, MF_BYCOMMAND));
    EXPECT_TRUE(Checked(radio, 112, MF_BYCOMMAND));
    EXPECT_FALSE(Checked(radio, 111, MF_BYCOMMAND));
    DestroyWindow(window);
    // Both sub-menus belong to this menu and are destroyed with it.
    DestroyMenu(menu);
    EXPECT_TRUE(update.RemoveUpdateElement(101));
    EXPECT_FALSE(update.RemoveUpdateElement(101));
}

// A menu opened at once after a change (a right click that selects the row) is modal: no idle
// time comes while it shows, so the controls beside it are brought up to date as it opens.
TEST_F(UiServicesTest, AMenuThatOpensBringsTheControlsBesideItUpToDate) {
    ZoUiUpdate update(&registry);
    std::vector<DialogItemTemplate> items{Button(301, BS_PUSHBUTTON)};
    HWND dialog = MakeDialog(items);
    // Registered for both places, so the single Enable call below concerns the button and the menu
    // item alike.
    update.AddUpdateElement(301, ZoUiUpdate::kChildWindow | ZoUiUpdate::kPopup);
    ASSERT_TRUE(update.AddChildWindowContainer(dialog));
    update.Enable(301, false, false);
    update.UpdateNow(false);
    // The button has to start out disabled, or finding it enabled at the end would prove nothing.
    ASSERT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 301)));

    // No UpdateNow follows and no loop runs, so the opening menu is what must bring the button up
    // to date.
    update.Enable(301, true, false);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 301, L"Remove");
    ASSERT_TRUE(update.HookWindow(dialog));
    uiscript::PushAnswer("popup", L"0");
    TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, dialog, nullptr);
    uiscript::Reset();
    EXPECT_FALSE(Grayed(menu, 301, MF_BYCOMMAND));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 301)));
    DestroyMenu(menu);
    DestroyWindow(dialog);
}

TEST_F(UiServicesTest, AcceleratorTextsReachMenusOnlyWhenAsked) {
    ZoUiUpdate update(&registry);
    const ACCEL entries[] = {
        {FVIRTKEY | FCONTROL | FSHIFT, 'S', 201}, {FVIRTKEY, 0xBC, 202}, {FVIRTKEY, 13, 203}};
    HACCEL accel = CreateAcceleratorTableW(entries, 3);
    update.LoadAccelTexts(accel);
    // The table goes before any menu opens, so the texts must have been taken from it already.
    DestroyAcceleratorTable(accel);

    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 201, L"Save\tOld");
    AppendMenuW(menu, MF_STRING, 202, L"Comma");
    AppendMenuW(menu, MF_STRING, 203, L"Kept\tF9");
    // Both ends belong to the range, so this covers exactly 203. That command has an accelerator
    // in the table, yet its menu text must stay as it is.
    update.ExcludeAccelRange(203, 203);
    std::vector<DialogItemTemplate> none;
    HWND window = MakeDialog(none);
    update.HookWindow(window);
    // Reads the whole item text, including the tab and the accelerator behind it.
    auto text = [&](UINT id) {
        wchar_t buffer[64];
        GetMenuStringW(menu, id, buffer, 64, MF_BYCOMMAND);
        return std::wstring(buffer);
    };
    uiscript::PushAnswer("popup", L"0");
    TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, window, nullptr);
    EXPECT_EQ(text(201), L"Save\tOld");  // off by default

    // Set after the object was built and used, and still effective the next time a menu opens.
    registry.GetInitParam("ZoUiUpdate")->SetInt("DynamicMenuAccel", 1);
    uiscript::PushAnswer("popup", L"0");
    TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, window, nullptr);
    uiscript::Reset();
    // The part up to the tab stays, and Old gives way to the text made from the Ctrl, Shift and S
    // of the table entry.
    EXPECT_EQ(text(201), L"Save\tCtrl+Shift+S");
    EXPECT_EQ(text(202), L"Comma");  // a punctuation key other than the period gets no text
    EXPECT_EQ(text(203), L"Kept\tF9");
    DestroyWindow(window);
    DestroyMenu(menu);
}

TEST_F(UiServicesTest, IdleUpdateCarriesStatesToDialogControls) {
    ZoUiUpdate update(&registry);
    std::vector<DialogItemTemplate> items{Button(301, BS_AUTOCHECKBOX),
                                          Button(302, BS_AUTOCHECKBOX)};
    HWND dialog = MakeDialog(items);
    update.AddUpdateElement(301, ZoUiUpdate::kChildWindow);
    update.AddUpdateElement(302, ZoUiUpdate::kChildWindow | 0x100);
    update.Enable(302, false, false);
    update.SetCheck(301, true, false);
    // The states were set before the dialog was added, so they must be kept and applied later.
    ASSERT_TRUE(update.AddChildWindowContainer(dialog));
    EXPECT_FALSE(update.AddChildWindowContainer(nullptr));
    CMessageLoop loop;
    update.SetMessageLoop(&loop);
    // The loop goes idle before the timer ends it.
    UINT_PTR timer = SetTimer(nullptr, 0, 10,
                              [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); });
    // Runs until the timer posts the quit message after about 10 milliseconds; without the timer
    // it would not return.
    loop.Run();
    KillTimer(nullptr, timer);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 301), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 302)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 301)));
    // The loop is declared after update and so destroyed before it, which is why the two are
    // parted here. The false result below shows that the handler was already gone.
    update.SetMessageLoop(nullptr);
    EXPECT_FALSE(loop.RemoveIdleHandler(&update));
    // The second argument is the answer for a name without a stored position, and also for a null
    // name.
    EXPECT_EQ(update.GetMenuPosition("playback", 3), 3);
    update.SetMenuPosition("playback", 5);
    EXPECT_EQ(update.GetMenuPosition("playback", 3), 5);
    EXPECT_EQ(update.GetMenuPosition(nullptr, 3), 3);
    DestroyWindow(dialog);
}
