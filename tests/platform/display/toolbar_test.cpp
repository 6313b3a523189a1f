/*
 * Drives toolbars inside test dialogs with TB_ messages and checks the answers against the Qt
 * buttons that stand for them. Messages go in through SendMessageW, while clicks and hovering
 * start at the QToolButton and come back to the dialog as WM_COMMAND or WM_NOTIFY. In each test
 * that adds buttons, TB_BUTTONSTRUCTSIZE has to come before the TB_ADDBUTTONSW that is meant to
 * succeed. Some messages name a button by command id and others by index, and the tests depend on
 * the difference. The last test runs in a child process, because it ends that process with a
 * toolbar still alive.
 */
#include "platform/display/qt_view.h"
#include "platform/display/win_image_list.h"
#include "platform/display/win_toolbar.h"
#include "tests/platform/display/test_dialog.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <vector>

namespace {

// Finds a button by the command id kept in its "zo_command" property. isVisibleTo asks whether the
// button itself is hidden, so it also works while the dialog is not on the screen. A hidden button
// gives nullptr just as an unknown id does, which the tests use as their check for hiding.
QToolButton* ButtonOf(HWND toolbar, int id) {
    for (auto* b : qtview::WidgetOf(toolbar)->findChildren<QToolButton*>())
        if (b->property("zo_command").toInt() == id && b->isVisibleTo(b->parentWidget())) return b;
    return nullptr;
}

}  // namespace

// Follows three buttons through adding, clicking, changes of state and deleting. The steps build
// on each other: the check state left by the clicks and the indexes left by the deletion matter to
// later lines.
TEST(Toolbar, ButtonsStatesAndClicks) {
    TestDialog dialog({Item(TOOLBARCLASSNAME, L"", 50, 0, 0, 0, 200, 20)});
    HWND hwnd = dialog.CreateModeless();
    HWND bar = GetDlgItem(hwnd, 50);
    ASSERT_NE(bar, nullptr);

    TBBUTTON buttons[3];
    buttons[0].idCommand = 101;
    buttons[0].fsState = TBSTATE_ENABLED;
    buttons[0].iString = reinterpret_cast<INT_PTR>(L"Convert");
    // The separator has no command but takes index 1, so command 102 is found at index 2 and the
    // count is 3.
    buttons[1].fsStyle = TBSTYLE_SEP;
    buttons[2].idCommand = 102;
    buttons[2].fsState = TBSTATE_ENABLED;
    buttons[2].fsStyle = TBSTYLE_CHECK;
    // Without the structure size the buttons are not read.
    EXPECT_FALSE(SendMessageW(bar, TB_ADDBUTTONSW, 3, reinterpret_cast<LPARAM>(buttons)));
    SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    ASSERT_TRUE(SendMessageW(bar, TB_ADDBUTTONSW, 3, reinterpret_cast<LPARAM>(buttons)));
    EXPECT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(bar, TB_COMMANDTOINDEX, 102, 0), 2);
    // An unknown command answers -1, because 0 is a real index and also a real state with no bits
    // set.
    EXPECT_EQ(SendMessageW(bar, TB_COMMANDTOINDEX, 999, 0), -1);
    EXPECT_EQ(SendMessageW(bar, TB_GETSTATE, 999, 0), -1);
    TBBUTTON read;
    ASSERT_TRUE(SendMessageW(bar, TB_GETBUTTON, 2, reinterpret_cast<LPARAM>(&read)));
    EXPECT_EQ(read.idCommand, 102);
    EXPECT_EQ(read.fsStyle, TBSTYLE_CHECK);
    // Three buttons have the indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_FALSE(SendMessageW(bar, TB_GETBUTTON, 3, reinterpret_cast<LPARAM>(&read)));
    ASSERT_NE(ButtonOf(bar, 101), nullptr);
    EXPECT_EQ(ButtonOf(bar, 101)->text(), QString("Convert"));

    // A click reaches the parent as a command; a check button toggles first.
    ButtonOf(bar, 101)->click();
    ButtonOf(bar, 102)->click();
    EXPECT_EQ(dialog.commands,
              (std::vector<std::pair<int, int>>{{101, BN_CLICKED}, {102, BN_CLICKED}}));
    // The first click checked the button; the second one below clears it again.
    EXPECT_TRUE(SendMessageW(bar, TB_ISBUTTONCHECKED, 102, 0));
    ButtonOf(bar, 102)->click();
    EXPECT_FALSE(SendMessageW(bar, TB_ISBUTTONCHECKED, 102, 0));

    // States set by the program show on the widget and raise no command.
    dialog.commands.clear();
    // The new state travels in the low word of lParam, hence MAKELONG; wParam is the command id.
    EXPECT_TRUE(SendMessageW(bar, TB_ENABLEBUTTON, 101, MAKELONG(FALSE, 0)));
    EXPECT_FALSE(SendMessageW(bar, TB_ISBUTTONENABLED, 101, 0));
    EXPECT_FALSE(ButtonOf(bar, 101)->isEnabled());
    // Qt ignores click() on a disabled button, so this must add nothing to the commands checked
    // below.
    ButtonOf(bar, 101)->click();
    EXPECT_TRUE(SendMessageW(bar, TB_CHECKBUTTON, 102, MAKELONG(TRUE, 0)));
    EXPECT_TRUE(ButtonOf(bar, 102)->isChecked());
    EXPECT_TRUE(dialog.commands.empty());
    // TB_SETSTATE replaces the whole state: the button was checked just above, and the answer on
    // the next line no longer has that bit.
    EXPECT_TRUE(SendMessageW(bar, TB_SETSTATE, 102, TBSTATE_ENABLED | TBSTATE_HIDDEN));
    EXPECT_EQ(SendMessageW(bar, TB_GETSTATE, 102, 0), TBSTATE_ENABLED | TBSTATE_HIDDEN);
    EXPECT_EQ(ButtonOf(bar, 102), nullptr);
    EXPECT_FALSE(SendMessageW(bar, TB_ENABLEBUTTON, 999, MAKELONG(TRUE, 0)));

    // Deleting goes by index, not by command. Removing index 0 moves 102 from index 2 to 1, and
    // with two buttons left index 5 is refused.
    EXPECT_TRUE(SendMessageW(bar, TB_DELETEBUTTON, 0, 0));
    EXPECT_FALSE(SendMessageW(bar, TB_DELETEBUTTON, 5, 0));
    EXPECT_EQ(SendMessageW(bar, TB_COMMANDTOINDEX, 102, 0), 1);
    DestroyWindow(hwnd);
}

