// Single- and multi-line edits. The text lives in the window's own text.

#include "platform/qt_control.h"
#include "platform/qt_window_classes.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

class EditControl final : public QtControl {
public:
    bool Multi() const { return style & ES_MULTILINE; }

    QWidget* MakeWidget(QWidget* parent) override {
        QString text = QString::fromStdWString(Text());
        bool readOnly = GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_READONLY;
        if (Multi()) {
            auto* edit = new QPlainTextEdit(text, parent);
            edit->setReadOnly(readOnly);
            edit->setTabChangesFocus(true);
            QObject::connect(edit, &QPlainTextEdit::textChanged, [this, edit] { UserChanged(edit->toPlainText()); });
            return edit;
        }
        auto* edit = new QLineEdit(text, parent);
        edit->setReadOnly(readOnly);
        QObject::connect(edit, &QLineEdit::textChanged, [this](const QString& t) { UserChanged(t); });
        return edit;
    }

    void UserChanged(const QString& text) {
        if (syncing) return;
        std::wstring wide = text.toStdWString();
        DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
        Command(EN_CHANGE);
    }

    void SyncText() {
        SyncGuard guard(this);
        QString text = QString::fromStdWString(Text());
        if (auto* line = qobject_cast<QLineEdit*>(widget.data())) line->setText(text);
        if (auto* plain = qobject_cast<QPlainTextEdit*>(widget.data())) plain->setPlainText(text);
    }

    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case WM_SETTEXT: {
            LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
            SyncText();
            Command(EN_CHANGE);
            return r;
        }
        case EM_SETREADONLY: {
            auto s = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
            SetWindowLongPtrW(hwnd, GWL_STYLE, wParam ? (s | ES_READONLY) : (s & ~ES_READONLY));
            if (auto* line = qobject_cast<QLineEdit*>(widget.data())) line->setReadOnly(wParam);
            if (auto* plain = qobject_cast<QPlainTextEdit*>(widget.data())) plain->setReadOnly(wParam);
            return TRUE;
        }
        case EM_LIMITTEXT:
            if (auto* line = qobject_cast<QLineEdit*>(widget.data()))
                line->setMaxLength(wParam ? static_cast<int>(wParam) : 32767);
            return 0;
        case EM_SETSEL:
            if (auto* line = qobject_cast<QLineEdit*>(widget.data())) {
                auto from = static_cast<int>(static_cast<LRESULT>(wParam));
                auto to = static_cast<int>(lParam);
                if (from < 0) line->deselect();
                else line->setSelection(from, (to < 0 ? line->text().size() : to) - from);
            }
            return 0;
        case EM_REPLACESEL: {
            std::wstring text = Text();
            text += reinterpret_cast<const wchar_t*>(lParam);
            DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
            SyncText();
            Command(EN_CHANGE);
            return 0;
        }
        case WM_SETFOCUS: Command(EN_SETFOCUS); return 0;
        case WM_KILLFOCUS: Command(EN_KILLFOCUS); return 0;
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS;
            if (Multi() && (GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
            return code;
        }
        default: return QtControl::Proc(msg, wParam, lParam);
        }
    }
};

}  // namespace

void RegisterEditClass() {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = qtcontrol::WndProc<EditControl>;
    wc.lpszClassName = WC_EDIT;
    RegisterClassExW(&wc);
}
