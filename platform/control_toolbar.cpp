// The toolbar: its buttons live here; the widget shows them as tool buttons.

#include "platform/image_list_qt.h"
#include "platform/qt_control.h"
#include "platform/qt_window_classes.h"
#include "platform/win_toolbar.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>

#include <string>
#include <vector>

namespace {

// One entry of the toolbar, a button or a separator. Its position in buttons_ is the index that
// TB_DELETEBUTTON takes and TB_COMMANDTOINDEX returns.
struct Button {
    int id = 0;
    int image = -1;
    BYTE state = 0;
    BYTE style = 0;
    std::wstring text;
    std::wstring tip;
    // Set once the parent asks for its tip to be kept; the stored tip is then used without asking
    // again, even if it is empty.
    bool tipKept = false;
};

class ToolbarControl;

// A tool button that asks the toolbar's parent for its tip when the pointer rests on it.
class ToolbarButton final : public QToolButton {
public:
    // Keeps the command id instead of an index or pointer, since buttons_ may change while this
    // widget lives.
    ToolbarButton(ToolbarControl* owner, int id, QWidget* parent) : QToolButton(parent), owner_(owner), id_(id) {}
    bool event(QEvent* e) override;

private:
    ToolbarControl* owner_;
    int id_;
};

// Keeps the entries in buttons_ and rebuilds the widgets from them in Sync after a message changes
// them. Widgets know their entry only by command id, which is looked up again at each click or tip
// request, so a widget whose entry is gone does nothing.
class ToolbarControl final : public QtControl {
public:
    QWidget* MakeWidget(QWidget* parent) override {
        auto* bar = new QWidget(parent);
        auto* layout = new QHBoxLayout(bar);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(2);
        // This stretch stays the last layout item and pushes the buttons to the left; Sync counts
        // on it being there.
        layout->addStretch();
        widget = bar;
        Sync();
        return bar;
    }