// Two buttons that stand for one place (play and pause) swap by hiding one and showing the other.
TEST(Toolbar, HiddenButtonsTakeNoRoomAndShowAgain) {
    TestDialog dialog({Item(TOOLBARCLASSNAME, L"", 50, 0, 0, 0, 200, 20)});
    HWND hwnd = dialog.CreateModeless();
    HWND bar = GetDlgItem(hwnd, 50);
    TBBUTTON buttons[3];
    for (int i = 0; i < 3; ++i) {
        // Commands 201, 202 and 203 get the indexes 0, 1 and 2. Hiding below names 202 by command,
        // while TB_GETITEMRECT asks for the same button as index 1.
        buttons[i].idCommand = 201 + i;
        buttons[i].fsState = TBSTATE_ENABLED;
    }
    SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    ASSERT_TRUE(SendMessageW(bar, TB_ADDBUTTONSW, 3, reinterpret_cast<LPARAM>(buttons)));
    RECT before;
    SendMessageW(bar, TB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&before));

    EXPECT_TRUE(SendMessageW(bar, TB_HIDEBUTTON, 202, MAKELONG(TRUE, 0)));
    EXPECT_TRUE(SendMessageW(bar, TB_ISBUTTONHIDDEN, 202, 0));
    EXPECT_FALSE(SendMessageW(bar, TB_ISBUTTONHIDDEN, 201, 0));
    // Hiding adds a bit and leaves the enabled one, so the button comes back usable.
    EXPECT_EQ(SendMessageW(bar, TB_GETSTATE, 202, 0), TBSTATE_ENABLED | TBSTATE_HIDDEN);
    EXPECT_EQ(ButtonOf(bar, 202), nullptr);
    RECT hidden, after;
    SendMessageW(bar, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&hidden));
    SendMessageW(bar, TB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&after));
    // The hidden button keeps its index but its rectangle has no width.
    EXPECT_EQ(hidden.right, hidden.left);
    EXPECT_LT(after.left, before.left);  // the next button moved into the room

    EXPECT_TRUE(SendMessageW(bar, TB_HIDEBUTTON, 202, MAKELONG(FALSE, 0)));
    EXPECT_FALSE(SendMessageW(bar, TB_ISBUTTONHIDDEN, 202, 0));
    EXPECT_NE(ButtonOf(bar, 202), nullptr);
    SendMessageW(bar, TB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&after));
    // Back to exactly the old place: hiding and showing must not leave a shift behind.
    EXPECT_EQ(after.left, before.left);
    EXPECT_FALSE(SendMessageW(bar, TB_HIDEBUTTON, 999, MAKELONG(TRUE, 0)));
    DestroyWindow(hwnd);
}

