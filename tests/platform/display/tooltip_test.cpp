/*
 * Tests the tooltip control in its two uses: tips that appear on hovering over a window, and a
 * tracking tip that the program places and shows itself. Tools are described by a TOOLINFOW and
 * registered with TTM_ADDTOOLW; the owner window and the tool's id then name the tool in later
 * messages. Hovering is played by a Qt help event on the tool's widget, and its text is either
 * fixed or asked of the dialog through WM_NOTIFY. The tracking tip is checked both through its
 * window and through the QLabel that draws it.
 */
#include "platform/display/qt_view.h"
#include "platform/display/win_tooltip.h"
#include "platform/display/win_trackbar.h"
#include "tests/platform/display/test_dialog.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>

#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

namespace {

// Returns the tip the widget holds once the event is handled. A text set by an earlier hover may
// still be there, so an empty result also means that an old tip was cleared.
QString Hover(HWND window) {
    QWidget* w = qtview::WidgetOf(window);
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(w, &help);
    return w->toolTip();
}

// Describes a tool that is itself a window: with TTF_IDISHWND the id is the window's handle. The
// structure holds just a pointer to the text, which must stay valid while messages use it. The
// cast is there because lpszText is not const.
TOOLINFOW ToolFor(HWND owner, HWND window, const wchar_t* text,
                  UINT flags = TTF_IDISHWND | TTF_SUBCLASS) {
    TOOLINFOW info;
    info.uFlags = flags;
    info.hwnd = owner;
    info.uId = reinterpret_cast<UINT_PTR>(window);
    info.lpszText = const_cast<wchar_t*>(text);
    return info;
}

}  // namespace

// One button has a fixed text and the other has its text asked for. The tools are then changed,
// switched off, removed and finally left without their tooltip window, in that order.
TEST(Tooltip, WindowsShowFixedOrAskedTips) {
    TestDialog dialog(
        {Item(WC_BUTTON, L"a", 11, 0, 5, 5, 40, 14), Item(WC_BUTTON, L"b", 12, 0, 50, 5, 40, 14)});
    std::vector<UINT_PTR> askedFor;
    dialog.react = [&](HWND, UINT msg, WPARAM, LPARAM lParam) {
        if (msg != WM_NOTIFY || reinterpret_cast<NMHDR*>(lParam)->code != TTN_GETDISPINFOW)
            return false;
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        askedFor.push_back(info->hdr.idFrom);
        // The id is recorded first, so the size is 1 at the first question. Different answers make
        // it visible if an old text is shown in place of a new one.
        std::wcsncpy(info->szText, askedFor.size() == 1 ? L"50 %" : L"75 %", 79);
        return true;
    };
    HWND hwnd = dialog.CreateModeless();
    HWND a = GetDlgItem(hwnd, 11), b = GetDlgItem(hwnd, 12);
    HWND tips = CreateWindowExW(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_NOPREFIX, 0, 0, 0, 0,
                                hwnd, nullptr, nullptr, nullptr);
    ASSERT_NE(tips, nullptr);
    TOOLINFOW fixed = ToolFor(hwnd, a, L"Browse for folder");
    // LPSTR_TEXTCALLBACKW is a marker and not a text: it makes the control ask the owner with
    // TTN_GETDISPINFOW.
    TOOLINFOW asked = ToolFor(hwnd, b, LPSTR_TEXTCALLBACKW);
    // Without TTF_IDISHWND the id does not stand for a window, and the control refuses the tool;
    // the count of 2 below confirms that it was not added.
    TOOLINFOW notWindow = ToolFor(hwnd, a, L"x", TTF_SUBCLASS);
    EXPECT_FALSE(SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&notWindow)));
    ASSERT_TRUE(SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&fixed)));
    ASSERT_TRUE(SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&asked)));
    EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 2);

    EXPECT_EQ(Hover(a), QString("Browse for folder"));
    // A text asked for is asked again each time: it may change (a trackbar's position).
    EXPECT_EQ(Hover(b), QString("50 %"));
    EXPECT_EQ(Hover(b), QString("75 %"));
    EXPECT_EQ(askedFor, (std::vector<UINT_PTR>{reinterpret_cast<UINT_PTR>(b),
                                               reinterpret_cast<UINT_PTR>(b)}));

    // The same owner and id as the first tool, so the message finds that tool and changes its
    // text.
    TOOLINFOW update = ToolFor(hwnd, a, L"Open output folder");
    SendMessageW(tips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&update));
    EXPECT_EQ(Hover(a), QString("Open output folder"));
    SendMessageW(tips, TTM_ACTIVATE, FALSE, 0);
    EXPECT_EQ(Hover(a), QString());
    SendMessageW(tips, TTM_ACTIVATE, TRUE, 0);
    // The structure still carries the old text, which does not matter: the tool is found by its
    // owner and id.
    SendMessageW(tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&fixed));
    EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 1);
    // Clears what the widget may still hold, so the next check shows that hovering sets no new
    // tip.
    qtview::WidgetOf(a)->setToolTip(QString());
    EXPECT_EQ(Hover(a), QString());
    DestroyWindow(tips);
    // With the tooltip gone its tools ask nothing more.
    Hover(b);
    // Still the two questions from before the tooltip was destroyed.
    EXPECT_EQ(askedFor.size(), 2u);
    DestroyWindow(hwnd);
}

