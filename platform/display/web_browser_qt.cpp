// The browser over a QTextBrowser that reads local files itself, so that a FIFO or a device
// named by a page never blocks the window thread.

#include "platform/display/web_browser.h"

#include "platform/display/qt_view.h"
#include "platform/regular_file.h"

#include <QContextMenuEvent>
#include <QPointer>
#include <QStringConverter>
#include <QTextBrowser>
#include <QUrl>

#include <string>

namespace {

constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;
constexpr wchar_t kBlank[] = L"about:blank";

// The whole file when it is a regular file of at most kMaxFileBytes; false otherwise.
bool ReadLocalFile(const std::wstring& path, QByteArray* bytes) {
    std::string text;
    if (!ReadRegularFile(path, kMaxFileBytes, &text)) return false;
    *bytes = QByteArray::fromStdString(text);
    return true;
}

// Uses the encoding the page itself declares, by a byte order mark or a meta charset, and UTF-8
// when none is recognized.
QString DecodeHtml(const QByteArray& bytes) {
    auto encoding = QStringConverter::encodingForHtml(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    return decoder.decode(bytes);
}

// A local path with its anchor split off, for a path or a file: URL; false for anything else.
bool LocalTarget(const std::wstring& url, std::wstring* path, QString* anchor) {
    std::wstring target = url;
    if (target.rfind(L"file:", 0) == 0) {
        const QUrl parsed(QString::fromStdWString(target));
        if (!parsed.isLocalFile()) return false;
        *path = parsed.toLocalFile().toStdWString();
        *anchor = parsed.fragment();
        return !path->empty();
    }
    // A plain path must be absolute and is taken literally, without percent decoding. The first
    // '#' starts the anchor: "/doc/a.html#part" gives "/doc/a.html" and "part".
    if (target.empty() || target[0] != L'/') return false;
    const std::size_t hash = target.find(L'#');
    *anchor = hash == std::wstring::npos ? QString()
                                         : QString::fromStdWString(target.substr(hash + 1));
    *path = target.substr(0, hash);
    return true;
}

class TextBrowser final : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    // Gets the screen point; true, or no function set, opens the widget's own menu.
    std::function<bool(QPoint)> onContextMenu;

    // Pages are refused here because QtWebBrowser::Show reads them and sets their text. An empty
    // QVariant means that the resource could not be loaded.
    QVariant loadResource(int type, const QUrl& url) override {
        // Images and style sheets of the page: local regular files only.
        if (type == QTextDocument::HtmlResource || !url.isLocalFile()) return {};
        QByteArray bytes;
        if (!ReadLocalFile(url.toLocalFile().toStdWString(), &bytes)) return {};
        return bytes;
    }

protected:
    void contextMenuEvent(QContextMenuEvent* e) override {
        if (!onContextMenu || onContextMenu(e->globalPos())) QTextBrowser::contextMenuEvent(e);
    }
};

class QtWebBrowser final : public IWebBrowser {
public:
    // The view is a child of the host widget, which may delete it first; view_ then turns null,
    // and the methods check for that. With link opening switched off, a click merely emits
    // anchorClicked, and Follow decides what happens.
    explicit QtWebBrowser(QWidget* hostWidget) : view_(new TextBrowser(hostWidget)) {
        view_->setOpenLinks(false);
        view_->setOpenExternalLinks(false);
        view_->setFrameShape(QFrame::NoFrame);
        view_->onContextMenu = [this](QPoint at) {
            return events_ ? events_->ContextMenu(POINT{at.x(), at.y()}) : true;
        };
        followed_ = QObject::connect(view_, &QTextBrowser::anchorClicked,
                                     [this](const QUrl& url) { Follow(url); });
        view_->setGeometry(hostWidget->rect());
        view_->show();
    }

    // deleteLater lets the view finish an event of its own that led here. It can thus outlive this
    // object for a while, so both callbacks that capture this are cut first.
    ~QtWebBrowser() override {
        QObject::disconnect(followed_);
        if (view_) {
            view_->onContextMenu = nullptr;
            view_->hide();
            view_->deleteLater();
        }
    }

