/*
 * The tests attach Win32 menus to a command bar on a modeless dialog, then compare what the bar
 * reports with the Qt buttons that stand for it. Popup choices are scripted through uiscript
 * before a menu opens, and the dialog's react hook and commands list capture what the parent
 * window is told. In each test the bar lives in an inner scope, so it is gone before the dialog
 * window and the menu are destroyed.
 */
#include "platform/display/command_bar_ctrl.h"
#include "platform/display/image_list_qt.h"
#include "platform/display/qt_view.h"
#include "platform/resource_module.h"
#include "platform/ui_script.h"
#include "tests/platform/display/test_dialog.h"

#include <QImage>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// isVisibleTo asks whether a button would show if its parent did, so hidden buttons are skipped
// even while the dialog itself has not been shown. The tests index the result in menu order.
QList<QToolButton*> BarButtons(HWND toolbar) {
    QList<QToolButton*> shown;
    for (auto* b : qtview::WidgetOf(toolbar)->findChildren<QToolButton*>())
        if (b->isVisibleTo(b->parentWidget())) shown.push_back(b);
    return shown;
}

}  // namespace

// Follows one choice from button to parent: the click opens the File popup, the parent hears
// WM_INITMENUPOPUP, and the scripted item comes back as a command.
TEST(CommandBar, TopLevelItemsOpenTheirMenusForTheParent) {
    HMENU menu = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, 101, L"&Open");
    AppendMenuW(file, MF_STRING, 102, L"E&xit");
    HMENU help = CreatePopupMenu();
    AppendMenuW(help, MF_STRING, 201, L"&About");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    // The grayed flag on the popup entry is what the disabled second button is checked against
    // later.
    AppendMenuW(menu, MF_POPUP | MF_GRAYED, reinterpret_cast<UINT_PTR>(help), L"&Help");

    TestDialog dialog({}, 200, 100);
    std::vector<HMENU> opened;
    dialog.react = [&](HWND, UINT msg, WPARAM wParam, LPARAM) {
        // For this message wParam is the handle of the popup about to open.
        if (msg == WM_INITMENUPOPUP) opened.push_back(reinterpret_cast<HMENU>(wParam));
        return false;
    };
    HWND hwnd = dialog.CreateModeless();
    {
        CCommandBarCtrl bar;
        EXPECT_FALSE(bar.AttachMenu(menu));  // no window yet
        ASSERT_TRUE(bar.Create(hwnd, RECT{0, 0, 200, 24}));
        // A bar that already has its window refuses a second Create and keeps the first.
        EXPECT_EQ(bar.Create(hwnd, RECT{0, 0, 200, 24}), nullptr);
        // A handle value shifted by 1000 belongs to no menu made here, so attaching must fail
        // rather than use it.
        EXPECT_FALSE(
            bar.AttachMenu(reinterpret_cast<HMENU>(reinterpret_cast<std::uintptr_t>(file) + 1000)));
        ASSERT_TRUE(bar.AttachMenu(menu));
        ASSERT_TRUE(bar.AttachMenu(menu));  // again: the buttons are replaced, not added
        auto buttons = BarButtons(bar.GetToolbar());
        ASSERT_EQ(buttons.size(), 2);
        EXPECT_EQ(buttons[0]->text(), QString("&File"));
        EXPECT_TRUE(buttons[0]->isEnabled());
        EXPECT_FALSE(buttons[1]->isEnabled());

        // The answer has to be in place before the click, because the popup takes it when it
        // opens.
        uiscript::PushAnswer("popup", L"102");
        buttons[0]->click();
        PumpUntil([&] { return !dialog.commands.empty(); });
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened[0], file);
        // The pair holds the command id and the notification code, which is 0 for a menu choice.
        EXPECT_EQ(dialog.commands, (std::vector<std::pair<int, int>>{{102, 0}}));
        // Answers are cleared so that none is left for a later popup.
        uiscript::Reset();
        HWND barWindow = bar.m_hWnd;
        EXPECT_TRUE(IsWindow(barWindow));
        EXPECT_EQ(GetParent(barWindow), hwnd);
        // The object going takes its window with it.
        {
            CCommandBarCtrl other;
            other.Create(hwnd, RECT{0, 30, 200, 54});
            // The handle is copied out because the object is gone by the time IsWindow asks about
            // it.
            barWindow = other.m_hWnd;
        }
        EXPECT_FALSE(IsWindow(barWindow));
    }
    DestroyWindow(hwnd);
    DestroyMenu(menu);
}

namespace {

// Two 2 x 2 images for commands 102 and 201 (a separator between them takes none).
const std::uint32_t kImagePixels[] = {0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu,
                                      0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu};
// The picture is 4 wide and 2 high, so cut into 2 x 2 pieces it gives exactly two images.
const ImageTemplate kImage = {4, 2, kImagePixels};
const BitmapTemplate kBitmaps[] = {{600, &kImage}, {602, &kImage}};
// The first three entries serve toolbar 600, with 0 as the separator; the last three serve toolbar
// 602.
const WORD kItems[] = {102, 0, 201, 7, 8, 9};
// Both toolbars use the same 4-pixel-wide picture. Toolbar 600 needs 2 images, but 602 needs 3, or
// 6 pixels, which makes it the failing case.
const ToolbarTemplate kToolbars[] = {{600, 2, 2, kItems, 3}, {602, 2, 2, kItems + 3, 3}};
ResourceTable MakeTable() {
    ResourceTable table;
    table.bitmaps = kBitmaps;
    table.bitmapCount = 2;
    table.toolbars = kToolbars;
    table.toolbarCount = 2;
    return table;
}
// The table is static because SetProgramResources is handed its address, and the arrays it points
// to are static as well.
const ResourceTable kTable = MakeTable();

// Null stands both for an item without a bitmap and for a command the menu does not have.
HBITMAP ItemImage(HMENU menu, UINT command) {
    MENUITEMINFOW info;
    info.fMask = MIIM_BITMAP;
    return GetMenuItemInfoW(menu, command, FALSE, &info) ? info.hbmpItem : nullptr;
}

}  // namespace

