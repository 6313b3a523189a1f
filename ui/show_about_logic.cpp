/*
 * Runs an About dialog whose window comes from the skin manager or from the built-in class. When a
 * window arrives, OnWindowChanged calls Attach, which fills the texts, shows the first page and
 * subclasses the social link controls. From then on ProcessWindowMessage drives the work: map 0
 * takes the dialog's own messages, maps 1 to 5 the link controls' cursor messages. The HTML view
 * is created only when its page is chosen, and DecideNavigation judges the links it wants to
 * follow. Losing the window drops the link records and removes the browser.
 */
#include "ui/show_about_logic.h"

#include "app/component_accessor.h"
#include "app/i_zo_base_program_stuff.h"
#include "app/i_zo_multi_language.h"
#include "app/i_zo_program_info.h"
#include "app/i_zo_program_settings.h"
#include "app/i_zo_ui_mgr.h"
#include "app/open_with_desktop.h"
#include "app/path_utils.h"
#include "app_ui/copy_text_to_clipboard.h"
#include "app_ui/zo_logic_window.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_dialog.h"
#include "platform/display/win_image_list.h"
#include "platform/regular_file.h"
#include "platform/win_cursor.h"
#include "platform/win_window.h"
#include "ui/c_about_dlg.h"
#include "ui/html_view.h"
#include "ui/shared/command_ids.h"
#include "ui/shared/window_text.h"
#include "ui/system_info_report.h"

#include <cwctype>

namespace aboutbox {

const std::array<const wchar_t*, kSocialLinkCount> kSocialLinks = {
    L"https://social.quorrin.example/quorrin",      // social network
    L"https://microblog.quorrin.example/quorrin",   // microblog
    L"https://video.quorrin.example/quorrin",       // video channel
    L"https://community.quorrin.example/quorrin",   // second social network
    L"https://www.quorrin.example/news/subscribe",  // news by e-mail
};

namespace {

// Only text is lowered, so prefix must be given in lower case. A text shorter than the prefix does
// not match.
bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
    for (std::size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || static_cast<wchar_t>(std::towlower(text[i])) != prefix[i])
            return false;
    return true;
}

}  // namespace

// The order counts: a page given as an absolute path would also pass the sibling-file test and
// leave the pane if that came first. What matches no rule is refused, such as a javascript:
// address.
Navigation DecideNavigation(const std::wstring& url, const std::wstring& pagePath) {
    if (StartsWithNoCase(url, L"res:")) return Navigation::Refuse;
    if (url == L"about:blank") return Navigation::Allow;
    // With the page /p/c.html, /p/c.html#a is allowed because a hash follows the path; /p/c.html5
    // fails this rule, as its next character is 5.
    if (!pagePath.empty() && url.compare(0, pagePath.size(), pagePath) == 0 &&
        (url.size() == pagePath.size() || url[pagePath.size()] == L'#'))
        return Navigation::Allow;
    if (StartsWithNoCase(url, L"http://") || StartsWithNoCase(url, L"https://") ||
        StartsWithNoCase(url, L"mailto:"))
        return Navigation::OpenOutside;
    // A sibling file of the page (its anchor aside) opens with the desktop when it is a plain file.
    if (!url.empty() && url[0] == L'/' && IsRegularFile(url.substr(0, url.find(L'#'))))
        return Navigation::OpenOutside;
    return Navigation::Refuse;
}

}  // namespace aboutbox

using namespace aboutbox;

namespace {

constexpr char kUseKey[] = "GlobalUse";
constexpr wchar_t kReleaseDate[] = L"Dec 20 2015";
constexpr int kGeneralControls[] = {kProductInfo, kCustomLink, kCopyright,
                                    kLegalNotice, kWebSite,    kIcon};

// A control the dialog lacks is skipped, so a skin's dialog may leave some of them out.
void Show(HWND dialog, int id, bool visible, int how = SW_SHOWNORMAL) {
    if (HWND control = GetDlgItem(dialog, id)) ShowWindow(control, visible ? how : SW_HIDE);
}

}  // namespace

ShowAboutLogic::ShowAboutLogic(IZoQueryInterface* registry, const std::wstring& page)
    : registry_(registry), pagePath_(page.empty() ? page : MakeModuleRelativePath(page)) {}

ShowAboutLogic::~ShowAboutLogic() = default;

std::wstring ShowAboutLogic::Text(UINT id, const wchar_t* english) const {
    std::wstring text;
    ComponentAccessor<IZoMultiLanguage>(registry_, kUseKey).Get()->FormatString(text, id, english);
    return text;
}

