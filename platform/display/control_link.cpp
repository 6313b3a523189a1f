// A link control: its text is markup where each "<a>...</a>" (optionally <a href="..."> or
// <a id="...">) is a link and the rest plain text; a text without any anchor is one link as a
// whole. A click tells the parent NM_CLICK with the link's index and target (its href, else the
// target LM_SETITEM, lParam: the text, set); Enter on the focused control tells NM_RETURN for the
// link last clicked, else the first, which the control frames while it has the keyboard focus.

#include "platform/display/link_label_qt.h"
#include "platform/display/qt_control.h"
#include "platform/display/qt_window_classes.h"

#include <cwctype>
#include <vector>

namespace {

struct LinkPiece {
    std::wstring text;
    bool link = false;
    std::wstring href;
};

bool StartsWithNoCase(const std::wstring& text, std::size_t at, const wchar_t* word) {
    for (std::size_t i = 0; word[i]; ++i)
        if (at + i >= text.size() || static_cast<wchar_t>(std::towlower(text[at + i])) != word[i])
            return false;
    return true;
}

// The value of attribute `name` inside an anchor's opening tag, quoted with ' or ".
std::wstring Attribute(const std::wstring& tag, const wchar_t* name) {
    std::wstring lower = tag;
    for (auto& c : lower) c = static_cast<wchar_t>(std::towlower(c));
    const std::wstring key = std::wstring(name) + L"=";
    std::size_t at = lower.find(key);
    if (at == std::wstring::npos) return {};
    at += key.size();
    if (at >= tag.size() || (tag[at] != L'"' && tag[at] != L'\'')) return {};
    const std::size_t end = tag.find(tag[at], at + 1);
    if (end == std::wstring::npos) return {};
    return tag.substr(at + 1, end - at - 1);
}

std::vector<LinkPiece> ParseLinkMarkup(const std::wstring& text) {
    std::vector<LinkPiece> pieces;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t open = at;
        while (open < text.size() &&
               !(StartsWithNoCase(text, open, L"<a") && open + 2 < text.size() &&
                 (text[open + 2] == L'>' || std::iswspace(text[open + 2]))))
            ++open;
        if (open > at) pieces.push_back({text.substr(at, open - at), false, {}});
        if (open >= text.size()) break;
        const std::size_t tagEnd = text.find(L'>', open);
        if (tagEnd == std::wstring::npos) {
            pieces.push_back({text.substr(open), false, {}});
            break;
        }
        const std::wstring tag = text.substr(open, tagEnd - open);
        std::size_t close = tagEnd + 1;
        while (close < text.size() && !StartsWithNoCase(text, close, L"</a>")) ++close;
        pieces.push_back(
            {text.substr(tagEnd + 1, close - tagEnd - 1), true, Attribute(tag, L"href")});
        at = close < text.size() ? close + 4 : close;
    }
    bool anyLink = false;
    for (const auto& piece : pieces) anyLink = anyLink || piece.link;
    if (!anyLink && !text.empty()) return {{text, true, {}}};
    return pieces;
}

class LinkControl final : public QtControl {
public:
    ~LinkControl() override { QObject::disconnect(activated_); }

    QWidget* MakeWidget(QWidget* parent) override {
        auto* label = new LinkLabel(parent);
        label->setTextFormat(Qt::RichText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        activated_ = QObject::connect(label, &QLabel::linkActivated, [this](const QString& href) {
            Activate(href.toInt(), NM_CLICK);
        });
        widget = label;
        Sync();
        return label;
    }

    void Sync() {
        pieces_ = ParseLinkMarkup(Text());
        current_ = 0;
        auto* label = static_cast<LinkLabel*>(widget.data());
        if (!label) return;
        label->SetFocusedLink(current_);
        QString html;
        int index = 0;
        for (const auto& piece : pieces_) {
            const QString text = QString::fromStdWString(piece.text).toHtmlEscaped();
            if (piece.link) html += QStringLiteral("<a href=\"%1\">%2</a>").arg(index++).arg(text);
            else html += text;
        }
        label->setText(html);
    }

    void Activate(int index, UINT code) {
        int seen = 0;
        for (const auto& piece : pieces_) {
            if (!piece.link) continue;
            if (seen++ != index) continue;
            current_ = index;
            if (auto* label = static_cast<LinkLabel*>(widget.data())) label->SetFocusedLink(index);
            // Copies: the parent may change the text while it handles the notification.
            const std::wstring url = piece.href.empty() ? url_ : piece.href;
            NMLINK link;
            link.iLink = index;
            link.url = url.c_str();
            Notify(link.hdr, code);
            return;
        }
    }

    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case LM_SETITEM:
            url_ = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
            return TRUE;
        case WM_SETTEXT: {
            LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
            Sync();
            return r;
        }
        // Enter follows the focused link instead of pressing the dialog's default button.
        case WM_GETDLGCODE: return wParam == VK_RETURN ? DLGC_WANTALLKEYS : 0;
        case WM_KEYDOWN:
            // The label never has a keyboard-focused anchor of its own (Tab moves between the
            // dialog's controls), so Enter is answered here rather than by the label.
            if (wParam == VK_RETURN) {
                Activate(current_, NM_RETURN);
                return 0;
            }
            return QtControl::Proc(msg, wParam, lParam);
        case BM_CLICK: Activate(0, NM_CLICK); return 0;
        default: return QtControl::Proc(msg, wParam, lParam);
        }
    }

private:
    std::wstring url_;
    std::vector<LinkPiece> pieces_;
    // The link Enter follows: the one last clicked, else the first.
    int current_ = 0;
    QMetaObject::Connection activated_;
};

}  // namespace

void RegisterLinkClass() {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = qtcontrol::WndProc<LinkControl>;
    wc.lpszClassName = WC_LINK;
    RegisterClassExW(&wc);
}