// Goes through the states of a tracking tip: active without a text, shown once a text comes, moved
// and resized, then switched off. Being active and being visible are checked apart, since the
// first does not imply the second.
TEST(Tooltip, ATrackingTipShowsWhereAndWhileTheProgramSays) {
    TestDialog dialog({Item(TRACKBAR_CLASSW, L"", 8, 0, 5, 5, 150, 14),
                       Item(WC_BUTTON, L"b", 12, 0, 5, 30, 40, 14)});
    HWND hwnd = dialog.CreateModeless();
    ShowWindow(hwnd, SW_SHOW);
    HWND bar = GetDlgItem(hwnd, 8);
    HWND tips = CreateWindowExW(WS_EX_TRANSPARENT, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_NOPREFIX,
                                0, 0, 0, 0, bar, nullptr, nullptr, nullptr);
    ASSERT_NE(tips, nullptr);
    TOOLINFOW tracked = ToolFor(hwnd, bar, L"",
                                TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT);
    // A tool without TTF_TRACK, there to show that TTM_TRACKACTIVATE refuses it.
    TOOLINFOW hovered = ToolFor(hwnd, GetDlgItem(hwnd, 12), L"plain");
    ASSERT_TRUE(SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tracked)));
    ASSERT_TRUE(SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&hovered)));
    EXPECT_FALSE(SendMessageW(tips, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&hovered)));
    EXPECT_TRUE(Hover(bar).isEmpty());  // never on hovering
    auto* label = qobject_cast<QLabel*>(qtview::WidgetOf(tips));
    ASSERT_NE(label, nullptr);
    // Reads the window's rectangle anew at each use, because the tip moves and changes size
    // between the checks.
    const auto rect = [&] {
        RECT r;
        GetWindowRect(tips, &r);
        return r;
    };

    // Without a text there is nothing to show.
    SendMessageW(tips, TTM_TRACKPOSITION, 0, MAKELPARAM(300, 200));
    // Switching on succeeds although the text is empty. The tip remembers it, so the text set
    // below is enough to show it, at the position sent while it was hidden.
    EXPECT_TRUE(SendMessageW(tips, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tracked)));
    EXPECT_FALSE(IsWindowVisible(tips));

    tracked.lpszText = const_cast<wchar_t*>(L"50% | -6.02dB");
    SendMessageW(tips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tracked));
    EXPECT_TRUE(IsWindowVisible(tips));
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), QString("50% | -6.02dB"));
    EXPECT_EQ(rect().left, 300);
    EXPECT_EQ(rect().top, 200);
    EXPECT_GT(rect().bottom - rect().top, 0);
    EXPECT_EQ(label->geometry().topLeft(), QPoint(300, 200));
    const LONG shortWidth = rect().right - rect().left;

    tracked.lpszText = const_cast<wchar_t*>(L"100% | 0.00dB and more");
    SendMessageW(tips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tracked));
    // The coordinates are signed 16-bit words: -20 travels as 65516 and must come back as -20, as
    // happens on a screen left of the main one.
    SendMessageW(tips, TTM_TRACKPOSITION, 0, MAKELPARAM(-20, 190));
    EXPECT_EQ(label->text(), QString("100% | 0.00dB and more"));
    EXPECT_GT(rect().right - rect().left, shortWidth);  // the tip fits its text
    EXPECT_EQ(rect().left, -20);
    EXPECT_EQ(rect().top, 190);

    EXPECT_TRUE(SendMessageW(tips, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tracked)));
    EXPECT_FALSE(IsWindowVisible(tips));
    EXPECT_FALSE(label->isVisible());
    // Moving a hidden tip does not show it.
    SendMessageW(tips, TTM_TRACKPOSITION, 0, MAKELPARAM(10, 10));
    EXPECT_FALSE(IsWindowVisible(tips));
    DestroyWindow(hwnd);
}
