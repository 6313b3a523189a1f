#include "platform/display/image_list_qt.h"
#include "platform/display/qt_view.h"
#include "platform/display/win_tab.h"
#include "tests/platform/display/test_dialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTabBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void InsertTab(HWND tab, int at, const wchar_t* text) {
    TCITEMW item;
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<wchar_t*>(text);
    item.lParam = 100 + at;
    SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
}

struct LinkSeen {
    UINT code;
    int index;
    std::wstring url;
    bool operator==(const LinkSeen&) const = default;
};

}  // namespace

TEST(TabControl, ProgramSelectionIsSilentAndTheUsersChoiceCanBeKept) {
    TestDialog dialog({Item(WC_TABCONTROL, L"", 300, WS_TABSTOP, 5, 5, 180, 20)});
    bool keep = false;
    dialog.react = [&](HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
        if (msg != WM_NOTIFY || reinterpret_cast<NMHDR*>(lParam)->code != TCN_SELCHANGING)
            return false;
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, keep ? TRUE : FALSE);
        return true;
    };
    HWND hwnd = dialog.CreateModeless();
    HWND tab = GetDlgItem(hwnd, 300);
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), -1);
    InsertTab(tab, 0, L"General");
    InsertTab(tab, 1, L"Copyrights");
    InsertTab(tab, 1, L"Computer");
    EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 3);
    wchar_t text[5];
    TCITEMW item;
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text;
    item.cchTextMax = 5;
    ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMW, 2, reinterpret_cast<LPARAM>(&item)));
    EXPECT_STREQ(text, L"Copy");  // cut to the buffer
    EXPECT_EQ(item.lParam, 101);
    EXPECT_FALSE(SendMessageW(tab, TCM_GETITEMW, 3, reinterpret_cast<LPARAM>(&item)));

    EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 1, 0), 0);
    EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 7, 0), -1);
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);
    auto* bar = qobject_cast<QTabBar*>(qtview::WidgetOf(tab));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->currentIndex(), 1);
    EXPECT_EQ(bar->tabText(1), QStringLiteral("Computer"));
    EXPECT_TRUE(dialog.notifications.empty());

    // The user picks the last tab with the keyboard, then the parent keeps the one shown.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(bar, &right);
    PumpUntil([&] { return dialog.notifications.size() >= 2; });
    EXPECT_EQ(dialog.notifications, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 2);
    keep = true;
    dialog.notifications.clear();
    bar->setCurrentIndex(0);
    EXPECT_EQ(dialog.notifications, std::vector<UINT>{TCN_SELCHANGING});
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(bar->currentIndex(), 2);
    DestroyWindow(hwnd);
}

TEST(LinkControl, EachAnchorIsALinkThatTellsItsIndexAndTarget) {
    TestDialog dialog(
        {Item(WC_LINK, L"Visit <a href=\"https://example.org/a\">us</a> or <A>there</A>.", 310,
              WS_TABSTOP, 5, 5, 180, 20),
         Item(WC_LINK, L"Whole text", 311, WS_TABSTOP, 5, 30, 180, 20)});
    std::vector<LinkSeen> seen;
    dialog.react = [&](HWND, UINT msg, WPARAM, LPARAM lParam) {
        if (msg != WM_NOTIFY) return false;
        auto* link = reinterpret_cast<NMLINK*>(lParam);
        seen.push_back({link->hdr.code, link->iLink, link->url ? link->url : L"(null)"});
        return true;
    };
    HWND hwnd = dialog.CreateModeless();
    HWND first = GetDlgItem(hwnd, 310);
    HWND whole = GetDlgItem(hwnd, 311);
    SendMessageW(first, LM_SETITEM, 0, reinterpret_cast<LPARAM>(L"mailto:set@example.org"));
    SendMessageW(whole, LM_SETITEM, 0, reinterpret_cast<LPARAM>(L"https://example.org/whole"));
    auto* label = qobject_cast<QLabel*>(qtview::WidgetOf(first));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(),
              QStringLiteral("Visit <a href=\"0\">us</a> or <a href=\"1\">there</a>."));

    Q_EMIT label->linkActivated(QStringLiteral("1"));
    Q_EMIT label->linkActivated(QStringLiteral("0"));
    Q_EMIT label->linkActivated(QStringLiteral("9"));  // no such link: nothing
    SendMessageW(whole, BM_CLICK, 0, 0);
    // Enter goes to a focused link (which follows it) instead of pressing the default button.
    EXPECT_EQ(SendMessageW(whole, WM_GETDLGCODE, VK_RETURN, 0), DLGC_WANTALLKEYS);
    EXPECT_EQ(SendMessageW(whole, WM_GETDLGCODE, VK_TAB, 0), 0);
    // Enter on the control follows its link clicked last, else its first.
    for (HWND link : {first, whole}) {
        const std::size_t before = seen.size();
        PostKey(link, VK_RETURN);
        PumpUntil([&] { return seen.size() > before; });
    }
    EXPECT_EQ(seen, (std::vector<LinkSeen>{{NM_CLICK, 1, L"mailto:set@example.org"},
                                           {NM_CLICK, 0, L"https://example.org/a"},
                                           {NM_CLICK, 0, L"https://example.org/whole"},
                                           {NM_RETURN, 0, L"https://example.org/a"},
                                           {NM_RETURN, 0, L"https://example.org/whole"}}));
    DestroyWindow(hwnd);
}

TEST(StaticControl, ShowsAnIconInPlaceOfItsText) {
    TestDialog dialog({Item(WC_STATIC, L"Text", 320, SS_ICON, 5, 5, 40, 40)});
    HWND hwnd = dialog.CreateModeless();
    HWND icon = GetDlgItem(hwnd, 320);
    QImage pixels(48, 48, QImage::Format_ARGB32);
    pixels.fill(Qt::red);
    HICON handle = qtgdi::MakeIcon(pixels);
    ASSERT_TRUE(handle);
    EXPECT_EQ(SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(handle), 0), 0);
    EXPECT_EQ(SendMessageW(icon, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(handle));
    auto* label = qobject_cast<QLabel*>(qtview::WidgetOf(icon));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->pixmap().size(), QSize(48, 48));
    EXPECT_EQ(label->pixmap().toImage().pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(SendMessageW(icon, STM_SETICON, 0, 0), reinterpret_cast<LRESULT>(handle));
    EXPECT_TRUE(label->pixmap().isNull());
    EXPECT_EQ(label->text(), QStringLiteral("Text"));
    DestroyWindow(hwnd);
    DestroyIcon(handle);
}
