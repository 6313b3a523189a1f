// Single- and multi-line edits. The text lives in the window's own text; a multi-line edit also
// keeps its selection and first visible line in that text's terms (lines end with "\r\n"), so they
// answer the same with or without a display.

#include "platform/display/qt_control.h"
#include "platform/display/qt_window_classes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class EditControl final : public QtControl {
public:
    // The widget is hidden and deleted after the control is gone (the view does that when the
    // window goes; hiding it may move Qt's focus), so its hooks into the control end here.
    ~EditControl() override {
        for (auto& connection : connections_) QObject::disconnect(connection);
        if (keptSelection_) keptSelection_->Forget();
    }

    bool Multi() const { return style & ES_MULTILINE; }

    QWidget* MakeWidget(QWidget* parent) override {
        QString text = QString::fromStdWString(Text());
        bool readOnly = GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_READONLY;
        if (Multi()) {
            auto* edit = new QPlainTextEdit(text, parent);
            edit->setReadOnly(readOnly);
            edit->setTabChangesFocus(true);
            connections_.push_back(
                QObject::connect(edit, &QPlainTextEdit::textChanged,
                                 [this, edit] { UserChanged(edit->toPlainText()); }));
            return edit;
        }
        auto* edit = new QLineEdit(text, parent);
        edit->setReadOnly(readOnly);
        edit->setPlaceholderText(QString::fromStdWString(cueBanner_));
        connections_.push_back(QObject::connect(edit, &QLineEdit::textChanged,
                                                [this](const QString& t) { UserChanged(t); }));
        connections_.push_back(QObject::connect(edit, &QLineEdit::selectionChanged,
                                                [this, edit] { NoteLineSelection(edit); }));
        connections_.push_back(QObject::connect(edit, &QLineEdit::cursorPositionChanged,
                                                [this, edit] { NoteLineSelection(edit); }));
        keptSelection_ = new KeptSelection(this, edit);
        edit->installEventFilter(keptSelection_);
        return edit;
    }

    // The user's caret and selection in a single-line edit, in the window's terms.
    void NoteLineSelection(QLineEdit* line) {
        // Qt drops the selection when another control takes the focus; ES_NOHIDESEL keeps it.
        if (syncing || losingFocus_) return;
        if (line->hasSelectedText()) {
            selStart_ = line->selectionStart();
            selEnd_ = selStart_ + static_cast<int>(line->selectedText().size());
        } else {
            selStart_ = selEnd_ = line->cursorPosition();
        }
    }

    // Gives a single-line edit's widget the window's selection again, once Qt has dropped it.
    class KeptSelection final : public QObject {
    public:
        KeptSelection(EditControl* control, QObject* parent) : QObject(parent), control_(control) {}
        void Forget() { control_ = nullptr; }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (control_ && event->type() == QEvent::FocusOut &&
                (GetWindowLongPtrW(control_->hwnd, GWL_STYLE) & ES_NOHIDESEL)) {
                auto* line = static_cast<QLineEdit*>(watched);
                line->removeEventFilter(this);
                control_->losingFocus_ = true;
                QCoreApplication::sendEvent(line, event);
                line->installEventFilter(this);
                if (!control_) return true;
                control_->losingFocus_ = false;
                control_->ShowLineSelection();
                return true;
            }
            return false;
        }

    private:
        EditControl* control_;
    };

    void ShowLineSelection() {
        auto* line = qobject_cast<QLineEdit*>(widget.data());
        if (!line) return;
        SyncGuard guard(this);
        if (selEnd_ > selStart_) line->setSelection(selStart_, selEnd_ - selStart_);
        else line->setCursorPosition(selStart_);
    }

    void UserChanged(const QString& text) {
        if (syncing) return;
        std::wstring wide = text.toStdWString();
        DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
        Command(EN_CHANGE);
    }

    int LineCount() const {
        const std::wstring text = Text();
        return 1 + static_cast<int>(std::count(text.begin(), text.end(), L'\n'));
    }

    // The widget's position of a place in the window text: the widget may drop the '\r's.
    int WidgetPosition(QPlainTextEdit* plain, int at) const {
        const std::wstring text = Text();
        if (plain->toPlainText().size() == static_cast<int>(text.size())) return at;
        return at -
               static_cast<int>(std::count(
                   text.begin(), text.begin() + std::min<std::size_t>(at, text.size()), L'\r'));
    }

    // The window's selection on the widget, of either kind.
    void ShowSelection() {
        auto* plain = qobject_cast<QPlainTextEdit*>(widget.data());
        if (!plain) return ShowLineSelection();
        QTextCursor cursor = plain->textCursor();
        cursor.setPosition(WidgetPosition(plain, selStart_));
        cursor.setPosition(WidgetPosition(plain, selEnd_), QTextCursor::KeepAnchor);
        plain->setTextCursor(cursor);
    }

    void ShowFirstLine() {
        if (auto* plain = qobject_cast<QPlainTextEdit*>(widget.data()))
            plain->verticalScrollBar()->setValue(firstLine_);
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
            selStart_ = selEnd_ = 0;
            firstLine_ = 0;
            SyncText();
            ShowLineSelection();
            Command(EN_CHANGE);
            return r;
        }
        case EM_SETREADONLY: {
            auto s = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
            SetWindowLongPtrW(hwnd, GWL_STYLE, wParam ? (s | ES_READONLY) : (s & ~ES_READONLY));
            if (auto* line = qobject_cast<QLineEdit*>(widget.data())) line->setReadOnly(wParam);
            if (auto* plain = qobject_cast<QPlainTextEdit*>(widget.data()))
                plain->setReadOnly(wParam);
            return TRUE;
        }
        case EM_LIMITTEXT:
            if (auto* line = qobject_cast<QLineEdit*>(widget.data()))
                line->setMaxLength(wParam ? static_cast<int>(wParam) : 32767);
            return 0;
        case EM_GETSEL: {
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(selStart_);
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(selEnd_);
            return static_cast<LRESULT>(std::min(selStart_, 0xFFFF) |
                                        (std::min(selEnd_, 0xFFFF) << 16));
        }
        case EM_GETFIRSTVISIBLELINE: return Multi() ? firstLine_ : 0;
        case EM_LINESCROLL:
            if (!Multi()) return FALSE;
            firstLine_ = std::clamp(firstLine_ + static_cast<int>(lParam), 0, LineCount() - 1);
            ShowFirstLine();
            return TRUE;
        case EM_SCROLLCARET:
            if (auto* plain = qobject_cast<QPlainTextEdit*>(widget.data())) {
                plain->ensureCursorVisible();
                firstLine_ = std::clamp(plain->verticalScrollBar()->value(), 0, LineCount() - 1);
            }
            return TRUE;
        case EM_SETSEL: {
            const int length = static_cast<int>(Text().size());
            const auto from = static_cast<int>(static_cast<LRESULT>(wParam));
            const auto to = static_cast<int>(lParam);
            // A start of -1 only drops the selection: the caret stays where it is.
            if (from < 0) {
                selStart_ = selEnd_;
            } else {
                selStart_ = std::min(from, length);
                selEnd_ = to < 0 ? length : std::clamp(to, 0, length);
                if (!Multi() && selEnd_ < selStart_) std::swap(selStart_, selEnd_);
            }
            ShowSelection();
            return 0;
        }
        case EM_REPLACESEL: {
            // The selection, or nothing at the caret, becomes the text; the caret ends after it.
            if (!lParam) return 0;
            std::wstring text = Text();
            const std::size_t from = std::min<std::size_t>(std::min(selStart_, selEnd_),
                                                           text.size());
            const std::size_t to = std::min<std::size_t>(std::max(selStart_, selEnd_), text.size());
            const std::wstring inserted = reinterpret_cast<const wchar_t*>(lParam);
            text.replace(from, to - from, inserted);
            DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
            selStart_ = selEnd_ = static_cast<int>(from + inserted.size());
            SyncText();
            ShowSelection();
            Command(EN_CHANGE);
            return 0;
        }
        case EM_SETCUEBANNER:
            if (Multi()) return FALSE;
            cueBanner_ = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
            if (auto* line = qobject_cast<QLineEdit*>(widget.data()))
                line->setPlaceholderText(QString::fromStdWString(cueBanner_));
            return TRUE;
        case EM_GETCUEBANNER: {
            if (Multi() || cueBanner_.empty() || !lParam || wParam == 0) return FALSE;
            auto* buffer = reinterpret_cast<wchar_t*>(lParam);
            const std::size_t count = std::min<std::size_t>(cueBanner_.size(), wParam - 1);
            std::copy_n(cueBanner_.begin(), count, buffer);
            buffer[count] = L'\0';
            return TRUE;
        }
        case WM_SETFOCUS: Command(EN_SETFOCUS); return 0;
        case WM_KILLFOCUS: Command(EN_KILLFOCUS); return 0;
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS;
            if (Multi() && (GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_WANTRETURN))
                code |= DLGC_WANTALLKEYS;
            return code;
        }
        default: return QtControl::Proc(msg, wParam, lParam);
        }
    }

private:
    int selStart_ = 0;
    int selEnd_ = 0;
    int firstLine_ = 0;
    std::wstring cueBanner_;
    bool losingFocus_ = false;
    std::vector<QMetaObject::Connection> connections_;
    QPointer<KeptSelection> keptSelection_;  // owned by the widget
};

}  // namespace

void RegisterEditClass() {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = qtcontrol::WndProc<EditControl>;
    wc.lpszClassName = WC_EDIT;
    RegisterClassExW(&wc);
}
