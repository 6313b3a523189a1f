#include "ui/show_about_logic.h"

#include "app/zo_program_info.h"
#include "app/zo_program_mgr.h"
#include "app_ui/zo_logic_window.h"
#include "platform/display/qt_view.h"
#include "platform/display/win_shell_ui.h"
#include "platform/display/win_tab.h"
#include "platform/resource_module.h"
#include "resources/program_resources.h"
#include "tests/platform/display/test_dialog.h"
#include "tests/playlist/fill_environment.h"
#include "tests/playlist/manager_environment.h"
#include "tests/support/temp_dir.h"
#include "ui/c_about_dlg.h"
#include "ui/html_view.h"
#include "ui/shared/command_ids.h"
#include "ui/shared/window_text.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QTabBar>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using AboutNavigation = aboutbox::Navigation;

// One recorded notification. The defaulted comparison lets a test compare a whole list at once, so
// a missing, extra or reordered notice fails too.
struct Notice {
    WPARAM code;
    std::wstring url;
    bool operator==(const Notice&) const = default;
};

// Null when the host has no Qt widget or no text browser has been embedded below it, so callers
// assert the result before using it.
QTextBrowser* ViewOf(HWND host) {
    QWidget* widget = qtview::WidgetOf(host);
    return widget ? widget->findChild<QTextBrowser*>() : nullptr;
}

// A host window (id 500) in a dialog that records the view's notifications.
struct HostedView {
    HostedView() {
        // Captures this, so a HostedView must stay where it was constructed. Messages other than
        // the view's notifications return false and are left to the dialog's own handling.
        dialog.react = [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
            if (msg != WM_APP_NOTIFY) return false;
            auto* notice = reinterpret_cast<BrowserNavigateNotice*>(lParam);
            // Recorded before the refusal is decided, so a refused navigation still appears in the
            // list. The address is copied into the Notice; a notification without a structure gets
            // an empty one.
            notices.push_back({wParam, notice ? notice->url : L""});
            if (notice && wParam == kBrowserBeforeNavigate && notice->url == refuse)
                *notice->cancel = true;
            // A dialog procedure's return value only says that the message was handled; the answer
            // itself travels through DWLP_MSGRESULT. 1 claims the menu for the parent, 0 leaves it
            // to the view.
            if (wParam == kBrowserContextMenu)
                SetWindowLongPtrW(window, DWLP_MSGRESULT, ownMenu ? 1 : 0);
            return true;
        };
        window = dialog.CreateModeless();
        host = GetDlgItem(window, 500);
    }
    // The view goes before the window that hosts it. A test may already have removed it, so this
    // relies on RemoveBrowser accepting a host that has none. The window is destroyed while the
    // members the reaction writes to still exist.
    ~HostedView() {
        RemoveBrowser(host);
        DestroyWindow(window);
    }

    TestDialog dialog{{Item(L"Static", L"", 500, 0, 5, 5, 180, 90)}};
    HWND window = nullptr;
    HWND host = nullptr;
    std::vector<Notice> notices;
    // The one address the parent cancels; it must match the notified address character for
    // character.
    std::wstring refuse;
    bool ownMenu = false;
};

}  // namespace

TEST(HtmlView, AppLinksAreReadAsNumbers) {
    struct Case {
        const wchar_t* url;
        bool app;
        WPARAM number;
    };
    // The prefix counts in any letter case but needs its colon and must stand at the start. Blanks
    // before the number are skipped, reading stops at the first non-digit ("APP: 7x" gives 7), no
    // digits give 0, and a number too large is held at 0x7FFFFFFF.
    const Case cases[] = {
        {L"app:12", true, 12},
        {L"app:", true, 0},
        {L"APP: 7x", true, 7},
        {L"App:\t 42", true, 42},
        {L"app:99999999999999", true, 0x7FFFFFFF},
        {L"app", false, 0},
        {L"apple:1", false, 0},
        {L"https://x/app:1", false, 0},
    };
    for (const Case& c : cases) {
        // Preset to a value no case expects, so a link that is accepted without its number being
        // written fails the comparison below.
        WPARAM number = 12345;
        EXPECT_EQ(ParseAppLink(c.url, &number), c.app) << c.url;
        if (c.app) {
            EXPECT_EQ(number, c.number) << c.url;
        }
    }
}

