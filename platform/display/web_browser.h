#pragma once
// The embedded HTML view's browser: a text browser placed inside a host window, filling its
// client area. It shows local HTML files (an absolute path or a file: URL, with an optional
// "#anchor") and "about:blank", and fetches nothing from the network; a page's images are read
// from local files too. Files are read only when they are regular files, at most 16 MiB. Loading
// is done before Navigate returns. Window thread only.

#include "platform/win_types.h"

#include <memory>
#include <string>

// Told to whoever connected itself; never after it disconnected.
class IWebBrowserEvents {
public:
    // Before the view goes to url (a navigation asked for, or a link the user follows);
    // setting *cancel keeps the page shown.
    virtual void BeforeNavigate(const std::wstring& url, bool* cancel) = 0;
    // url cannot be shown: not a readable regular file, or a scheme the view does not fetch.
    virtual void NavigateError(const std::wstring& url, bool* cancel) = 0;
    virtual void NavigateComplete(const std::wstring& url) = 0;
    // The user asked for a context menu at the screen point; true lets the view show its own.
    virtual bool ContextMenu(POINT screen) = 0;
    // Before a link the user follows is navigated to: true with *replacement goes there instead.
    virtual bool TranslateUrl(const std::wstring& url, std::wstring* replacement) = 0;

protected:
    ~IWebBrowserEvents() = default;
};

class IWebBrowser {
public:
    virtual ~IWebBrowser() = default;
    // Local paths are told to the events as paths (with their "#anchor"), other URLs as given.
    virtual void Navigate(const std::wstring& url) = 0;
    // Whether the last navigation is done (also when it failed).
    virtual bool IsComplete() const = 0;
    // Shows the HTML text in place of the page, as an open document written and closed.
    virtual void Write(const std::wstring& html) = 0;
    // What the view shows: the path or URL of its last completed navigation, "" at first.
    virtual std::wstring Location() const = 0;
    // The text the page shows, without its markup.
    virtual std::wstring ShownText() const = 0;
    // Null disconnects. Not owned; it must outlive the connection.
    virtual void SetEvents(IWebBrowserEvents* events) = 0;
    // In the host's client area.
    virtual void SetRect(const RECT& rect) = 0;
};

// Null without a display or for a host that does not exist.
std::unique_ptr<IWebBrowser> CreateWebBrowser(HWND host);
