// A link: its text is shown underlined; a click tells the parent NM_CLICK with the target, which
// LM_SETITEM (lParam: the target text) sets.

#include "platform/qt_control.h"
#include "platform/qt_window_classes.h"

#include <QLabel>

namespace {

// Keeps the visible text in the window and the click target in url_, each set by its own message.
// Sync carries the window text into the label, while mouse, keyboard and BM_CLICK all end in
// Click, which notifies the parent.
class LinkControl final : public QtControl {
public:
    QWidget* MakeWidget(QWidget* parent) override {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::RichText);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        QObject::connect(label, &QLabel::linkActivated, [this](const QString&) { Click(); });
        // Must be set before Sync, which finds the label through widget.
        widget = label;
        Sync();
        return label;
    }
    void Sync() {
        // Escaping keeps the window text from being read as markup, so a<b shows as typed. The
        // href is a placeholder that makes the text a link; the target is url_.
        if (auto* label = qobject_cast<QLabel*>(widget.data()))
            label->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(QString::fromStdWString(Text()).toHtmlEscaped()));
    }
    void Click() {
        NMLINK link;
        link.url = url_.c_str();
        Notify(link.hdr, NM_CLICK);
    }
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case LM_SETITEM:
            // A null lParam clears the target.
            url_ = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
            return TRUE;
        case WM_SETTEXT: {
            // The default procedure stores the new text first, because Sync then reads it through
            // Text().
            LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
            Sync();
            return r;
        }
        case BM_CLICK: Click(); return 0;
        default: return QtControl::Proc(msg, wParam, lParam);
        }
    }

private:
    std::wstring url_;
};

}  // namespace

void RegisterLinkClass() {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = qtcontrol::WndProc<LinkControl>;
    wc.lpszClassName = WC_LINK;
    RegisterClassExW(&wc);
}
