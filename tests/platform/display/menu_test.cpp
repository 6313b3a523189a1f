#include "platform/display/qt_view.h"
#include "platform/display/win_menu.h"
#include "platform/display/win_shell_ui.h"
#include "platform/message_loop.h"
#include "platform/ui_script.h"
#include "tests/platform/display/test_dialog.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

const MenuItemTemplate kMenuItems[] = {
    {MF_POPUP, 0, L"&File"},
    {MF_STRING, 101, L"&Open"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_POPUP | MF_END, 0, L"Recent"},
    {MF_STRING | MF_END, 102, L"none"},
    {MF_POPUP | MF_END, 0, L"&Help"},
    {MF_STRING | MF_END, 103, L"About"},
};
const MenuTemplate kMenus[] = {{300, kMenuItems, 7}};
const ACCEL kAccel[] = {{FVIRTKEY | FCONTROL, 'A', 104}, {FVIRTKEY, VK_F1, 103}};
const AcceleratorTemplate kAccels[] = {{301, kAccel, 2}};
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
            CheckMenuItem(file, 102, MF_BYCOMMAND | MF_CHECKED);
        }
        return false;
    };
    HWND hwnd = dialog.CreateModeless();
    uiscript::PushAnswer("popup", L"101");
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 0, 0, 0, hwnd, nullptr),
              0);  // grayed: not chosen
    ASSERT_GE(opened.size(), 2u);
    EXPECT_EQ(opened[0], file);
    EXPECT_EQ(GetMenuState(file, 102, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    uiscript::PushAnswer("popup", L"102");
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 0, 0, 0, hwnd, nullptr), 102);
    // Without TPM_RETURNCMD the choice arrives as WM_COMMAND.
    uiscript::PushAnswer("popup", L"102");
    EXPECT_TRUE(TrackPopupMenu(file, 0, 0, 0, 0, hwnd, nullptr));
    PumpUntil([&] { return !dialog.commands.empty(); });
    EXPECT_EQ(dialog.commands, (std::vector<std::pair<int, int>>{{102, 0}}));
    uiscript::Reset();
    DestroyWindow(hwnd);
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(file));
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
        BOOL PreTranslateMessage(MSG* msg) override {
            return TranslateAcceleratorW(hwnd, accel, msg);
        }
    } filter;
    filter.hwnd = hwnd;
    filter.accel = accel;
    CMessageLoop loop;
    loop.AddMessageFilter(&filter);
    dialog.react = [&](HWND, UINT msg, WPARAM wParam, LPARAM) {
        if (msg == WM_COMMAND && LOWORD(wParam) == 104) PostQuitMessage(0);
        return false;
    };
    HWND edit = GetDlgItem(hwnd, 11);
    dialog.commands.clear();
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(qtview::WidgetOf(edit), &plain);
    QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(qtview::WidgetOf(edit), &ctrlA);
    EXPECT_EQ(loop.Run(), 0);
    // The plain key reached the edit; the accelerator's key did not.
    wchar_t text[8];
    GetWindowTextW(edit, text, 8);
    EXPECT_STREQ(text, L"a");
    EXPECT_EQ(dialog.commands, (std::vector<std::pair<int, int>>{{11, EN_CHANGE}, {104, 1}}));
    DestroyWindow(hwnd);
    DestroyAcceleratorTable(accel);
    SetProgramResources(nullptr);
}

TEST(MessageBox, ScriptAnswersAndUnansweredBoxesAnswerNothing) {
    uiscript::PushAnswer("messagebox", L"6");
    EXPECT_EQ(MessageBoxW(nullptr, L"Sure?", nullptr, MB_YESNO), IDYES);
    // Unanswered, a box is not put to a user; its answer is none of its buttons, so that no caller
    // takes it for the user's Cancel.
    EXPECT_EQ(MessageBoxW(nullptr, L"Sure?", nullptr, MB_YESNO), 0);
    EXPECT_EQ(MessageBoxW(nullptr, L"Replace?", nullptr, MB_YESNOCANCEL), 0);
    uiscript::PushAnswer("file", L"/tmp/a.mp4");
    uiscript::PushAnswer("file", L"/tmp/b.mp4");
    EXPECT_EQ(ChooseOpenFiles(nullptr, L"Add", L"", {}, true),
              (std::vector<std::wstring>{L"/tmp/a.mp4", L"/tmp/b.mp4"}));
    EXPECT_EQ(ChooseFolder(nullptr, L"Where", L""), L"");
    uiscript::Reset();
}