// Both toolbars get the same commands and differ in TBSTYLE_TOOLTIPS, so a difference in their
// tips comes from that style. The parent answers in two ways, and the list of ids it was asked for
// shows which answers the toolbar keeps.
TEST(Toolbar, TipsComeFromTheParentWithTheTooltipStyle) {
    TestDialog dialog({Item(TOOLBARCLASSNAME, L"", 50, TBSTYLE_TOOLTIPS, 0, 0, 200, 20),
                       Item(TOOLBARCLASSNAME, L"", 51, 0, 0, 30, 200, 20)});
    std::vector<UINT_PTR> askedFor;
    dialog.react = [&](HWND, UINT msg, WPARAM, LPARAM lParam) {
        if (msg != WM_NOTIFY || reinterpret_cast<NMHDR*>(lParam)->code != TTN_GETDISPINFOW)
            return false;
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        askedFor.push_back(info->hdr.idFrom);
        // Command 7 copies its text into szText and sets TTF_DI_SETITEM, which tells the toolbar
        // to store it. Command 8 hands over a pointer without that flag, so it is asked again at
        // the next hovering.
        if (info->hdr.idFrom == 7) {
            // szText holds 80 characters; 79 leaves room for the terminating zero.
            std::wcsncpy(info->szText, L"Browse for folder", 79);
            info->uFlags |= TTF_DI_SETITEM;
        } else {
            // Static, because the text is read after this handler has returned.
            static wchar_t other[] = L"Open output folder";
            info->lpszText = other;
        }
        return true;
    };
    HWND hwnd = dialog.CreateModeless();
    TBBUTTON buttons[2];
    buttons[0].idCommand = 7;
    buttons[0].fsState = TBSTATE_ENABLED;
    buttons[1].idCommand = 8;
    buttons[1].fsState = TBSTATE_ENABLED;
    for (int id : {50, 51}) {
        HWND bar = GetDlgItem(hwnd, id);
        SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        SendMessageW(bar, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(buttons));
    }
    // Sends the help event straight to the button, so no pointer movement or delay is needed.
    // sendEvent returns after the event is handled, and the tip can be read at once.
    auto hover = [&](int barId, int command) {
        QToolButton* shown = ButtonOf(GetDlgItem(hwnd, barId), command);
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), shown->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(shown, &help);
        return shown->toolTip();
    };
    EXPECT_EQ(hover(50, 7), QString("Browse for folder"));
    EXPECT_EQ(hover(50, 8), QString("Open output folder"));
    EXPECT_EQ(hover(50, 7), QString("Browse for folder"));  // kept: not asked again
    EXPECT_EQ(hover(50, 8), QString("Open output folder"));
    // Four hovers make three questions: 7 once, since its text was stored, and 8 both times.
    EXPECT_EQ(askedFor, (std::vector<UINT_PTR>{7, 8, 8}));
    // Without the style nothing is asked and no tip shows.
    EXPECT_EQ(hover(51, 7), QString());
    EXPECT_EQ(askedFor.size(), 3u);
    DestroyWindow(hwnd);
}

