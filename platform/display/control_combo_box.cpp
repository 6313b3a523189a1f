// Combo boxes: drop-down (editable) and drop-down list.

#include "platform/display/qt_control.h"
#include "platform/display/qt_window_classes.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <cstring>
#include <vector>

namespace {

class ComboWidget final : public QComboBox {
public:
    // Gets true before the list opens and false after it has closed.
    std::function<void(bool)> onPopup;
    using QComboBox::QComboBox;
    void showPopup() override {
        // Runs before the list is shown, so that a parent filling the box on CBN_DROPDOWN is in
        // time.
        if (onPopup) onPopup(true);
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        if (onPopup) onPopup(false);
    }
};

class ComboBoxControl final : public QtControl {
public:
    struct Item {
        std::wstring text;
        LPARAM data = 0;
    };

    // The widget is hidden and deleted after the control is gone (the view does that when the
    // window goes), so its hooks into the control end here.
    ~ComboBoxControl() override {
        if (auto* combo = dynamic_cast<ComboWidget*>(widget.data())) combo->onPopup = nullptr;
        for (auto& connection : connections_) QObject::disconnect(connection);
    }

    // The two low bits hold a number and not two flags: CBS_DROPDOWN is 2 and CBS_DROPDOWNLIST is
    // 3, so a test of bit 2 alone would take both.
    bool Editable() const { return (style & 0x3) == CBS_DROPDOWN; }

    QWidget* MakeWidget(QWidget* parent) override {
        auto* combo = new ComboWidget(parent);
        combo->setEditable(Editable());
        combo->setFocusPolicy(Qt::StrongFocus);
        combo->onPopup = [this](bool open) {
            // Sync changes the widget too; syncing keeps such changes from being reported as the
            // user's.
            if (syncing) return;
            if (open) Command(CBN_DROPDOWN);
            else {
                Command(CBN_CLOSEUP);
            }
        };
        connections_.push_back(QObject::connect(combo, &QComboBox::activated, [this](int index) {
            if (syncing) return;
            // Compared before current_ is overwritten. The selection and the edit text are both in
            // place before the parent hears of them, so its handlers read the new values. Choosing
            // the same item again sends CBN_SELENDOK without CBN_SELCHANGE.
            bool changed = index != current_;
            current_ = index;
            if (Editable()) SyncEditText();
            Command(CBN_SELENDOK);
            if (changed) Command(CBN_SELCHANGE);
        }));
        if (combo->lineEdit())
            connections_.push_back(QObject::connect(
                combo->lineEdit(), &QLineEdit::textEdited, [this](const QString& text) {
                    if (syncing) return;
                    std::wstring wide = text.toStdWString();
                    // Stores the text directly through DefWindowProcW. Sending WM_SETTEXT to the
                    // window would run Sync and rebuild the list at each typed letter.
                    DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
                    Command(CBN_EDITCHANGE);
                }));
        // Set here already, because the next two calls look for the widget in this member.
        widget = combo;
        ApplyDigitsOnly();
        Sync();
        return combo;
    }

    // Runs from MakeWidget as well, so a CB_SETDIGITSONLY received before the widget existed still
    // takes effect. The validator is made when first needed; switching the mode off only detaches
    // it, and the same one is used again later. An empty text passes the pattern.
    void ApplyDigitsOnly() {
        auto* combo = qobject_cast<QComboBox*>(widget.data());
        QLineEdit* line = combo ? combo->lineEdit() : nullptr;
        if (!line) return;
        if (digitsOnly_ && !digits_)
            digits_ = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")),
                                                      line);
        line->setValidator(digitsOnly_ ? digits_.data() : nullptr);
    }

    // Changes the window's text and not the widget, so the edit field shows it only after Sync
    // where the program made the choice. Without a valid selection the text stays as it is.
    void SyncEditText() {
        if (current_ >= 0 && current_ < static_cast<int>(items_.size()))
            DefWindowProcW(hwnd, WM_SETTEXT, 0,
                           reinterpret_cast<LPARAM>(items_[current_].text.c_str()));
    }

    // Rebuilds the widget from items_, current_ and the window's text. The order counts: clearing
    // and adding move Qt's own index, and setting the index overwrites the edit field, so the text
    // comes last. That way typed text that matches no item survives.
    void Sync() {
        auto* combo = qobject_cast<QComboBox*>(widget.data());
        if (!combo) return;
        SyncGuard guard(this);
        combo->clear();
        for (auto& item : items_) combo->addItem(QString::fromStdWString(item.text));
        combo->setCurrentIndex(current_);
        if (Editable()) combo->setEditText(QString::fromStdWString(Text()));
    }

