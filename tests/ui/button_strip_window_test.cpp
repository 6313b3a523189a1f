/*
 * Drives a strip of buttons through window messages, as a parent window and its code would. The
 * fixture owns a parent whose procedure logs each WM_COMMAND, so a test creates the strip as its
 * child, clicks a button with BM_CLICK and reads what arrived. Toolbar messages query and change
 * the buttons, while menu buttons take their choice from a popup answer that is scripted before
 * the click.
 */
#include "ui/main/button_strip_window.h"

#include "platform/ui_script.h"
#include "platform/win_ctrl.h"
#include "platform/win_dialog.h"
#include "platform/win_menu.h"
#include "platform/win_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A parent that keeps the commands it is sent, with the sender.
struct CommandLog {
    std::vector<std::pair<WPARAM, LPARAM>> commands;
};

// The log's address travels as the creation parameter and is stored at WM_NCCREATE, because the
// WM_COMMAND branch dereferences it.
LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    if (msg == WM_COMMAND)
        reinterpret_cast<CommandLog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))->commands.emplace_back(wParam, lParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class ButtonStripWindowTest : public ::testing::Test {
protected:
    ButtonStripWindowTest() {
        // A class name can be registered only once per process, while the fixture is built anew
        // for each test, hence the static.
        static const bool registered = [] {
            WNDCLASSEXW wc;
            wc.lpfnWndProc = ParentProc;
            wc.lpszClassName = L"ZoStripParent";
            return RegisterClassExW(&wc) != 0;
        }();
        EXPECT_TRUE(registered);
        parent = CreateWindowExW(0, L"ZoStripParent", L"", 0, 0, 0, 800, 100, nullptr, nullptr, nullptr, &log);
    }
    ~ButtonStripWindowTest() override {
        // Members are destroyed after this body, so log outlives the window that points to it.
        DestroyWindow(parent);
        uiscript::Reset();
    }

    CommandLog log;
    HWND parent;
};

TEST_F(ButtonStripWindowTest, CommandButtonsReportAndFollowEnableRequests) {
    HWND strip = ButtonStripWindow::Create(parent, 7, 0, 0,
                                           {{101, L"One", nullptr}, {102, L"Two", nullptr}, {103, L"Three", nullptr}});
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(SendMessageW(strip, TB_BUTTONCOUNT, 0, 0), 3);

    SendMessageW(GetDlgItem(strip, 102), BM_CLICK, 0, 0);
    ASSERT_EQ(log.commands.size(), 1u);
    EXPECT_EQ(log.commands[0].first, 102u);  // high word 0
    // The sender is the strip, not the button clicked inside it.
    EXPECT_EQ(log.commands[0].second, reinterpret_cast<LPARAM>(strip));

    EXPECT_TRUE(SendMessageW(strip, TB_ENABLEBUTTON, 103, FALSE));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(strip, 103)));
    EXPECT_FALSE(SendMessageW(strip, TB_ISBUTTONENABLED, 103, 0));
    SendMessageW(strip, TB_ENABLEBUTTON, 103, TRUE);
    EXPECT_TRUE(SendMessageW(strip, TB_ISBUTTONENABLED, 103, 0));
    EXPECT_FALSE(SendMessageW(strip, TB_ENABLEBUTTON, 999, FALSE));  // not a button of the strip
}

TEST_F(ButtonStripWindowTest, DeletingAButtonClosesTheGap) {
    HWND strip = ButtonStripWindow::Create(parent, 7, 0, 0,
                                           {{101, L"One", nullptr}, {102, L"Two", nullptr}, {103, L"Three", nullptr}});
    RECT second{};
    GetWindowRect(GetDlgItem(strip, 102), &second);
    const LRESULT before = SendMessageW(strip, TB_GETIDEALWIDTH, 0, 0);
    // TB_DELETEBUTTON takes a position, unlike TB_ENABLEBUTTON, which takes a command id: 1
    // removes button 102, and 103 moves from index 2 to 1.
    EXPECT_TRUE(SendMessageW(strip, TB_DELETEBUTTON, 1, 0));
    EXPECT_EQ(GetDlgItem(strip, 102), nullptr);
    EXPECT_EQ(SendMessageW(strip, TB_BUTTONCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(strip, TB_COMMANDTOINDEX, 103, 0), 1);
    RECT third{};
    GetWindowRect(GetDlgItem(strip, 103), &third);
    // Both rectangles are in screen coordinates and the strip has not moved, so equal left edges
    // mean no gap is left.
    EXPECT_EQ(third.left, second.left);
    EXPECT_LT(SendMessageW(strip, TB_GETIDEALWIDTH, 0, 0), before);
    EXPECT_FALSE(SendMessageW(strip, TB_DELETEBUTTON, 5, 0));
}

TEST_F(ButtonStripWindowTest, MenuButtonsReportTheChosenCommand) {
    HMENU menu = CreateMenu();
    HMENU tools = CreatePopupMenu();
    AppendMenuW(tools, MF_STRING, 42789, L"Log");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(tools), L"&Tools && more");
    HWND strip = ButtonStripWindow::Create(parent, 8, 0, 0, ButtonStripWindow::MenuButtons(menu));
    ASSERT_EQ(SendMessageW(strip, TB_BUTTONCOUNT, 0, 0), 1);
    HWND button = GetWindow(strip, GW_CHILD);
    wchar_t text[32] = {};
    GetWindowTextW(button, text, 32);
    EXPECT_STREQ(text, L"Tools & more");

    // 42789 fits the low word of WPARAM but would turn into -22747 as a signed 16-bit number, so
    // it also checks that the id stays unsigned.
    uiscript::PushAnswer("popup", L"42789");
    SendMessageW(button, BM_CLICK, 0, 0);
    uiscript::PushAnswer("popup", L"0");  // closed without a choice
    SendMessageW(button, BM_CLICK, 0, 0);
    ASSERT_EQ(log.commands.size(), 1u);
    EXPECT_EQ(log.commands[0].first, 42789u);
    // A popup appended with MF_POPUP belongs to its menu, so this frees tools as well.
    DestroyMenu(menu);
}

}  // namespace
