/*
 * Attaches a two-entry menu to a command bar inside a dialog and clicks an entry with a scripted
 * popup answer. The click announces the submenu to the dialog through WM_INITMENUPOPUP, and the
 * chosen command id then arrives there too. The bar must be created before a menu can be attached,
 * and its window lives no longer than the bar object.
 */
#include "platform/command_bar_ctrl.h"
#include "platform/qt_view.h"
#include "platform/ui_script.h"
#include "tests/platform_qt/test_dialog.h"

#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Asks for visibility relative to the parent, because isVisible would be false for all buttons
// while the dialog itself is hidden.
QList<QToolButton*> BarButtons(HWND toolbar) {
    QList<QToolButton*> shown;
    for (auto* b : qtview::WidgetOf(toolbar)->findChildren<QToolButton*>())
        if (b->isVisibleTo(b->parentWidget())) shown.push_back(b);
    return shown;
}

}  // namespace

TEST(CommandBar, TopLevelItemsOpenTheirMenusForTheParent) {
    HMENU menu = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, 101, L"&Open");
    AppendMenuW(file, MF_STRING, 102, L"E&xit");
    HMENU help = CreatePopupMenu();
    AppendMenuW(help, MF_STRING, 201, L"&About");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    AppendMenuW(menu, MF_POPUP | MF_GRAYED, reinterpret_cast<UINT_PTR>(help), L"&Help");

    TestDialog dialog({}, 200, 100);
    std::vector<HMENU> opened;
    dialog.react = [&](HWND, UINT msg, WPARAM wParam, LPARAM) {
        if (msg == WM_INITMENUPOPUP) opened.push_back(reinterpret_cast<HMENU>(wParam));
        return false;
    };
    HWND hwnd = dialog.CreateModeless();
    {
        CCommandBarCtrl bar;
        EXPECT_FALSE(bar.AttachMenu(menu));  // no window yet
        ASSERT_TRUE(bar.Create(hwnd, RECT{0, 0, 200, 24}));
        EXPECT_EQ(bar.Create(hwnd, RECT{0, 0, 200, 24}), nullptr);
        // A value 1000 past a real handle names no menu and must be refused.
        EXPECT_FALSE(bar.AttachMenu(reinterpret_cast<HMENU>(reinterpret_cast<std::uintptr_t>(file) + 1000)));
        ASSERT_TRUE(bar.AttachMenu(menu));
        ASSERT_TRUE(bar.AttachMenu(menu));  // again: the buttons are replaced, not added
        auto buttons = BarButtons(bar.GetToolbar());
        ASSERT_EQ(buttons.size(), 2);
        EXPECT_EQ(buttons[0]->text(), QString("&File"));
        EXPECT_TRUE(buttons[0]->isEnabled());
        EXPECT_FALSE(buttons[1]->isEnabled());

        // The answer has to be queued before the click, since the popup takes it in place of a
        // user's choice. Here it picks 102, the second item.
        uiscript::PushAnswer("popup", L"102");
        buttons[0]->click();
        PumpUntil([&] { return !dialog.commands.empty(); });
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened[0], file);
        EXPECT_EQ(dialog.commands, (std::vector<std::pair<int, int>>{{102, 0}}));
        uiscript::Reset();
        HWND barWindow = bar.m_hWnd;
        EXPECT_TRUE(IsWindow(barWindow));
        EXPECT_EQ(GetParent(barWindow), hwnd);
        // The object going takes its window with it.
        {
            CCommandBarCtrl other;
            other.Create(hwnd, RECT{0, 30, 200, 54});
            barWindow = other.m_hWnd;
        }
        EXPECT_FALSE(IsWindow(barWindow));
    }
    DestroyWindow(hwnd);
    // Destroying the menu bar also destroys the submenus attached to it, so they need no calls of
    // their own.
    DestroyMenu(menu);
}