    // A negative index such as -1 arrives as a very large WPARAM and fails here too.
    bool Valid(WPARAM index) const { return index < items_.size(); }

    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case CB_ADDSTRING:
        case CB_INSERTSTRING: {
            Item item{reinterpret_cast<const wchar_t*>(lParam)
                          ? reinterpret_cast<const wchar_t*>(lParam)
                          : L"",
                      0};
            auto at = static_cast<LRESULT>(wParam);
            // An insert position outside the list, -1 included, appends as CB_ADDSTRING does.
            if (msg == CB_ADDSTRING || at < 0 || at > static_cast<LRESULT>(items_.size()))
                at = static_cast<LRESULT>(items_.size());
            items_.insert(items_.begin() + at, item);
            // Keeps the same item selected: with current_ 1, an insert at 0 or 1 makes it 2, and
            // an insert at 2 leaves it. Without a selection it stays -1, as at is never negative
            // here.
            if (current_ >= at) ++current_;
            Sync();
            return at;
        }
        case CB_DELETESTRING: {
            if (!Valid(wParam)) return CB_ERR;
            items_.erase(items_.begin() + static_cast<long>(wParam));
            // With current_ 2, deleting item 1 makes it 1, deleting item 2 clears the selection,
            // and deleting item 3 changes nothing.
            if (current_ == static_cast<int>(wParam)) current_ = -1;
            else if (current_ > static_cast<int>(wParam)) --current_;
            Sync();
            return static_cast<LRESULT>(items_.size());
        }
        case CB_RESETCONTENT:
            items_.clear();
            current_ = -1;
            // The edit field empties with the list.
            if (Editable()) DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
            Sync();
            return 0;
        case CB_GETCOUNT: return static_cast<LRESULT>(items_.size());
        case CB_GETCURSEL: return current_;
        case CB_SETCURSEL:
            // No notification: the program chose.
            if (!Valid(wParam)) {
                // An index such as -1 is the way to clear the selection, and the answer is CB_ERR
                // even so. The window's text is not touched.
                current_ = -1;
                Sync();
                return CB_ERR;
            }
            current_ = static_cast<int>(wParam);
            if (Editable()) SyncEditText();
            Sync();
            return current_;
        case CB_GETLBTEXT:
            if (!Valid(wParam) || !lParam) return CB_ERR;
            // The caller's buffer must have room for the length given by CB_GETLBTEXTLEN plus the
            // terminator.
            std::wcscpy(reinterpret_cast<wchar_t*>(lParam), items_[wParam].text.c_str());
            return static_cast<LRESULT>(items_[wParam].text.size());
        case CB_GETLBTEXTLEN:
            return Valid(wParam) ? static_cast<LRESULT>(items_[wParam].text.size()) : CB_ERR;
        case CB_GETITEMDATA: return Valid(wParam) ? items_[wParam].data : CB_ERR;
        case CB_SETITEMDATA:
            if (!Valid(wParam)) return CB_ERR;
            items_[wParam].data = lParam;
            return TRUE;
        case CB_FINDSTRINGEXACT: {
            auto start = static_cast<LRESULT>(wParam);
            std::wstring wanted = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
            QString w = QString::fromStdWString(wanted);
            auto n = static_cast<LRESULT>(items_.size());
            for (LRESULT k = 1; k <= n; ++k) {
                // The search begins after start and wraps round, reaching start itself last: with
                // 3 items and start 1 it tries 2, 0, 1. With start -1 it tries 0, 1, 2. Whole
                // texts are compared, without regard to case.
                LRESULT i = start < 0 ? k - 1 : (start + k) % n;
                if (QString::fromStdWString(items_[static_cast<std::size_t>(i)].text)
                        .compare(w, Qt::CaseInsensitive) == 0)
                    return i;
            }
            return CB_ERR;
        }
        case CB_SHOWDROPDOWN:
            if (auto* combo = qobject_cast<QComboBox*>(widget.data())) {
                if (wParam) combo->showPopup();
                else combo->hidePopup();
            }
            return TRUE;
        case CB_GETDROPPEDSTATE: {
            auto* combo = qobject_cast<QComboBox*>(widget.data());
            return combo && combo->view()->isVisible() ? TRUE : FALSE;
        }
        case WM_SETTEXT: {
            // Stores the text before Sync reads it back. current_ is not changed, even if the new
            // text equals another item.
            LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
            Sync();
            return r;
        }
        case WM_GETDLGCODE: {
            // An open list takes Enter and Escape itself: they choose or close, the dialog stays.
            auto* combo = qobject_cast<QComboBox*>(widget.data());
            const bool dropped = combo && combo->view()->isVisible();
            return DLGC_WANTCHARS | DLGC_WANTARROWS | (dropped ? DLGC_WANTALLKEYS : 0);
        }
        case CB_SETDIGITSONLY: {
            const bool was = digitsOnly_;
            digitsOnly_ = wParam != 0;
            ApplyDigitsOnly();
            return was ? TRUE : FALSE;
        }
        case WM_SYSKEYDOWN:
            // Alt+Down or Alt+Up opens the list, where the user chooses.
            if (wParam == VK_DOWN || wParam == VK_UP) {
                if (auto* combo = qobject_cast<QComboBox*>(widget.data())) combo->showPopup();
                return 0;
            }
            return QtControl::Proc(msg, wParam, lParam);
        case WM_SETFOCUS: Command(CBN_SETFOCUS); return 0;
        case WM_KILLFOCUS: Command(CBN_KILLFOCUS); return 0;
        default: return QtControl::Proc(msg, wParam, lParam);
        }
    }

private:
    std::vector<Item> items_;
    // An index into items_, or -1 for no selection; inserting and deleting must keep it in step.
    int current_ = -1;
    std::vector<QMetaObject::Connection> connections_;
    bool digitsOnly_ = false;
    QPointer<QValidator> digits_;  // owned by the widget's edit field
};

}  // namespace

void RegisterComboBoxClass() {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = qtcontrol::WndProc<ComboBoxControl>;
    wc.lpszClassName = WC_COMBOBOX;
    RegisterClassExW(&wc);
}
