#pragma once
// The HTML view: a browser placed inside an ordinary child window, the host, which tells the
// host's parent about navigations with WM_APP_NOTIFY (codes below). Free functions over the host
// window; the view's record is kept in the host's GWLP_USERDATA at full pointer width. Links of the
// form "app:N" are not followed: the view shows "about:blank" and posts WM_APP with wParam N to the
// host itself. The owner calls RemoveBrowser before the host is destroyed. Main thread only.

#include "platform/display/web_browser.h"
#include "platform/win_types.h"

#include <string>

// WM_APP_NOTIFY codes (wParam), sent to the host's parent.
constexpr WPARAM kBrowserBeforeNavigate = 13;  // lParam: BrowserNavigateNotice*, *cancel may be set
constexpr WPARAM kBrowserNavigateError = 14;   // lParam: BrowserNavigateNotice*
constexpr WPARAM kBrowserNavigateComplete = 15;  // lParam 0
constexpr WPARAM kBrowserContextMenu = 35;  // lParam 0; non-zero lets the view show its own menu

struct BrowserNavigateNotice {
    const wchar_t* url;  // valid during the notification
    bool* cancel;
    HWND host;
};

// 0 success; -1 no memory; -2 the browser cannot be made (no display, or the host is not shown by
// one); -4 the host is not a window. A host that has a browser keeps it and answers 0.
int EmbedBrowser(HWND host);
// Nothing when the host has no browser.
void RemoveBrowser(HWND host);
// 0 started; -5 the host has no browser.
int NavigateBrowser(HWND host, const std::wstring& url);
// 0 ready; -2 the host has no browser. The view loads a page before NavigateBrowser returns, so
// there is nothing to wait for and no message of the host is handled here.
int WaitBrowserReady(HWND host);
// Shows "Error opening help file" in place of the page. 0 written; -1 the host has no browser.
int ShowBrowserErrorPage(HWND host);
// The host's browser, or null.
IWebBrowser* GetBrowser(HWND host);
// Handles every message waiting for the host window.
void PumpWindowMessages(HWND host);

// For a link "app:" followed by a number: true with the number (leading blanks and tabs skipped,
// decimal digits up to the first other character, 0 when there are none).
bool ParseAppLink(const std::wstring& url, WPARAM* number);