TEST(HtmlView, NotifiesItsParentAndTurnsAppLinksIntoMessages) {
    test::TempDir dir;
    dir.Write("page.html",
              "<html><body><p>Licences</p><a href=\"other.html\">other</a></body></html>");
    const std::wstring pageW = dir.Wide("page.html");
    HostedView view;
    // Before a view is embedded each call answers with its own error code; the same navigation
    // gives -5 again at the end, once the view has been removed.
    EXPECT_EQ(NavigateBrowser(view.host, pageW), -5);
    EXPECT_EQ(WaitBrowserReady(view.host), -2);
    EXPECT_EQ(ShowBrowserErrorPage(view.host), -1);
    RemoveBrowser(view.host);  // none: nothing

    ASSERT_EQ(EmbedBrowser(view.host), 0);
    EXPECT_EQ(EmbedBrowser(view.host), 0);  // keeps the one it has
    ASSERT_EQ(NavigateBrowser(view.host, pageW), 0);
    EXPECT_EQ(WaitBrowserReady(view.host), 0);
    // Exactly one pair although EmbedBrowser ran twice: the second call neither navigates nor
    // doubles the notifications.
    EXPECT_EQ(view.notices, (std::vector<Notice>{{kBrowserBeforeNavigate, pageW},
                                                 {kBrowserNavigateComplete, L""}}));
    IWebBrowser* browser = GetBrowser(view.host);
    ASSERT_TRUE(browser);
    EXPECT_NE(browser->ShownText().find(L"Licences"), std::wstring::npos);

    // Refused by the parent: the page stays.
    view.notices.clear();
    // other.html was never written to the folder, so the single notice also shows that a refusal
    // ends the navigation before loading: a failed load would add an error notice, as missing.html
    // does below.
    view.refuse = dir.Wide() + L"/other.html";
    NavigateBrowser(view.host, view.refuse);
    EXPECT_EQ(view.notices, (std::vector<Notice>{{kBrowserBeforeNavigate, view.refuse}}));
    EXPECT_EQ(browser->Location(), pageW);
    // A file that is not there is an error.
    view.notices.clear();
    // The parent still refuses only other.html, so this address passes the first notice and fails
    // afterwards, on loading.
    NavigateBrowser(view.host, dir.Wide() + L"/missing.html");
    ASSERT_EQ(view.notices.size(), 2u);
    EXPECT_EQ(view.notices[1], (Notice{kBrowserNavigateError, dir.Wide() + L"/missing.html"}));

    // The user follows "app:12": the host hears WM_APP 12 and the view shows the blank page.
    QTextBrowser* widget = ViewOf(view.host);
    ASSERT_TRUE(widget);
    WPARAM heard = 0;
    bool got = false;
    Q_EMIT widget->anchorClicked(QUrl(QStringLiteral("app:12")));
    MSG msg;
    // Takes messages from the host's queue without dispatching them, so the number can be read
    // here. This works because the view posts WM_APP; a sent message would never come out of
    // PeekMessageW.
    while (PeekMessageW(&msg, view.host, 0, 0, PM_REMOVE))
        if (msg.message == WM_APP) {
            heard = msg.wParam;
            got = true;
        }
    EXPECT_TRUE(got);
    EXPECT_EQ(heard, 12u);
    EXPECT_EQ(browser->Location(), L"about:blank");

    // A parent that answers the menu request with 0 gets WM_CONTEXTMENU on the host instead.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(3, 4),
                           widget->viewport()->mapToGlobal(QPoint(3, 4)));
    // ownMenu is still false, so the parent answers 0 and the view has to pass the request on to
    // its host.
    QApplication::sendEvent(widget->viewport(), &menu);
    got = false;
    while (PeekMessageW(&msg, view.host, 0, 0, PM_REMOVE))
        got = got || msg.message == WM_CONTEXTMENU;
    EXPECT_TRUE(got);
    EXPECT_EQ(view.notices.back().code, kBrowserContextMenu);

    EXPECT_EQ(ShowBrowserErrorPage(view.host), 0);
    EXPECT_EQ(browser->ShownText(), L"Error opening help file");
    RemoveBrowser(view.host);
    // The host's user data is cleared along with the view, so nothing stale is left to be found
    // through it.
    EXPECT_EQ(GetWindowLongPtrW(view.host, GWLP_USERDATA), 0);
    EXPECT_EQ(NavigateBrowser(view.host, pageW), -5);
}

