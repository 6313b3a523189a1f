/*
 * Places a browser in a host window and ties the two together with one BrowserSite per host.
 * EmbedBrowser stores the site in the host's user data, the other host functions find it through
 * SiteOf, and RemoveBrowser deletes it, so a null lookup means that the host has no browser.
 * Browser events reach the site, which sends them to the host's parent and waits for the answer,
 * while app links become messages posted to the host.
 */
#include "ui/html_view.h"

#include "platform/win_user.h"
#include "platform/win_window.h"
#include "platform/window_geometry.h"
#include "ui/shared/command_ids.h"

#include <cwctype>
#include <memory>
#include <new>

namespace {

constexpr wchar_t kBlank[] = L"about:blank";
constexpr wchar_t kErrorPage[] = L"<html><head/><body>Error opening help file</body></html>";
// No number of an "app:" link is larger: longer runs of digits saturate.
constexpr WPARAM kMaxAppNumber = 0x7FFFFFFF;

// One per host: the browser and the sink of its events, which notifies the host's parent.
class BrowserSite final : public IWebBrowserEvents {
public:
    explicit BrowserSite(HWND host) : host_(host) {}
    // Events are detached first, since the browser member is destroyed after this body and must
    // not call a site that is going away. The pointer is null when CreateWebBrowser failed.
    ~BrowserSite() {
        if (browser) browser->SetEvents(nullptr);
    }

    void BeforeNavigate(const std::wstring& url, bool* cancel) override {
        NotifyNavigation(kBrowserBeforeNavigate, url, cancel);
    }
    void NavigateError(const std::wstring& url, bool* cancel) override {
        NotifyNavigation(kBrowserNavigateError, url, cancel);
    }
    void NavigateComplete(const std::wstring&) override { Notify(kBrowserNavigateComplete, 0); }

    // The parent is asked first, and a non-zero answer returns true. Otherwise the host gets an
    // ordinary WM_CONTEXTMENU with the screen position, posted so that it is handled after this
    // event has returned.
    bool ContextMenu(POINT screen) override {
        if (Notify(kBrowserContextMenu, 0) != 0) return true;
        PostMessageW(host_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(host_),
                     MAKELPARAM(screen.x, screen.y));
        return false;
    }

    bool TranslateUrl(const std::wstring& url, std::wstring* replacement) override {
        WPARAM number = 0;
        if (!ParseAppLink(url, &number)) return false;
        *replacement = kBlank;
        // Posted, not sent: the host acts on the number once the browser is out of this callback,
        // so its handler may navigate again.
        PostMessageW(host_, WM_APP, number, 0);
        return true;
    }

    std::unique_ptr<IWebBrowser> browser;

private:
    // SendMessageW returns after the parent has handled the code, which lets NotifyNavigation pass
    // a notice that lives on its stack. A host with no parent answers 0.
    LRESULT Notify(WPARAM code, LPARAM data) {
        HWND parent = GetParent(host_);
        return parent ? SendMessageW(parent, WM_APP_NOTIFY, code, data) : 0;
    }
    void NotifyNavigation(WPARAM code, const std::wstring& url, bool* cancel) {
        BrowserNavigateNotice notice{url.c_str(), cancel, host_};
        Notify(code, reinterpret_cast<LPARAM>(&notice));
    }

    HWND host_;
};

BrowserSite* SiteOf(HWND host) {
    if (!IsWindow(host)) return nullptr;
    return reinterpret_cast<BrowserSite*>(GetWindowLongPtrW(host, GWLP_USERDATA));
}

}  // namespace

// The prefix is matched in any letter case, and number is written only when the result is true.
// "APP: 12x" skips the blank, reads 12 and stops at the x.
bool ParseAppLink(const std::wstring& url, WPARAM* number) {
    if (url.size() < 4) return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (static_cast<wchar_t>(std::towlower(url[i])) != L"app:"[i]) return false;
    std::size_t at = 4;
    while (at < url.size() && (url[at] == L' ' || url[at] == L'\t')) ++at;
    WPARAM value = 0;
    // The limit is (2147483647 - 9) / 10 = 214748363, the largest value that can take any further
    // digit without passing the maximum. 2147483640 reaches 214748364 before its last digit and so
    // becomes 2147483647; further digits leave it there.
    for (; at < url.size() && url[at] >= L'0' && url[at] <= L'9'; ++at)
        value = value > (kMaxAppNumber - 9) / 10 ? kMaxAppNumber
                                                 : value * 10 + static_cast<WPARAM>(url[at] - L'0');
    *number = value;
    return true;
}

int EmbedBrowser(HWND host) {
    if (!IsWindow(host)) return -4;
    if (SiteOf(host)) return 0;
    // The unique_ptr owns the site until the last step, so a failure on the way frees it and
    // leaves the host's user data untouched.
    std::unique_ptr<BrowserSite> site(new (std::nothrow) BrowserSite(host));
    if (!site) return -1;
    site->browser = CreateWebBrowser(host);
    if (!site->browser) return -2;
    RECT client;
    GetClientRect(host, &client);
    site->browser->SetRect(client);
    site->browser->SetEvents(site.get());
    SetWindowLongPtrW(host, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(site.release()));
    return 0;
}

void RemoveBrowser(HWND host) {
    BrowserSite* site = SiteOf(host);
    if (!site) return;
    // The slot is cleared before the delete, so a lookup made while the browser is being destroyed
    // finds no site.
    SetWindowLongPtrW(host, GWLP_USERDATA, 0);
    delete site;
}

int NavigateBrowser(HWND host, const std::wstring& url) {
    BrowserSite* site = SiteOf(host);
    if (!site) return -5;
    site->browser->Navigate(url);
    return 0;
}

int WaitBrowserReady(HWND host) {
    BrowserSite* site = SiteOf(host);
    if (!site) return -2;
    // -1 means that the browser is there but its page is not complete.
    return site->browser->IsComplete() ? 0 : -1;
}

int ShowBrowserErrorPage(HWND host) {
    BrowserSite* site = SiteOf(host);
    if (!site) return -1;
    site->browser->Navigate(kBlank);
    // The parent may have removed the view while it heard of the navigation.
    site = SiteOf(host);
    if (!site) return -1;
    site->browser->Write(kErrorPage);
    return 0;
}

// The site keeps ownership: the pointer is valid until RemoveBrowser.
IWebBrowser* GetBrowser(HWND host) {
    BrowserSite* site = SiteOf(host);
    return site ? site->browser.get() : nullptr;
}

// Runs until nothing is waiting, so messages that the handlers post to the host meanwhile are
// handled too.
void PumpWindowMessages(HWND host) {
    MSG msg;
    while (PeekMessageW(&msg, host, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