// Gives each list its own colour, so one pixel of a button's icon tells which list it was drawn
// from.
TEST(Toolbar, ButtonsShowTheirImagesPerState) {
    TestDialog dialog({Item(TOOLBARCLASSNAME, L"", 50, 0, 0, 0, 200, 20)});
    HWND hwnd = dialog.CreateModeless();
    HWND bar = GetDlgItem(hwnd, 50);
    // Two 2x2 images a list: normal images green, disabled ones gray.
    auto listOf = [](std::uint32_t colour) {
        // A strip of 4 by 2 pixels cut into images 2 wide gives two images, with the indexes 0 and
        // 1.
        std::vector<std::uint32_t> pixels(4 * 2, colour);
        HBITMAP strip = CreateBitmap(4, 2, 1, 32, pixels.data());
        HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR32, 2, 0);
        ImageList_Add(list, strip, nullptr);
        // ImageList_Add copies the pixels, so the bitmap can go while the list lives on.
        DeleteObject(strip);
        return list;
    };
    HIMAGELIST normal = listOf(0xFF00FF00u), disabled = listOf(0xFF808080u),
               pressed = listOf(0xFF0000FFu);
    // The answer is the list set before, and there was none yet.
    EXPECT_EQ(SendMessageW(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(normal)), 0);
    SendMessageW(bar, TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(disabled));
    SendMessageW(bar, TB_SETPRESSEDIMAGELIST, 0, reinterpret_cast<LPARAM>(pressed));
    EXPECT_EQ(SendMessageW(bar, TB_GETIMAGELIST, 0, 0), reinterpret_cast<LRESULT>(normal));
    TBBUTTON buttons[2];
    buttons[0].idCommand = 1;
    buttons[0].iBitmap = 1;
    buttons[0].fsState = TBSTATE_ENABLED;
    buttons[1].idCommand = 2;
    buttons[1].iBitmap = 5;  // no such image
    buttons[1].fsState = TBSTATE_ENABLED;
    SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageW(bar, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(buttons));
    // Asks for the icon at the images' own size, so no scaling mixes colours. A button without an
    // image gives an invalid colour, which the check for command 2 uses.
    auto pixel = [&](int id, QIcon::Mode mode) {
        QIcon icon = ButtonOf(bar, id)->icon();
        return icon.isNull() ? QColor() : icon.pixmap(QSize(2, 2), mode).toImage().pixelColor(1, 1);
    };
    EXPECT_EQ(pixel(1, QIcon::Normal), QColor(0, 255, 0));
    // Held down, the button shows its pressed image; let go, its normal one again.
    QToolButton* held = ButtonOf(bar, 1);
    // setDown changes the look without raising pressed(), so the signal is sent by hand, and
    // released() likewise below.
    held->setDown(true);
    emit held->pressed();
    EXPECT_EQ(pixel(1, QIcon::Normal), QColor(0, 0, 255));
    held->setDown(false);
    emit held->released();
    EXPECT_EQ(pixel(1, QIcon::Normal), QColor(0, 255, 0));
    SendMessageW(bar, TB_ENABLEBUTTON, 1, MAKELONG(FALSE, 0));
    EXPECT_EQ(pixel(1, QIcon::Disabled), QColor(128, 128, 128));
    EXPECT_FALSE(pixel(2, QIcon::Normal).isValid());
    // The toolbar goes before the lists: that they can still be destroyed afterwards shows that it
    // did not free them.
    DestroyWindow(hwnd);
    // The lists stay the caller's.
    EXPECT_TRUE(ImageList_Destroy(normal));
    EXPECT_TRUE(ImageList_Destroy(disabled));
    EXPECT_TRUE(ImageList_Destroy(pressed));
}

// Qt ends the process with exit() when the display connection breaks: a toolbar still alive then,
// with the images it made, must not take the process down on its way out (the image lists' table
// may be gone before the windows' controls).
namespace {

// std::exit runs the destructors of static objects but not those of locals, so the dialog and its
// toolbar are still there while the process shuts down. The exit code is 0 when the bitmap was
// added as image 0, and 2 otherwise, so a failed setup is not taken for a good ending.
[[noreturn]] void ExitWithALiveToolbar() {
    TestDialog dialog({Item(TOOLBARCLASSNAME, L"", 50, 0, 0, 0, 200, 20)});
    HWND bar = GetDlgItem(dialog.CreateModeless(), 50);
    std::vector<std::uint32_t> pixels(16 * 15, 0xFF00FF00u);
    // With a null instance the second member is a bitmap handle and not a resource id.
    TBADDBITMAP added{nullptr,
                      reinterpret_cast<UINT_PTR>(CreateBitmap(16, 15, 1, 32, pixels.data()))};
    std::exit(SendMessageW(bar, TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&added)) == 0 ? 0 : 2);
}

}  // namespace

// The threadsafe style starts the test program afresh for the child instead of only forking, which
// matters when other threads may be running. A crash during shutdown gives something other than
// exit code 0 and fails the test.
TEST(ToolbarDeathTest, ExitWithALiveToolbarAndItsImagesEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitWithALiveToolbar(), testing::ExitedWithCode(0), "");
}