TEST(AboutBox, OnlyThePageItselfStaysInThePane) {
    test::TempDir dir;
    const std::wstring page = dir.Wide() + L"/copyrights/index.html";
    dir.Write("sibling.html", "<html/>");
    struct Case {
        std::wstring url;
        AboutNavigation expected;
    };
    // The fragment is dropped before comparing, and the rest must equal the page, not merely begin
    // with or contain it. The page itself is never written here, so it is allowed by its address
    // alone. For another local file existence decides: sibling.html is there and opens outside,
    // index.htm is not and is refused. Web schemes match in any letter case, while about:blank
    // must be written exactly so.
    const Case cases[] = {
        {page, AboutNavigation::Allow},
        {page + L"#qt", AboutNavigation::Allow},
        {L"about:blank", AboutNavigation::Allow},
        {L"ABOUT:BLANK", AboutNavigation::Refuse},
        {page + L".evil", AboutNavigation::Refuse},  // contains the page's path
        {L"https://example.org/?" + page,
         AboutNavigation::OpenOutside},  // a web page that names it
        {dir.Wide() + L"/copyrights/index.htm", AboutNavigation::Refuse},  // not there
        {dir.Wide() + L"/sibling.html#top", AboutNavigation::OpenOutside},
        {L"HTTPS://www.example.org/licence", AboutNavigation::OpenOutside},
        {L"mailto:team@example.org", AboutNavigation::OpenOutside},
        {L"res://program/page", AboutNavigation::Refuse},
        {L"RES:x", AboutNavigation::Refuse},
        {L"resume.html", AboutNavigation::Refuse},  // only the scheme "res" is refused as such
        {L"javascript:alert(1)", AboutNavigation::Refuse},
        {L"", AboutNavigation::Refuse},
    };
    for (const Case& c : cases)
        EXPECT_EQ(aboutbox::DecideNavigation(c.url, page), c.expected) << c.url;
}

namespace {

// Registers the services the logic looks up before any box is opened. The tests share this setup
// but open the box themselves, since the page and the settings differ.
struct AboutBoxTest : testing::Test {
    AboutBoxTest() {
        SetProgramResources(GetProgramResourceTable());
        registry.RegisterInstance("ZoProgramSettings", AsRegistered<IZoProgramSettings>(settings),
                                  "");
        registry.RegisterInstance("ZoMultiLanguage", AsRegistered<IZoMultiLanguage>(language), "");
        registry.RegisterInstance("ZoProgramInfo", GetStaticProgramInfo(nullptr), "");
    }
    // The own dialog, modeless, with the logic attached.
    HWND Open(const std::wstring& page) {
        // Replaces the logic of an earlier box. That box held a bare pointer to it, so its window
        // must be gone by now.
        logic = std::make_unique<ShowAboutLogic>(&registry, page);
        // Set before the window is created, so a followed link ends up in the list and no browser
        // is started.
        logic->openUrl = [this](const std::wstring& url) { opened.push_back(url); };
        dialog = new ZoModelessWindow<CAboutDlg>(logic.get());
        // The dialog object deletes itself with its window's last message. Tests therefore end it
        // with DestroyWindow, and the dialog member must not be used after that.
        dialog->SetDeleteOnFinalMessage(true);
        return dialog->Create(nullptr);
    }
    static bool Visible(HWND dialog, int id) {
        return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE;
    }