    // Returns the kept tip if there is one, otherwise asks the parent with TTN_GETDISPINFOW. The
    // result is empty for an unknown id or a toolbar without TBSTYLE_TOOLTIPS.
    std::wstring AskTip(int id) {
        int i = IndexOf(id);
        if (i < 0 || !(style & TBSTYLE_TOOLTIPS)) return {};
        if (buttons_[static_cast<std::size_t>(i)].tipKept) return buttons_[static_cast<std::size_t>(i)].tip;
        NMTTDISPINFOW info;
        info.hdr.hwndFrom = hwnd;
        info.hdr.idFrom = static_cast<UINT_PTR>(id);
        info.hdr.code = TTN_GETDISPINFOW;
        // Points at the built-in buffer first, so a parent may either write into szText or set
        // lpszText to its own string.
        info.lpszText = info.szText;
        if (HWND parent = GetParent(hwnd)) SendMessageW(parent, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
        // The buffer has 80 characters; the last is forced to zero so that reading it stops there.
        info.szText[79] = L'\0';
        // A small number in lpszText names a string resource; none is looked up here.
        std::wstring tip;
        if (reinterpret_cast<std::uintptr_t>(info.lpszText) > 0xFFFF) tip = info.lpszText;
        i = IndexOf(id);  // the parent may have changed the buttons
        if (i >= 0 && (info.uFlags & TTF_DI_SETITEM)) {
            buttons_[static_cast<std::size_t>(i)].tip = tip;
            buttons_[static_cast<std::size_t>(i)].tipKept = true;
        }
        return tip;
    }

    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        // Must arrive before TB_ADDBUTTONSW, which compares this size with its own TBBUTTON.
        case TB_BUTTONSTRUCTSIZE: structSize_ = static_cast<std::size_t>(wParam); return 0;
        case TB_ADDBUTTONSW: {
            // A caller built against another layout of the structure would be misread.
            if (structSize_ != sizeof(TBBUTTON) || (wParam && !lParam)) return FALSE;
            const auto* added = reinterpret_cast<const TBBUTTON*>(lParam);
            for (WPARAM i = 0; i < wParam; ++i) {
                Button b;
                b.id = added[i].idCommand;
                b.image = added[i].iBitmap;
                b.state = added[i].fsState;
                b.style = added[i].fsStyle;
                // A value up to 0xFFFF is an index and not a pointer, so it must not be read as
                // text; such a button gets none.
                if (static_cast<std::uintptr_t>(added[i].iString) > 0xFFFF)
                    b.text = reinterpret_cast<const wchar_t*>(added[i].iString);
                buttons_.push_back(std::move(b));
            }
            // One rebuild after the loop covers all the added buttons.
            Sync();
            return TRUE;
        }
        case TB_SETIMAGELIST: return SetImages(kNormal, lParam);
        case TB_GETIMAGELIST: return reinterpret_cast<LRESULT>(images_[kNormal]);
        case TB_SETHOTIMAGELIST: return SetImages(kHot, lParam);
        case TB_SETDISABLEDIMAGELIST: return SetImages(kDisabled, lParam);
        case TB_SETPRESSEDIMAGELIST: return SetImages(kPressed, lParam);
        case TB_DELETEBUTTON:
            // Here wParam is a position; the enable, check and state messages take a command id.
            if (wParam >= buttons_.size()) return FALSE;
            buttons_.erase(buttons_.begin() + static_cast<std::ptrdiff_t>(wParam));
            Sync();
            return TRUE;
        case TB_BUTTONCOUNT: return static_cast<LRESULT>(buttons_.size());
        case TB_COMMANDTOINDEX: return IndexOf(static_cast<int>(wParam));
        case TB_ENABLEBUTTON: return SetBit(static_cast<int>(wParam), TBSTATE_ENABLED, LOWORD(lParam) != 0);
        case TB_CHECKBUTTON: return SetBit(static_cast<int>(wParam), TBSTATE_CHECKED, LOWORD(lParam) != 0);
        case TB_ISBUTTONENABLED: return Bit(static_cast<int>(wParam), TBSTATE_ENABLED);
        case TB_ISBUTTONCHECKED: return Bit(static_cast<int>(wParam), TBSTATE_CHECKED);
        case TB_SETSTATE: {
            int i = IndexOf(static_cast<int>(wParam));
            if (i < 0) return FALSE;
            // Replaces the whole state byte, unlike SetBit, which changes one flag.
            buttons_[static_cast<std::size_t>(i)].state = static_cast<BYTE>(LOWORD(lParam));
            Sync();
            return TRUE;
        }
        case TB_GETSTATE: {
            int i = IndexOf(static_cast<int>(wParam));
            // -1 tells an unknown id apart from a button whose state is 0.
            return i < 0 ? -1 : buttons_[static_cast<std::size_t>(i)].state;
        }
        default: return QtControl::Proc(msg, wParam, lParam);
        }
    }

private:
    // The order must match the modes table in IconOf; the last entry is the number of kinds.
    enum ImageKind { kNormal, kHot, kDisabled, kPressed, kImageKinds };

    // Returns the previous list, which is left for the caller to release.
    LRESULT SetImages(ImageKind kind, LPARAM list) {
        HIMAGELIST old = images_[kind];
        images_[kind] = reinterpret_cast<HIMAGELIST>(list);
        Sync();
        return reinterpret_cast<LRESULT>(old);
    }

    QIcon IconOf(const Button& b) const {
        QIcon icon;
        const QIcon::Mode modes[kImageKinds] = {QIcon::Normal, QIcon::Active, QIcon::Disabled, QIcon::Selected};
        for (int k = 0; k < kImageKinds; ++k) {
            QPixmap image = qtgdi::ImageListImage(images_[k], b.image);
            // A kind without an image is left out, and Qt then chooses from the pixmaps the icon
            // does have.
            if (!image.isNull()) icon.addPixmap(image, modes[k]);
        }
        return icon;
    }