    // BeforeNavigate comes first, then either NavigateError or NavigateComplete; a cancelled
    // navigation is followed by neither. After a cancel or an error, the page shown and location_
    // stay as they were.
    void Navigate(const std::wstring& url) override {
        complete_ = false;
        bool cancel = false;
        if (events_) events_->BeforeNavigate(url, &cancel);
        // The view is tested after the handler has run, since the handler may have brought down
        // the host.
        if (cancel || !view_) {
            complete_ = true;
            return;
        }
        std::wstring path;
        QString anchor;
        if (url == kBlank) {
            view_->clear();
        } else if (!LocalTarget(url, &path, &anchor) || !Show(path, anchor)) {
            // Set before the event, so that a handler asking IsComplete already sees the
            // navigation as done.
            complete_ = true;
            bool stop = false;
            if (events_) events_->NavigateError(url, &stop);
            return;
        }
        // Location and completion are up to date before the handler hears of them.
        location_ = url;
        complete_ = true;
        if (events_) events_->NavigateComplete(url);
    }

    bool IsComplete() const override { return complete_; }

    // Leaves location_ alone and tells the events nothing.
    void Write(const std::wstring& html) override {
        if (view_) view_->setHtml(QString::fromStdWString(html));
    }

    std::wstring Location() const override { return location_; }

    std::wstring ShownText() const override {
        return view_ ? view_->toPlainText().toStdWString() : std::wstring();
    }

    void SetEvents(IWebBrowserEvents* events) override { events_ = events; }

    void SetRect(const RECT& rect) override {
        if (view_)
            view_->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    }

private:
    // Needs a live view, which Navigate has checked. The file is read before the view is touched,
    // so a failed read keeps the old page.
    bool Show(const std::wstring& path, const QString& anchor) {
        QByteArray bytes;
        if (!ReadLocalFile(path, &bytes)) return false;
        // Set before the HTML is parsed, so that relative names of images and style sheets resolve
        // against this page.
        view_->document()->setBaseUrl(QUrl::fromLocalFile(QString::fromStdWString(path)));
        view_->setHtml(DecodeHtml(bytes));
        // The anchor can be found only once the new text is in the document.
        if (!anchor.isEmpty()) view_->scrollToAnchor(anchor);
        return true;
    }

    // A link the user followed: local files as paths, so that they read as a navigation asked for.
    void Follow(const QUrl& link) {
        // A page's links are written relative to it ("#part", "other.html").
        const QUrl base = view_ ? view_->document()->baseUrl() : QUrl();
        // With the base "/doc/a.html", "#part" becomes "/doc/a.html#part" and "other.html" becomes
        // "/doc/other.html". Without a base the link is used as it stands.
        const QUrl url = link.isRelative() && base.isValid() && !base.isEmpty()
                             ? base.resolved(link)
                             : link;
        std::wstring target;
        if (url.isLocalFile()) {
            target = url.toLocalFile().toStdWString();
            // toLocalFile drops the fragment, so it is put back for Navigate to split off again.
            if (url.hasFragment()) target += L"#" + url.fragment().toStdWString();
        } else {
            target = url.toString().toStdWString();
        }
        std::wstring replacement;
        // Replaced before Navigate, so BeforeNavigate is told the address that is really opened.
        if (events_ && events_->TranslateUrl(target, &replacement)) target = replacement;
        Navigate(target);
    }

    QPointer<TextBrowser> view_;
    QMetaObject::Connection followed_;
    IWebBrowserEvents* events_ = nullptr;
    std::wstring location_;
    // True from the start, as no navigation is pending yet.
    bool complete_ = true;
};

}  // namespace

// The host is looked up only while the display is active; the browser returned belongs to the
// caller, its view to the host widget.
std::unique_ptr<IWebBrowser> CreateWebBrowser(HWND host) {
    QWidget* hostWidget = qtview::Active() ? qtview::WidgetOf(host) : nullptr;
    if (!hostWidget) return nullptr;
    return std::make_unique<QtWebBrowser>(hostWidget);
}
