/*
 * Tests the tab, link and static controls from both sides: window messages play the program, while
 * signals, keys and calls on the Qt widget behind the window play the user. TestDialog's react
 * hook answers or records the notifications that come back. The focus frame test runs a modal
 * dialog that steps itself along with posted messages and compares screenshots of the link's
 * label.
 */
#include "platform/display/image_list_qt.h"
#include "platform/display/qt_view.h"
#include "platform/display/win_tab.h"
#include "platform/display/win_window_display.h"
#include "tests/platform/display/test_dialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void InsertTab(HWND tab, int at, const wchar_t* text) {
    TCITEMW item;
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<wchar_t*>(text);
    // The value keeps the index asked for at insertion, not the one the tab has later, so it can
    // tell whether an item's data moved along with its text.
    item.lParam = 100 + at;
    SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
}

// The default comparison lets a whole sequence of notifications be checked in one EXPECT_EQ.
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
        // A dialog procedure's own return value says just that the message was handled; the answer
        // to the notification travels in DWLP_MSGRESULT, where TRUE refuses the change.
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
    // Five characters hold four letters and the terminating null.
    wchar_t text[5];
    TCITEMW item;
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text;
    item.cchTextMax = 5;
    ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMW, 2, reinterpret_cast<LPARAM>(&item)));
    EXPECT_STREQ(text, L"Copy");  // cut to the buffer
    EXPECT_EQ(item.lParam, 101);
    EXPECT_FALSE(SendMessageW(tab, TCM_GETITEMW, 3, reinterpret_cast<LPARAM>(&item)));

    // The answer is the selection before: the first tab inserted had become the current one. An
    // index out of range gives -1 and leaves the selection alone.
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
    // Changing the Qt bar directly counts as the user's choice, unlike TCM_SETCURSEL. The parent
    // refuses it, so TCN_SELCHANGE never follows and the bar returns to tab 2.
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
        // A null target gets a text of its own, since a std::wstring can't be built from a null
        // pointer.
        seen.push_back({link->hdr.code, link->iLink, link->url ? link->url : L"(null)"});
        return true;
    };
    HWND hwnd = dialog.CreateModeless();
    HWND first = GetDlgItem(hwnd, 310);
    HWND whole = GetDlgItem(hwnd, 311);
    // The target set here serves links that name none: the second anchor and the control without
    // markup. The first anchor keeps its own href.
    SendMessageW(first, LM_SETITEM, 0, reinterpret_cast<LPARAM>(L"mailto:set@example.org"));
    SendMessageW(whole, LM_SETITEM, 0, reinterpret_cast<LPARAM>(L"https://example.org/whole"));
    auto* label = qobject_cast<QLabel*>(qtview::WidgetOf(first));
    ASSERT_TRUE(label);
    // The label's markup carries link numbers in place of targets, so linkActivated tells the
    // index directly.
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
        // Waiting for each key's notification before posting the next keeps the order in seen
        // fixed. The first control answers with link 0, its last valid click; the "9" doesn't
        // count.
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

namespace {

// The bounds of the pixels where two shots of a widget differ; empty when they are the same.
QRect Changed(const QImage& before, const QImage& after) {
    QRect changed;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    return changed;
}

// The bounds of each run of link-coloured (blue) text, left to right: a run ends at a gap of
// more than a few columns without such pixels.
std::vector<QRect> LinkTexts(const QImage& shot) {
    std::vector<QRect> texts;
    // Far enough to the left that the first blue pixel opens a run, even in column 0; texts.back()
    // needs one to exist.
    int lastColumn = -100;
    for (int x = 0; x < shot.width(); ++x) {
        for (int y = 0; y < shot.height(); ++y) {
            const QColor c = shot.pixelColor(x, y);
            if (c.blue() < c.red() + 60) continue;
            // After column 10, a blue pixel in column 14 still joins the run, while one in column
            // 15 starts the next.
            if (x - lastColumn > 4) texts.emplace_back();
            texts.back() |= QRect(x, y, 1, 1);
            lastColumn = x;
        }
    }
    return texts;
}

}  // namespace

// A link control that took the focus with Tab showed no mark of it.
TEST(LinkControl, FramesTheLinkEnterFollowsWhileItHasTheKeyboardFocus) {
    TestDialog dialog(
        {Item(WC_BUTTON, L"Go", 11, WS_TABSTOP, 5, 5, 50, 14),
         Item(WC_LINK, L"Read <a>notes</a> and <a>terms</a>", 12, WS_TABSTOP, 5, 25, 180, 12)});
    QImage idle, first, clicked, away;
    int step = 0;
    dialog.react = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) {
        if (msg == WM_INITDIALOG) {
            // Posted, so that the first step runs from the dialog's message loop after
            // initialisation is over.
            PostMessageW(hwnd, WM_APP, 0, 0);
            return false;
        }
        if (msg != WM_APP) return false;
        HWND link = GetDlgItem(hwnd, 12);
        auto* label = qobject_cast<QLabel*>(qtview::WidgetOf(link));
        if (!label) {
            // ASSERT macros return nothing and can't be used in a lambda that returns bool; ending
            // with IDABORT makes the check after RunModal fail instead of leaving the dialog open.
            ADD_FAILURE() << "no label";
            EndDialog(hwnd, IDABORT);
            return true;
        }
        switch (step++) {
        case 0:
            // The desktop activates the dialog: until then nothing in it has the keyboard focus.
            EXPECT_TRUE(QTest::qWaitFor([&] { return label->isActiveWindow(); }));
            EXPECT_EQ(GetFocus(), GetDlgItem(hwnd, 11));
            idle = label->grab().toImage();
            break;
        case 1:
            EXPECT_EQ(GetFocus(), link);
            first = label->grab().toImage();
            // Makes the second link the one Enter follows, so the frame must move there from the
            // first.
            Q_EMIT label->linkActivated(QStringLiteral("1"));
            clicked = label->grab().toImage();
            break;
        default:
            EXPECT_EQ(GetFocus(), GetDlgItem(hwnd, 11));
            away = label->grab().toImage();
            EndDialog(hwnd, IDOK);
            return true;
        }
        // The key is posted before the next step's message, so the focus has moved by the time
        // that step looks: button, link, button.
        PostKey(GetFocus(), VK_TAB);
        PostMessageW(hwnd, WM_APP, 0, 0);
        return true;
    };
    ASSERT_EQ(dialog.RunModal(), IDOK);

    const std::vector<QRect> texts = LinkTexts(idle);
    ASSERT_EQ(texts.size(), 2u);
    // The frame goes round the focused link's text, close to it, and nowhere else.
    for (const auto& [shot, index] : {std::pair{first, 0}, std::pair{clicked, 1}}) {
        SCOPED_TRACE(index);
        const QRect text = texts[static_cast<std::size_t>(index)];
        // Compared with the unfocused shot, the frame is the difference. A frame left on the other
        // link would widen these bounds past the margin allowed below.
        const QRect frame = Changed(idle, shot);
        EXPECT_TRUE(frame.contains(text));
        EXPECT_TRUE(text.adjusted(-6, -8, 6, 8).contains(frame));
    }
    EXPECT_EQ(Changed(idle, away), QRect());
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
    // Taking the icon away hands back the old handle and brings the text back. The icon still
    // belongs to the test, which destroys it after the window.
    EXPECT_EQ(SendMessageW(icon, STM_SETICON, 0, 0), reinterpret_cast<LRESULT>(handle));
    EXPECT_TRUE(label->pixmap().isNull());
    EXPECT_EQ(label->text(), QStringLiteral("Text"));
    DestroyWindow(hwnd);
    DestroyIcon(handle);
}