// Images are lent to the menu items for the time the popup is open, so the test looks at them
// during the opening message and once more after closing.
TEST(CommandBar, MenuItemsShowTheImagesOfTheirCommandsWhileTheMenuIsOpen) {
    SetProgramResources(&kTable);
    HMENU menu = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, 101, L"&Open");
    AppendMenuW(file, MF_STRING, 102, L"E&xit");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    TestDialog dialog({}, 200, 100);
    HBITMAP shown = nullptr, plain = nullptr;
    dialog.react = [&](HWND, UINT msg, WPARAM, LPARAM) {
        // Command 101 has no toolbar button and serves as the item that must stay without an
        // image.
        if (msg == WM_INITMENUPOPUP) shown = ItemImage(file, 102), plain = ItemImage(file, 101);
        return false;
    };
    HWND hwnd = dialog.CreateModeless();
    {
        CCommandBarCtrl bar;
        ASSERT_TRUE(bar.Create(hwnd, RECT{0, 0, 200, 24}));
        ASSERT_TRUE(bar.AttachMenu(menu));
        ASSERT_TRUE(bar.LoadImages(600));
        EXPECT_FALSE(bar.LoadImages(601));  // no such toolbar
        EXPECT_FALSE(bar.LoadImages(602));  // three buttons, two images
        HBITMAP exit = bar.GetCommandImage(102);
        ASSERT_NE(exit, nullptr);
        EXPECT_NE(bar.GetCommandImage(201), nullptr);
        EXPECT_EQ(bar.GetCommandImage(101), nullptr);
        BITMAP info;
        ASSERT_TRUE(GetObjectW(exit, sizeof info, &info));
        EXPECT_EQ(info.bmWidth, 2);
        EXPECT_EQ(info.bmHeight, 2);

        // No item of the menu has the id 0, so the popup closes without choosing one of them.
        uiscript::PushAnswer("popup", L"0");
        bar.OpenMenu(0);
        // The item carries the very handle that GetCommandImage returns, not a copy.
        EXPECT_EQ(shown, exit);
        EXPECT_EQ(plain, nullptr);
        // Closed again: the menu, which outlives the bar, holds none of the bar's bitmaps.
        EXPECT_EQ(ItemImage(file, 102), nullptr);
        uiscript::Reset();
    }
    DestroyWindow(hwnd);
    DestroyMenu(menu);
    // The program resources are global, so the table is withdrawn before other tests run.
    SetProgramResources(nullptr);
}

// Checks the layout at two widths, then the conversion of an icon into a command image.
TEST(CommandBar, RightJustifiedItemsSitAtTheRightEndAndIconsBecomeItemImages) {
    HMENU menu = CreateMenu();
    HMENU tools = CreatePopupMenu();
    AppendMenuW(tools, MF_STRING, 301, L"Product");
    HMENU help = CreatePopupMenu();
    AppendMenuW(help, MF_STRING, 401, L"About");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(tools), L"&Tools");
    AppendMenuW(menu, MF_POPUP | MFT_RIGHTJUSTIFY, reinterpret_cast<UINT_PTR>(help), L"&Help");

    TestDialog dialog({}, 300, 100);
    HWND hwnd = dialog.CreateModeless();
    {
        CCommandBarCtrl bar;
        ASSERT_TRUE(bar.Create(hwnd, RECT{0, 0, 400, 24}));
        ASSERT_TRUE(bar.AttachMenu(menu));
        SetWindowPos(bar.m_hWnd, nullptr, 0, 0, 400, 24, SWP_NOZORDER);
        auto buttons = BarButtons(bar.GetToolbar());
        ASSERT_EQ(buttons.size(), 2);
        EXPECT_EQ(buttons[0]->geometry().left(), 0);
        // QRect::right() is the last pixel inside, so a button ending at the edge of a 400-wide
        // bar gives 399, and 1 is added.
        EXPECT_EQ(buttons[1]->geometry().right() + 1, 400);
        // Narrower, the gap shrinks and the right item follows the edge.
        SetWindowPos(bar.m_hWnd, nullptr, 0, 0, 300, 24, SWP_NOZORDER);
        // The buttons are collected again, so the check does not depend on the bar keeping the
        // same widgets across a resize.
        buttons = BarButtons(bar.GetToolbar());
        ASSERT_EQ(buttons.size(), 2);
        EXPECT_EQ(buttons[1]->geometry().right() + 1, 300);

        // The icon is deliberately larger than the 16 x 16 image expected below, so the test also
        // covers scaling.
        QImage green(32, 32, QImage::Format_ARGB32);
        green.fill(Qt::green);
        HICON icon = qtgdi::MakeIcon(green);
        ASSERT_TRUE(icon);
        EXPECT_TRUE(bar.AddIcon(icon, 301));
        EXPECT_FALSE(bar.AddIcon(nullptr, 302));
        // The icon goes before the image is read, which shows that the bar keeps a bitmap of its
        // own.
        DestroyIcon(icon);
        BITMAP shown;
        ASSERT_TRUE(GetObjectW(bar.GetCommandImage(301), sizeof shown, &shown));
        EXPECT_EQ(shown.bmWidth, 16);
        EXPECT_EQ(shown.bmHeight, 16);
        EXPECT_EQ(bar.GetCommandImage(302), nullptr);
    }
    DestroyWindow(hwnd);
    DestroyMenu(menu);
}