// Both settings must be filled. With only one of them both outputs are cleared, so no caller sees
// a name without a link.
bool ShowAboutLogic::CustomLink(std::wstring* name, std::wstring* link) const {
    auto settings = ComponentAccessor<IZoProgramSettings>(registry_, kUseKey).Get();
    *name = settings->ReadString(L"custom_name", L"");
    *link = settings->ReadString(L"custom_link", L"");
    if (!name->empty() && !link->empty()) return true;
    name->clear();
    link->clear();
    return false;
}

void ShowAboutLogic::Open(const std::wstring& url) {
    if (openUrl) {
        openUrl(url);
        return;
    }
    OpenWithDesktop(url);
}

// m_window is already updated here: set means a new window to fill, null means the old one is
// going. The browser is then removed through previous, because m_window no longer leads to it, and
// clearing embedded_ lets a later window get a browser of its own.
bool ShowAboutLogic::OnWindowChanged(HWND previous) {
    if (m_window) {
        Attach();
        return true;
    }
    for (auto& link : socialLinks_) link.reset();
    if (embedded_) {
        RemoveBrowser(GetDlgItem(previous, kHtmlHost));
        embedded_ = false;
    }
    return true;
}

void ShowAboutLogic::Attach() {
    HWND dialog = m_window;
    auto info = ComponentAccessor<IZoProgramInfo>(registry_, kUseKey).Get();
    auto language = ComponentAccessor<IZoMultiLanguage>(registry_, kUseKey).Get();
    std::wstring name, link;
    SetDlgItemTextW(dialog, kCustomLink,
                    CustomLink(&name, &link) ? (L" <a>" + name + L"</a>").c_str() : L"");
    std::wstring text;
    language->FormatString(text, 10073,
                           L"Product information:\n    Build: %s\n    Release date: %s",
                           std::wstring(info->GetVersionText()), std::wstring(kReleaseDate));
    SetDlgItemTextW(dialog, kProductInfo, text.c_str());
    language->FormatString(text, 10071,
                           L"For the latest product information, visit us at <a>%s</a>",
                           std::wstring(kMakerSite));
    SetDlgItemTextW(dialog, kWebSite, text.c_str());
    SetDlgItemTextW(
        dialog, kCopyright,
        Text(10070, L"Copyright \u00a9 2008-2015 Quorrin. All rights reserved.").c_str());
    SetDlgItemTextW(
        dialog, kLegalNotice,
        Text(10072,
             L"Warning: this computer program is protected by copyright law and international "
             L"treaties. Unauthorized reproduction or distribution of this program, or any "
             L"portion of it, may result in severe civil and criminal penalties.")
            .c_str());
    // ShowPage returns early when the page is unchanged, and page_ starts as kPageGeneral; 0
    // matches no page, so the controls are really shown and hidden.
    page_ = 0;
    ShowPage(kPageGeneral);
    // Only a skin's dialog has page buttons.
    for (int id = kPageGeneral; id <= kPageCopyrights; ++id)
        SendDlgItemMessageW(dialog, id, BM_SETCHECK,
                            id == kPageGeneral ? BST_CHECKED : BST_UNCHECKED, 0);
    language->FormatString(text, 10094, L"About %s", info->GetFullProductName());
    SetWindowTextW(dialog, text.c_str());
    SetDlgItemTextW(dialog, kTitle, text.c_str());
    SetDlgItemTextW(dialog, kReport, BuildSystemInfoReport().c_str());
    for (int i = 0; i < kSocialLinkCount; ++i) {
        HWND control = GetDlgItem(dialog, kFirstSocialLink + i);
        if (!control) continue;
        // Map 0 belongs to the dialog, so the links start at 1: control 10080 gets map 1 and 10084
        // gets map 5.
        socialLinks_[i] = std::make_unique<CContainedWindow>(this, static_cast<DWORD>(i + 1));
        socialLinks_[i]->SubclassWindow(control);
    }
}

void ShowAboutLogic::ShowPage(int page) {
    if (page == page_) return;
    page_ = page;
    // The browser is set up before its host is made visible; once it is embedded, this call
    // returns at once.
    if (page == kPageCopyrights) LoadCopyrights();
    HWND dialog = m_window;
    Show(dialog, kHtmlHost, page == kPageCopyrights);
    Show(dialog, kReport, page == kPageComputer);
    Show(dialog, kCopy, page == kPageComputer);
    for (int id : kGeneralControls) Show(dialog, id, page == kPageGeneral);
    for (int i = 0; i < kSocialLinkCount; ++i)
        Show(dialog, kFirstSocialLink + i, page == kPageGeneral, SW_SHOW);
}

