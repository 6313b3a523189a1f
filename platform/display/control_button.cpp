// Push buttons, check boxes, radio buttons and group boxes.

#include "platform/display/control_text_fit.h"
#include "platform/display/qt_control.h"
#include "platform/display/qt_window_classes.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The left button's presses, releases and moves over a push button reach its window as mouse
// messages too (posted, as the desktop's input would be), so a subclass can follow them: a
// splitter bar is dragged this way. Qt still clicks the button.
class PushButtonMouse final : public QObject {
public:
    PushButtonMouse(HWND hwnd, QObject* parent) : QObject(parent), hwnd_(hwnd) {}

protected:
    // Each path returns false, so Qt goes on to handle the event itself.
    bool eventFilter(QObject*, QEvent* event) override {
        UINT msg = 0;
        switch (event->type()) {
        case QEvent::MouseButtonPress: msg = WM_LBUTTONDOWN; break;
        case QEvent::MouseButtonRelease: msg = WM_LBUTTONUP; break;
        case QEvent::MouseMove: msg = WM_MOUSEMOVE; break;
        default: return false;
        }
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A move is not caused by a button, so Qt reports none for it; only presses and releases
        // are tested here.
        if (msg != WM_MOUSEMOVE && mouse->button() != Qt::LeftButton) return false;
        const QPoint at = mouse->position().toPoint();
        // buttons() is the state after the event: a left press carries MK_LBUTTON and its release
        // does not.
        PostMessageW(hwnd_, msg, (mouse->buttons() & Qt::LeftButton) ? MK_LBUTTON : 0,
                     MAKELPARAM(at.x(), at.y()));
        return false;
    }

private:
    HWND hwnd_;
};