    // Separators are passed over, so one that shares a button's id cannot be found in its place.
    // The first match wins.
    int IndexOf(int id) const {
        for (std::size_t i = 0; i < buttons_.size(); ++i)
            if (buttons_[i].id == id && !(buttons_[i].style & TBSTYLE_SEP)) return static_cast<int>(i);
        return -1;
    }
    LRESULT Bit(int id, BYTE bit) const {
        int i = IndexOf(id);
        return i >= 0 && (buttons_[static_cast<std::size_t>(i)].state & bit) ? TRUE : FALSE;
    }
    LRESULT SetBit(int id, BYTE bit, bool on) {
        int i = IndexOf(id);
        if (i < 0) return FALSE;
        BYTE& state = buttons_[static_cast<std::size_t>(i)].state;
        // With checked (1) and enabled (4) set, the state is 5; turning checked off gives 5 & ~1 =
        // 4.
        state = on ? (state | bit) : (state & ~bit);
        Sync();
        return TRUE;
    }

    void Clicked(int id) {
        if (syncing) return;
        // A click can come from a widget whose entry has since been removed, so the id is looked
        // up again.
        int i = IndexOf(id);
        if (i < 0) return;
        Button& b = buttons_[static_cast<std::size_t>(i)];
        if (!(b.state & TBSTATE_ENABLED)) return;
        // Stored before WM_COMMAND is sent, so a handler that asks TB_ISBUTTONCHECKED gets the new
        // value.
        if (b.style & TBSTYLE_CHECK) b.state ^= TBSTATE_CHECKED;  // the tool button toggled itself
        if (HWND parent = GetParent(hwnd))
            SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
    }

    // The widget is rebuilt from the buttons: toolbars are short and change seldom.
    void Sync() {
        QWidget* bar = widget.data();
        if (!bar) return;
        SyncGuard guard(this);
        auto* layout = static_cast<QHBoxLayout*>(bar->layout());
        // Takes out everything but the trailing stretch.
        while (layout->count() > 1) {
            // Later: a button may be rebuilt from inside its own click.
            QLayoutItem* item = layout->takeAt(0);
            if (QWidget* old = item->widget()) {
                // Deletion waits for the event loop, so the old button is hidden at once to keep
                // it from showing beside the new one.
                old->hide();
                old->deleteLater();
            }
            // takeAt gives up ownership of the layout item, which is separate from the widget it
            // held.
            delete item;
        }
        int at = 0;
        for (const Button& b : buttons_) {
            QWidget* shown = nullptr;
            if (b.style & TBSTYLE_SEP) {
                auto* line = new QFrame(bar);
                line->setFrameShape(QFrame::VLine);
                shown = line;
            } else {
                auto* button = new ToolbarButton(this, b.id, bar);
                button->setText(QString::fromStdWString(b.text));
                button->setCheckable(b.style & TBSTYLE_CHECK);
                button->setChecked(b.state & TBSTATE_CHECKED);
                button->setEnabled(b.state & TBSTATE_ENABLED);
                button->setAutoRaise(true);
                button->setIcon(IconOf(b));
                QSize size = qtgdi::ImageListSize(images_[kNormal]);
                if (size.isValid()) button->setIconSize(size);
                button->setProperty("zo_command", b.id);
                // Copied because the click handler outlives this loop and must not hold a
                // reference into buttons_.
                int id = b.id;
                QObject::connect(button, &QToolButton::clicked, [this, id] { Clicked(id); });
                shown = button;
            }
            // A hidden entry still gets a widget, so layout positions keep matching buttons_.
            shown->setVisible(!(b.state & TBSTATE_HIDDEN));
            // Inserting at a rising position keeps the order of buttons_ and leaves the stretch at
            // the end.
            layout->insertWidget(at++, shown);
        }
    }

    // Zero until TB_BUTTONSTRUCTSIZE arrives, and until then adding buttons is refused.
    std::size_t structSize_ = 0;
    // Indexed by ImageKind. The toolbar uses these lists but does not destroy them.
    HIMAGELIST images_[kImageKinds] = {};
    std::vector<Button> buttons_;
};

// The tip is set before the base class handles the event, because the base class shows whatever
// toolTip() holds then. Asking at this point means the parent is consulted only when a tip is
// wanted.
bool ToolbarButton::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) setToolTip(QString::fromStdWString(owner_->AskTip(id_)));
    return QToolButton::event(e);
}

}  // namespace

void RegisterToolbarClass() {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = qtcontrol::WndProc<ToolbarControl>;
    wc.lpszClassName = TOOLBARCLASSNAME;
    RegisterClassExW(&wc);
}