    // Declared before logic and so destroyed after it, because the logic keeps this registry's
    // address.
    ZoProgramMgr registry;
    // Held here as well as registered, so a test can change the stored strings before it opens a
    // box.
    std::shared_ptr<test::MemorySettings> settings = std::make_shared<test::MemorySettings>(
        L"/nonexistent/");
    std::shared_ptr<test::EnglishLanguage> language = std::make_shared<test::EnglishLanguage>();
    std::unique_ptr<ShowAboutLogic> logic;
    ZoModelessWindow<CAboutDlg>* dialog = nullptr;
    std::vector<std::wstring> opened;
};

}  // namespace

TEST_F(AboutBoxTest, PagesFollowTheTabsAndTheComputerPageCopiesItsReport) {
    HWND hwnd = Open(L"");
    ASSERT_TRUE(hwnd);
    wchar_t caption[64];
    GetWindowTextW(hwnd, caption, 64);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(std::wstring(caption).rfind(L"About ", 0), 0u);
    EXPECT_EQ(WindowText(GetDlgItem(hwnd, aboutbox::kTitle)), caption);
    EXPECT_EQ(SendDlgItemMessageW(hwnd, aboutbox::kTabs, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_TRUE(Visible(hwnd, aboutbox::kProductInfo));
    EXPECT_FALSE(Visible(hwnd, aboutbox::kReport));
    EXPECT_NE(
        WindowText(GetDlgItem(hwnd, aboutbox::kProductInfo)).find(L"Release date: Dec 20 2015"),
        std::wstring::npos);
    EXPECT_TRUE(WindowText(GetDlgItem(hwnd, aboutbox::kCustomLink)).empty());

    // The user picks the Computer tab with the keyboard.
    auto* bar = qobject_cast<QTabBar*>(qtview::WidgetOf(GetDlgItem(hwnd, aboutbox::kTabs)));
    ASSERT_TRUE(bar);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(bar, &right);
    // The key changes the tab, but the page may follow only once messages have been handled, so
    // the test pumps until the logic reports it.
    PumpUntil([&] { return logic->CurrentPage() == aboutbox::kPageComputer; });
    EXPECT_TRUE(Visible(hwnd, aboutbox::kReport));
    EXPECT_TRUE(Visible(hwnd, aboutbox::kCopy));
    EXPECT_FALSE(Visible(hwnd, aboutbox::kProductInfo));
    EXPECT_FALSE(Visible(hwnd, aboutbox::kHtmlHost));
    const std::wstring report = WindowText(GetDlgItem(hwnd, aboutbox::kReport));
    EXPECT_EQ(report.rfind(L"Operating System\r\n", 0), 0u);
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(aboutbox::kCopy, BN_CLICKED), 0);
    EXPECT_EQ(GetClipboardText(), report);
    // An empty report copies an empty text.
    SetDlgItemTextW(hwnd, aboutbox::kReport, L"");
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(aboutbox::kCopy, BN_CLICKED), 0);
    EXPECT_EQ(GetClipboardText(), L"");

    // Back to General.
    SendMessageW(hwnd, WM_COMMAND, aboutbox::kPageGeneral, 0);
    EXPECT_FALSE(Visible(hwnd, aboutbox::kReport));
    EXPECT_FALSE(Visible(hwnd, aboutbox::kCopy));
    EXPECT_TRUE(Visible(hwnd, aboutbox::kLegalNotice));

    // The Copyrights page without its file shows the error page.
    SendMessageW(hwnd, WM_COMMAND, aboutbox::kPageCopyrights, 0);
    EXPECT_TRUE(Visible(hwnd, aboutbox::kHtmlHost));
    IWebBrowser* browser = GetBrowser(GetDlgItem(hwnd, aboutbox::kHtmlHost));
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->ShownText(), L"Error opening help file");
    DestroyWindow(hwnd);
}

