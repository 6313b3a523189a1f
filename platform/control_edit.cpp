// Single- and multi-line edits. The text lives in the window's own text; a multi-line edit also
// keeps its selection and first visible line in that text's terms (lines end with "\r\n"), so they
// answer the same with or without a display.

#include "platform/qt_control.h"
#include "platform/qt_window_classes.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>

namespace {

// An edit whose window text is the master copy and whose Qt widget is a view of it. Typing goes
// from the widget to the text through UserChanged, and messages go from the text to the widget
// through SyncText. The widget may be absent, so each use of it is checked first.
class EditControl final : public QtControl {
public:
    bool Multi() const { return style & ES_MULTILINE; }

    QWidget* MakeWidget(QWidget* parent) override {
        QString text = QString::fromStdWString(Text());
        // Read from the window, where EM_SETREADONLY keeps it, so a widget made after that message
        // still comes up read-only.
        bool readOnly = GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_READONLY;
        if (Multi()) {
            auto* edit = new QPlainTextEdit(text, parent);
            edit->setReadOnly(readOnly);
            // Tab moves to the next control instead of entering a tab character.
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
        // Filling the widget from the window text also raises textChanged; without this check the
        // text would be written back and EN_CHANGE sent a second time.
        if (syncing) return;
        std::wstring wide = text.toStdWString();
        // Stored by the default procedure rather than by sending WM_SETTEXT, whose case in Proc
        // would reset the selection and refill the widget while the user types.
        DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
        Command(EN_CHANGE);
    }

    // Counts line ends plus one: "a\r\nb" has 2 lines and an empty text 1, so LineCount() - 1 is a
    // valid upper bound for the first visible line.
    int LineCount() const {
        const std::wstring text = Text();
        return 1 + static_cast<int>(std::count(text.begin(), text.end(), L'\n'));
    }

    // The widget's position of a place in the window text: the widget may drop the '\r's.
    int WidgetPosition(QPlainTextEdit* plain, int at) const {
        const std::wstring text = Text();
        // Equal lengths mean nothing was dropped. Otherwise each '\r' before the place is taken
        // off: in "ab\r\ncd" the 'c' is at 4, and at 3 in the widget's "ab\ncd".
        if (plain->toPlainText().size() == static_cast<int>(text.size())) return at;
        return at - static_cast<int>(std::count(text.begin(), text.begin() + std::min<std::size_t>(at, text.size()), L'\r'));
    }

    void ShowSelection() {
        auto* plain = qobject_cast<QPlainTextEdit*>(widget.data());
        if (!plain) return;
        QTextCursor cursor = plain->textCursor();
        // The first call moves anchor and caret together; the second keeps the anchor and moves
        // only the caret, which leaves it at the selection's end.
        cursor.setPosition(WidgetPosition(plain, selStart_));
        cursor.setPosition(WidgetPosition(plain, selEnd_), QTextCursor::KeepAnchor);
        plain->setTextCursor(cursor);
    }

    void ShowFirstLine() {
        // QPlainTextEdit scrolls vertically by lines, not pixels, so the line number serves as the
        // scroll value.
        if (auto* plain = qobject_cast<QPlainTextEdit*>(widget.data())) plain->verticalScrollBar()->setValue(firstLine_);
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
            // The old positions could lie beyond the end of the new text.
            selStart_ = selEnd_ = 0;
            firstLine_ = 0;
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
            // A limit of 0 asks for the largest one, here 32767, which is also QLineEdit's
            // default. Only the single-line widget is limited.
            if (auto* line = qobject_cast<QLineEdit*>(widget.data()))
                line->setMaxLength(wParam ? static_cast<int>(wParam) : 32767);
            return 0;
        case EM_GETSEL: {
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(selStart_);
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(selEnd_);
            // The result has 16 bits for each end, so larger positions are capped in it while the
            // pointers receive them whole. A selection from 2 to 5 answers 0x00050002.
            return static_cast<LRESULT>(std::min(selStart_, 0xFFFF) | (std::min(selEnd_, 0xFFFF) << 16));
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
                // The widget may have scrolled to show the caret, so the stored line is read back
                // from it for EM_GETFIRSTVISIBLELINE.
                firstLine_ = std::clamp(plain->verticalScrollBar()->value(), 0, LineCount() - 1);
            }
            return TRUE;
        case EM_SETSEL:
            if (Multi()) {
                const int length = static_cast<int>(Text().size());
                // wParam is unsigned; the cast through the signed LRESULT brings a passed -1 back
                // as -1.
                const auto from = static_cast<int>(static_cast<LRESULT>(wParam));
                const auto to = static_cast<int>(lParam);
                // A start of -1 only drops the selection: the caret stays where it is.
                if (from < 0) {
                    selStart_ = selEnd_;
                } else {
                    // Both ends are held within the text, and a negative end means its end: 0 and
                    // -1 on "hello" select 0 to 5.
                    selStart_ = std::min(from, length);
                    selEnd_ = to < 0 ? length : std::clamp(to, 0, length);
                }
                ShowSelection();
                return 0;
            }
            if (auto* line = qobject_cast<QLineEdit*>(widget.data())) {
                auto from = static_cast<int>(static_cast<LRESULT>(wParam));
                auto to = static_cast<int>(lParam);
                // setSelection takes a start and a length, not two ends: from 2 to 5 selects 3
                // characters.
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
            // In a dialog the arrow keys would otherwise move the focus to another control.
            LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS;
            // With ES_WANTRETURN, Enter goes to the edit as a new line instead of pressing the
            // dialog's default button.
            if (Multi() && (GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
            return code;
        }
        default: return QtControl::Proc(msg, wParam, lParam);
        }
    }

private:
    // Offsets into the window text with both characters of each line end counted; WidgetPosition
    // translates them for the widget.
    int selStart_ = 0;
    int selEnd_ = 0;
    int firstLine_ = 0;
};

}  // namespace

// Ties the WC_EDIT class name to EditControl, so this has to run before the first such window is
// created.
void RegisterEditClass() {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = qtcontrol::WndProc<EditControl>;
    wc.lpszClassName = WC_EDIT;
    RegisterClassExW(&wc);
}