// embedded_ is set only after EmbedBrowser returns 0, so a failed attempt is repeated the next
// time the page is switched to, and OnWindowChanged removes only a browser that was made.
void ShowAboutLogic::LoadCopyrights() {
    HWND host = GetDlgItem(m_window, kHtmlHost);
    if (embedded_ || !host) return;
    if (EmbedBrowser(host) != 0) return;
    embedded_ = true;
    if (!pagePath_.empty() && IsRegularFile(pagePath_)) NavigateBrowser(host, pagePath_);
    else ShowBrowserErrorPage(host);
}

BOOL ShowAboutLogic::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                          LRESULT& lResult, DWORD dwMsgMapID) {
    if (dwMsgMapID >= 1 && dwMsgMapID <= kSocialLinkCount) {
        if (uMsg != WM_SETCURSOR) return FALSE;
        // A shared system cursor: it is loaded once for all links and must not be destroyed.
        static HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
        SetCursor(hand);
        lResult = TRUE;
        // Taking the message keeps the control's own procedure from setting its cursor over the
        // hand.
        return TRUE;
    }
    if (dwMsgMapID != 0) return FALSE;
    switch (uMsg) {
    case WM_CLOSE:
        // A modal dialog has to be ended through its modal loop, not destroyed directly; without a
        // callback the message is still taken.
        if (m_modalCb) m_modalCb->EndDialog(1);
        return TRUE;
    case WM_APP_NOTIFY: {
        if (wParam != kBrowserBeforeNavigate || !lParam) return FALSE;
        auto* notice = reinterpret_cast<BrowserNavigateNotice*>(lParam);
        const std::wstring url = notice->url ? notice->url : L"";
        // Allow leaves the cancel flag alone and the other two verdicts set it. An https link
        // therefore opens on the desktop while the pane stays on its page.
        const Navigation where = DecideNavigation(url, pagePath_);
        if (where == Navigation::OpenOutside) Open(url);
        if (where != Navigation::Allow && notice->cancel) *notice->cancel = true;
        lResult = 0;
        return TRUE;
    }
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (!header || header->idFrom != static_cast<UINT_PTR>(kWebSite) ||
            (header->code != NM_CLICK && header->code != NM_RETURN))
            return FALSE;
        Open(kMakerSite);
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == IDOK || id == IDCANCEL) {
            if (m_modalCb) m_modalCb->EndDialog(1);
        } else if (id == kCustomLink) {
            std::wstring name, link;
            // The settings are read again at the click, so a link cleared since Attach opens
            // nothing.
            if (CustomLink(&name, &link)) Open(link);
        } else if (id == kWebSite) {
            Open(kMakerSite);
        } else if (id >= kFirstSocialLink && id < kFirstSocialLink + kSocialLinkCount) {
            // Id 10082 gives index 2, the third address; the range test above keeps the index
            // within the five entries.
            Open(kSocialLinks[static_cast<std::size_t>(id - kFirstSocialLink)]);
        } else if (id == kCopy) {
            CopyTextToClipboard(WindowText(GetDlgItem(m_window, kReport)));
        } else if (id == kPageGeneral || id == kPageComputer || id == kPageCopyrights) {
            ShowPage(id);
        } else {
            return FALSE;
        }
        return TRUE;
    }
    default: return FALSE;
    }
}

// The skin's dialog is tried first; a missing manager or a result of -1 leads to the built-in
// dialog with the same logic object. The dialogs get a plain pointer, so the shared pointer here
// must outlive them, and the icon is destroyed only after DoModal has returned.
void ShowAboutBox(const std::wstring& page, HWND parent) {
    IZoQueryInterface* registry = GetProgramMgr();
    auto logic = std::make_shared<ShowAboutLogic>(registry, page);
    HINSTANCE module = ComponentAccessor<IZoProgramInfo>(registry).Get()->GetModule();
    auto icon = static_cast<HICON>(
        LoadImageW(module, MAKEINTRESOURCEW(101), IMAGE_ICON, 48, 48, LR_DEFAULTCOLOR));
    if (!parent) parent = ComponentAccessor<IZoBaseProgramStuff>(registry).Get()->GetMainWindow();
    IZoUiMgr* skin = ComponentAccessor<IZoUiMgr>(registry).GetRaw();
    if (!skin || skin->DoModalDialog(logic.get(), kDialogId, parent) == -1) {
        ZoModalWindow<CAboutDlg> dialog(logic.get());
        dialog.SetIcon(icon);
        dialog.DoModal(parent);
    }
    if (icon) DestroyIcon(icon);
}