class ButtonControl final : public QtControl {
public:
    // Read from the window at each call, because BM_SETSTYLE can change it. The widget's class
    // stays the one MakeWidget chose.
    DWORD Kind() const {
        return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)) & BS_TYPEMASK;
    }
    bool IsCheck() const { return Kind() == BS_CHECKBOX || Kind() == BS_AUTOCHECKBOX; }
    bool IsRadio() const { return Kind() == BS_RADIOBUTTON || Kind() == BS_AUTORADIOBUTTON; }

    QWidget* MakeWidget(QWidget* parent) override {
        // Qt takes a single & as the mark of a shortcut letter; doubled, it is shown as a
        // character, so "A&B" is passed as "A&&B".
        QString text = QString::fromStdWString(Text()).replace('&', "&&");
        QAbstractButton* button = nullptr;
        // A group box is not a QAbstractButton, so it leaves before the click handler is
        // connected.
        if (Kind() == BS_GROUPBOX) return new QGroupBox(text, parent);
        if (IsCheck()) button = new QCheckBox(text, parent);
        else if (IsRadio()) {
            auto* radio = new QRadioButton(text, parent);
            // Qt would otherwise uncheck the other radio buttons of the same parent widget. The
            // groups here follow WS_GROUP instead, in UncheckGroupSiblings.
            radio->setAutoExclusive(false);
            button = radio;
        } else {
            auto* push = new QPushButton(text, parent);
            push->setDefault(Kind() == BS_DEFPUSHBUTTON);
            push->setAutoDefault(false);
            // The button is the filter's parent, so Qt deletes the two together.
            push->installEventFilter(new PushButtonMouse(hwnd, push));
            button = push;
        }
        button->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(button, &QAbstractButton::clicked, [this] {
            if (!syncing) Click();
        });
        Sync();
        return button;
    }

    // check_ is the truth and the widget follows it. Only BST_CHECKED shows a mark; any other
    // value shows none.
    void Sync() {
        SyncGuard guard(this);
        if (auto* b = qobject_cast<QAbstractButton*>(widget.data()); b && (IsCheck() || IsRadio()))
            b->setChecked(check_ == BST_CHECKED);
    }

    // Serves both the user's click and BM_CLICK. The auto kinds change their mark before
    // BN_CLICKED, so the parent already reads the new state. The plain kinds keep check_, and Sync
    // takes back the mark Qt has set by itself, which leaves the decision to the parent.
    void Click() {
        if (Kind() == BS_AUTOCHECKBOX)
            SetCheck(check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        if (Kind() == BS_AUTORADIOBUTTON) {
            SetCheck(BST_CHECKED);
            UncheckGroupSiblings();
        }
        Sync();
        Command(BN_CLICKED);
    }

    // The checked radio button of a group is the group's tab stop.
    void SetCheck(WPARAM check) {
        check_ = check;
        if (IsRadio()) {
            auto s = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
            SetWindowLongPtrW(hwnd, GWL_STYLE,
                              check == BST_CHECKED ? (s | WS_TABSTOP) : (s & ~WS_TABSTOP));
        }
        Sync();
    }

    // The other auto radio buttons of the group (up to the next WS_GROUP control) lose the mark.
    void UncheckGroupSiblings() {
        HWND parent = GetParent(hwnd);
        if (!parent) return;
        HWND first = hwnd;
        // Goes back to the nearest control with WS_GROUP, this one included, or to the first
        // sibling. With A (WS_GROUP), B, C and D (WS_GROUP), a click on C starts at A, visits A
        // and B, skips C and stops at D.
        while (!(GetWindowLongPtrW(first, GWL_STYLE) & WS_GROUP)) {
            HWND prev = GetWindow(first, GW_HWNDPREV);
            if (!prev) break;
            first = prev;
        }
        for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
            if (w != first && (GetWindowLongPtrW(w, GWL_STYLE) & WS_GROUP)) break;
            if (w == hwnd) continue;
            // The cast gives null for controls of other classes; they are passed over but do not
            // end the group.
            auto* other = dynamic_cast<ButtonControl*>(qtcontrol::Find(w));
            if (other && other->Kind() == BS_AUTORADIOBUTTON && other->check_ == BST_CHECKED)
                other->SetCheck(BST_UNCHECKED);
        }
    }

    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case BM_GETCHECK: return static_cast<LRESULT>(check_);
        // Sends no notification and leaves the rest of the group alone; only a click unchecks the
        // siblings.
        case BM_SETCHECK: SetCheck(wParam); return 0;
        case BM_CLICK:
            if (IsWindowEnabled(hwnd)) Click();
            return 0;
        case BM_SETSTYLE: {
            auto s = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
            SetWindowLongPtrW(hwnd, GWL_STYLE,
                              (s & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFF));
            if (auto* push = qobject_cast<QPushButton*>(widget.data()))
                push->setDefault(Kind() == BS_DEFPUSHBUTTON);
            return 0;
        }
        case WM_GETDLGCODE: {
            // Dialog keyboard handling asks for these codes to find the default button and to
            // treat radio buttons as a group.
            LRESULT code = DLGC_BUTTON;
            if (IsRadio()) code |= DLGC_RADIOBUTTON;
            if (Kind() == BS_DEFPUSHBUTTON) code |= DLGC_DEFPUSHBUTTON;
            else if (Kind() == BS_PUSHBUTTON) code |= DLGC_UNDEFPUSHBUTTON;
            return code;
        }
        case WM_SETTEXT: {
            // The text is stored first, because Text() is read back on the next line.
            LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
            QString text = QString::fromStdWString(Text()).replace('&', "&&");
            if (auto* b = qobject_cast<QAbstractButton*>(widget.data())) b->setText(text);
            if (auto* g = qobject_cast<QGroupBox*>(widget.data())) g->setTitle(text);
            qtcontrol::FitToText(hwnd);
            return r;
        }
        default: return QtControl::Proc(msg, wParam, lParam);
        }
    }

private:
    WPARAM check_ = BST_UNCHECKED;
};

}  // namespace

// One class serves all the kinds; the window's style tells them apart.
void RegisterButtonClass() {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = qtcontrol::WndProc<ButtonControl>;
    wc.lpszClassName = WC_BUTTON;
    RegisterClassExW(&wc);
}