TEST_F(AboutBoxTest, LinksOpenTheirAddressesAndTheCopyrightsPageKeepsItsOwnLinks) {
    struct Case {
        const wchar_t* name;
        const wchar_t* link;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {L"Partner", L"https://partner.example/", L" <a>Partner</a>"},
        {L"Partner", L"", L""},  // only the name: no link
        {L"", L"https://partner.example/", L""},
    };
    // The settings go in before the box is opened, so each case needs a box of its own. The first
    // case shows " <a>Partner</a>" and its command opens the partner's address; with either half
    // missing the text is empty and the same command opens nothing.
    for (const Case& c : cases) {
        settings->strings[L"custom_name"] = c.name;
        settings->strings[L"custom_link"] = c.link;
        HWND hwnd = Open(L"");
        ASSERT_TRUE(hwnd);
        EXPECT_EQ(WindowText(GetDlgItem(hwnd, aboutbox::kCustomLink)), c.shown);
        opened.clear();
        SendMessageW(hwnd, WM_COMMAND, aboutbox::kCustomLink, 0);
        EXPECT_EQ(opened,
                  *c.shown ? std::vector<std::wstring>{c.link} : std::vector<std::wstring>{})
            << c.name;
        DestroyWindow(hwnd);
    }

    test::TempDir dir;
    dir.Write(
        "index.html",
        "<html><body><a href=\"#qt\">Qt</a> <a href=\"https://www.qt.io/\">web</a></body></html>");
    HWND hwnd = Open(dir.Wide() + L"/index.html");
    ASSERT_TRUE(hwnd);
    opened.clear();
    // The maker's site from the web-site line's link.
    NMLINK click;
    click.hdr.hwndFrom = GetDlgItem(hwnd, aboutbox::kWebSite);
    click.hdr.idFrom = aboutbox::kWebSite;
    click.hdr.code = NM_CLICK;
    // Sent, not posted, so the structure on the stack is still alive while the dialog reads it.
    SendMessageW(hwnd, WM_NOTIFY, aboutbox::kWebSite, reinterpret_cast<LPARAM>(&click));
    // A social link's command id is the first id plus its index, so + 2 must open entry 2 of the
    // address table.
    SendMessageW(hwnd, WM_COMMAND, aboutbox::kFirstSocialLink + 2, 0);
    EXPECT_EQ(opened, (std::vector<std::wstring>{aboutbox::kMakerSite, aboutbox::kSocialLinks[2]}));

    opened.clear();
    SendMessageW(hwnd, WM_COMMAND, aboutbox::kPageCopyrights, 0);
    HWND host = GetDlgItem(hwnd, aboutbox::kHtmlHost);
    IWebBrowser* browser = GetBrowser(host);
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->Location(), dir.Wide() + L"/index.html");
    QTextBrowser* widget = ViewOf(host);
    ASSERT_TRUE(widget);
    Q_EMIT widget->anchorClicked(QUrl(QStringLiteral("#qt")));  // as the page writes it
    // The bare fragment is resolved against the current page. The result is still that page, so it
    // stays in the pane and nothing is opened outside.
    EXPECT_EQ(browser->Location(), dir.Wide() + L"/index.html#qt");
    Q_EMIT widget->anchorClicked(QUrl(QStringLiteral("https://www.qt.io/")));
    // The web link is cancelled in the pane and handed to openUrl instead, so the location keeps
    // its fragment and the list holds just this one address.
    EXPECT_EQ(browser->Location(), dir.Wide() + L"/index.html#qt");
    EXPECT_EQ(opened, std::vector<std::wstring>{L"https://www.qt.io/"});
    DestroyWindow(hwnd);
}
