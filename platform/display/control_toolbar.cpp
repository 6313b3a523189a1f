// The toolbar: its buttons live here; the widget shows them as tool buttons.

#include "platform/display/image_list_qt.h"
#include "platform/display/qt_control.h"
#include "platform/display/qt_window_classes.h"
#include "platform/display/win_toolbar.h"
#include "platform/resource_module.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

#include <string>
#include <vector>

namespace {

// Keeps a toolbar's buttons as a vector of records and answers the TB_ messages from them; the Qt
// widgets are only a picture of those records. A message that changes a button or an image list
// updates the record and calls Sync, which discards the child widgets and builds new ones at the
// places Rects works out. A click comes back through Clicked, which updates the record and sends
// WM_COMMAND to the parent, and a resting pointer comes back through AskTip. The hot button is an
// index that ShowHot paints without a rebuild. Sizes and states come from the records, so the
// messages also work before there is a widget.
struct Button {
    int id = 0;
    // Index into the image lists; for a separator, its width in pixels instead (see Rects).
    int image = -1;
    BYTE state = 0;
    BYTE style = 0;
    std::wstring text;
    std::wstring tip;
    // Set once the parent has answered a tip request with TTF_DI_SETITEM; AskTip then stops
    // asking.
    bool tipKept = false;
    int width = -1;  // set by TB_SETBUTTONINFOW; else from the image and text
};

class ToolbarControl;

// A tool button that asks the toolbar's parent for its tip when the pointer rests on it.
class ToolbarButton final : public QToolButton {
public:
    // The id is kept and not the index, because deleting a button shifts the indices of those
    // after it.
    ToolbarButton(ToolbarControl* owner, int id, QWidget* parent)
        : QToolButton(parent), owner_(owner), id_(id) {}
    bool event(QEvent* e) override;
    // ShowHot calls this on every button, so only those whose look changes are repainted.
    void SetHot(bool hot) {
        if (hot_ == hot) return;
        hot_ = hot;
        update();
    }

protected:
    // The keyboard's hot button looks as one under the pointer.
    void paintEvent(QPaintEvent* e) override {
        if (!hot_) {
            QToolButton::paintEvent(e);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // An auto-raise button is drawn flat unless the style sees it raised and under the
        // pointer.
        option.state |= QStyle::State_MouseOver | QStyle::State_Raised;
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
    }

private:
    bool hot_ = false;
    ToolbarControl* owner_;
    int id_;
};

// The paddings are totals for both sides together, not per side. A 16 by 16 image gives a button
// of 16 + 7 by 16 + 6, that is 23 by 22, which is also the size ButtonSize uses when there are no
// images.
constexpr int kSeparatorWidth = 8;
constexpr int kImagePadX = 7;
constexpr int kImagePadY = 6;
constexpr int kTextPadX = 14;
constexpr int kTextPadY = 8;

// The text as shown: "&&" is one "&", a single "&" marks the access key and is not shown.
QString ShownText(const std::wstring& text) {
    QString shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skips the "&" and takes the character after it, whatever it is: "&Open" becomes "Open"
        // and "A && B" becomes "A & B". An "&" at the very end has nothing after it and is dropped
        // by the next branch.
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        else if (text[i] == L'&') continue;
        shown += QChar(static_cast<char16_t>(text[i]));
    }
    return shown;
}

// Measures the text as it is shown, without access key marks. Empty text gives 0 by 0, which
// ButtonSize takes as having no text. Without a display "&Open" counts four characters and gives
// 28 by 13.
QSize TextSize(const std::wstring& text) {
    if (text.empty()) return QSize(0, 0);
    const QString shown = ShownText(text);
    // Without a display the font is not known; an average character stands in.
    if (!qtview::Active()) return QSize(7 * static_cast<int>(shown.size()), 13);
    QFontMetrics metrics(QApplication::font());
    return QSize(metrics.horizontalAdvance(shown), metrics.height());
}

class ToolbarControl final : public QtControl {
public:
    ~ToolbarControl() override {
        // Only the list made in AddBitmap belongs to the control; lists handed over by
        // TB_SETIMAGELIST and its kin are left to their owners.
        if (ownedImages_) ImageList_Destroy(ownedImages_);
    }

    QWidget* MakeWidget(QWidget* parent) override {
        auto* bar = new QWidget(parent);
        // Must be set before Sync, which works on this member and returns at once while it is
        // null. Buttons added before the widget existed appear through this call.
        widget = bar;
        Sync();
        return bar;
    }

    // Finds the tip for a button: the kept one if there is one, otherwise whatever the parent
    // answers to TTN_GETDISPINFOW. Gives an empty string for an unknown id or a toolbar without
    // TBSTYLE_TOOLTIPS.
    std::wstring AskTip(int id) {
        int i = IndexOf(id);
        if (i < 0 || !(style & TBSTYLE_TOOLTIPS)) return {};
        if (buttons_[static_cast<std::size_t>(i)].tipKept)
            return buttons_[static_cast<std::size_t>(i)].tip;
        NMTTDISPINFOW info;
        info.hdr.hwndFrom = hwnd;
        info.hdr.idFrom = static_cast<UINT_PTR>(id);
        info.hdr.code = TTN_GETDISPINFOW;
        // Points at the structure's own buffer, so the parent may either write into szText or set
        // lpszText to a string of its own.
        info.lpszText = info.szText;
        if (HWND parent = GetParent(hwnd))
            SendMessageW(parent, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
        // Ends the buffer by force, so that the copy below stops inside it even if the parent
        // filled it without a terminator.
        info.szText[79] = L'\0';
        // A small number in lpszText names a string resource; none is looked up here.
        std::wstring tip;
        if (reinterpret_cast<std::uintptr_t>(info.lpszText) > 0xFFFF) tip = info.lpszText;
        i = IndexOf(id);  // the parent may have changed the buttons
        // With this flag the parent asks for its answer to be kept; without it the question is put
        // again at the next hover, so the tip can vary.
        if (i >= 0 && (info.uFlags & TTF_DI_SETITEM)) {
            buttons_[static_cast<std::size_t>(i)].tip = tip;
            buttons_[static_cast<std::size_t>(i)].tipKept = true;
        }
        return tip;
    }

    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        // Has to come before TB_ADDBUTTONSW: the size starts at 0, and buttons are refused until
        // it matches TBBUTTON.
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
                // Only a value above 0xFFFF is a pointer to text; a smaller one is a string index
                // and leaves the button without text. The text is copied, so the caller's string
                // need not outlive the call.
                if (static_cast<std::uintptr_t>(added[i].iString) > 0xFFFF)
                    b.text = reinterpret_cast<const wchar_t*>(added[i].iString);
                buttons_.push_back(std::move(b));
            }
            // One rebuild for the whole batch, not one for each button.
            Sync();
            return TRUE;
        }
        case TB_SETIMAGELIST: return SetImages(kNormal, lParam);
        case TB_GETIMAGELIST: return reinterpret_cast<LRESULT>(images_[kNormal]);
        case TB_SETHOTIMAGELIST: return SetImages(kHot, lParam);
        case TB_SETDISABLEDIMAGELIST: return SetImages(kDisabled, lParam);
        case TB_SETPRESSEDIMAGELIST: return SetImages(kPressed, lParam);
        case TB_DELETEBUTTON:
            // wParam is a position here, counting separators and hidden buttons, and not a command
            // id.
            if (wParam >= buttons_.size()) return FALSE;
            buttons_.erase(buttons_.begin() + static_cast<std::ptrdiff_t>(wParam));
            Sync();
            return TRUE;
        case TB_BUTTONCOUNT: return static_cast<LRESULT>(buttons_.size());
        case TB_GETBUTTON: {
            auto* out = reinterpret_cast<TBBUTTON*>(lParam);
            if (wParam >= buttons_.size() || !out) return FALSE;
            const Button& b = buttons_[wParam];
            *out = TBBUTTON();
            out->iBitmap = b.image;
            out->idCommand = b.id;
            out->fsState = b.state;
            out->fsStyle = b.style;
            return TRUE;
        }
        case TB_GETITEMRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (wParam >= buttons_.size() || !rect) return FALSE;
            *rect = Rects()[wParam];
            return TRUE;
        }
        case TB_GETMAXSIZE: {
            auto* size = reinterpret_cast<SIZE*>(lParam);
            if (!size) return FALSE;
            const std::vector<RECT> rects = Rects();
            // Rects lays the buttons out from 0 without gaps, so the right edge of the last one is
            // the total width. Hidden buttons add nothing to it.
            size->cx = rects.empty() ? 0 : rects.back().right;
            size->cy = ButtonSize().height();
            return TRUE;
        }
        case TB_SETBUTTONINFOW: {
            const auto* info = reinterpret_cast<const TBBUTTONINFOW*>(lParam);
            if (!info || info->cbSize != sizeof(TBBUTTONINFOW)) return FALSE;
            // wParam is a command id unless TBIF_BYINDEX is set. Only by index can a separator be
            // reached, since IndexOf passes over them.
            const int i = (info->dwMask & TBIF_BYINDEX)
                              ? (wParam < buttons_.size() ? static_cast<int>(wParam) : -1)
                              : IndexOf(static_cast<int>(wParam));
            if (i < 0) return FALSE;
            // The width is the only field taken over; from then on it overrides the computed one
            // in Rects.
            if (info->dwMask & TBIF_SIZE) buttons_[static_cast<std::size_t>(i)].width = info->cx;
            Sync();
            return TRUE;
        }
        case TB_GETBUTTONSIZE: {
            QSize size = ButtonSize();
            return MAKELONG(static_cast<WORD>(size.width()), static_cast<WORD>(size.height()));
        }
        case TB_SETBITMAPSIZE:
            // The image size is fixed when the owned list is created, so it can only be chosen
            // before the first TB_ADDBITMAP.
            if (ownedImages_ || LOWORD(lParam) == 0 || HIWORD(lParam) == 0) return FALSE;
            bitmapSize_ = QSize(LOWORD(lParam), HIWORD(lParam));
            return TRUE;
        case TB_ADDBITMAP: return AddBitmap(reinterpret_cast<const TBADDBITMAP*>(lParam));
        case TB_AUTOSIZE: return 0;
        case TB_SETEXTENDEDSTYLE: {
            DWORD old = extendedStyle_;
            extendedStyle_ = static_cast<DWORD>(lParam);
            return static_cast<LRESULT>(old);
        }
        case TB_GETEXTENDEDSTYLE: return static_cast<LRESULT>(extendedStyle_);
        case TB_COMMANDTOINDEX: return IndexOf(static_cast<int>(wParam));
        // A toolbar that takes the focus (a tab stop) is worked with the keyboard: the arrows move
        // the hot button, Enter and Space click it.
        case WM_GETDLGCODE: return DLGC_WANTARROWS | (wParam == VK_RETURN ? DLGC_WANTALLKEYS : 0);
        case WM_SETFOCUS:
            // A hot button chosen earlier by TB_SETHOTITEM is kept; otherwise the first usable one
            // becomes hot.
            if (hot_ < 0) MoveHot(1);
            return 0;
        case WM_KILLFOCUS:
            // Without the focus the keys go elsewhere, so no button may go on looking like the one
            // they would click.
            hot_ = -1;
            ShowHot();
            return 0;
        case WM_KEYDOWN:
            switch (static_cast<int>(wParam)) {
            case VK_LEFT:
            case VK_UP: MoveHot(-1); return 0;
            case VK_RIGHT:
            case VK_DOWN: MoveHot(1); return 0;
            case VK_RETURN:
            case VK_SPACE:
                if (hot_ >= 0) Clicked(buttons_[static_cast<std::size_t>(hot_)].id);
                return 0;
            default: return QtControl::Proc(msg, wParam, lParam);
            }
        case TB_GETHOTITEM: return hot_;
        case TB_SETHOTITEM: {
            const int was = hot_;
            // Going through INT_PTR keeps a -1 passed as wParam negative. Any index outside the
            // bar clears the hot button.
            const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
            hot_ = index >= 0 && index < static_cast<int>(buttons_.size()) ? index : -1;
            ShowHot();
            return was;
        }
        case TB_ENABLEBUTTON:
            return SetBit(static_cast<int>(wParam), TBSTATE_ENABLED, LOWORD(lParam) != 0);
        case TB_CHECKBUTTON:
            return SetBit(static_cast<int>(wParam), TBSTATE_CHECKED, LOWORD(lParam) != 0);
        case TB_ISBUTTONENABLED: return Bit(static_cast<int>(wParam), TBSTATE_ENABLED);
        case TB_ISBUTTONCHECKED: return Bit(static_cast<int>(wParam), TBSTATE_CHECKED);
        case TB_HIDEBUTTON:
            return SetBit(static_cast<int>(wParam), TBSTATE_HIDDEN, LOWORD(lParam) != 0);
        case TB_ISBUTTONHIDDEN: return Bit(static_cast<int>(wParam), TBSTATE_HIDDEN);
        case TB_SETSTATE: {
            int i = IndexOf(static_cast<int>(wParam));
            if (i < 0) return FALSE;
            // Replaces all the state bits at once, where TB_ENABLEBUTTON and its kin change one. A
            // state of TBSTATE_CHECKED alone therefore also disables the button.
            buttons_[static_cast<std::size_t>(i)].state = static_cast<BYTE>(LOWORD(lParam));
            Sync();
            return TRUE;
        }
        case TB_GETSTATE: {
            int i = IndexOf(static_cast<int>(wParam));
            // An unknown id gives -1, because 0 is a possible state.
            return i < 0 ? -1 : buttons_[static_cast<std::size_t>(i)].state;
        }
        default: return QtControl::Proc(msg, wParam, lParam);
        }
    }

private:
    // The order must match the modes array in IconOf; kImageKinds is the count and has to stay
    // last.
    enum ImageKind { kNormal, kHot, kDisabled, kPressed, kImageKinds };

    // Adds a bitmap to the control's own image list and returns the index of its first image, or
    // -1 on failure. With hInst set, nID names a resource to load; without it, nID is the bitmap
    // handle itself.
    LRESULT AddBitmap(const TBADDBITMAP* added) {
        if (!added) return -1;
        HBITMAP bitmap = added->hInst ? LoadBitmapW(added->hInst,
                                                    MAKEINTRESOURCEW(static_cast<int>(added->nID)))
                                      : reinterpret_cast<HBITMAP>(added->nID);
        BITMAP info;
        // Serves only as a test that there is a bitmap, so a failed load ends here before a list
        // is created; the contents of info are not used.
        if (!GetObjectW(bitmap, sizeof info, &info)) return -1;
        if (!ownedImages_) {
            // bitmapSize_ is invalid until TB_SETBITMAPSIZE sets it, and then 16 by 15 applies.
            QSize size = bitmapSize_.isValid() ? bitmapSize_ : QSize(16, 15);
            ownedImages_ = ImageList_Create(size.width(), size.height(), ILC_COLOR32, 4, 4);
            // A normal list that the caller has already set stays in use.
            if (!images_[kNormal]) images_[kNormal] = ownedImages_;
        }
        // The strip is cut into images of the list's width: one 64 pixels wide with 16 pixel
        // images adds four, so the next strip starts at index 4.
        int first = ImageList_Add(ownedImages_, bitmap, nullptr);
        // The list holds its own copy. Only a bitmap loaded here is deleted; a handle passed in
        // still belongs to the caller.
        if (added->hInst) DeleteObject(bitmap);
        Sync();
        return first;
    }

    QSize ImageSize() const {
        QSize size = qtgdi::ImageListSize(images_[kNormal]);
        // An invalid QSize is -1 by -1, which would spoil the sums made with it.
        return size.isValid() ? size : QSize(0, 0);
    }

    bool HasImage(const Button& b) const {
        return b.image >= 0 && b.image < ImageList_GetImageCount(images_[kNormal]);
    }

    // The size every button of the toolbar gets unless its text (BTNS_AUTOSIZE) says otherwise.
    QSize ButtonSize() const {
        QSize image = ImageSize();
        int width = image.width() + kImagePadX, height = image.height() + kImagePadY;
        // Without images there is nothing to pad, so a fixed size is the starting point.
        if (!image.width()) width = 23, height = 22;
        for (const Button& b : buttons_) {
            // A separator's image field is a width, and it must not affect the size of the
            // buttons. Hidden buttons do count, so hiding one does not resize the others.
            if (b.style & TBSTYLE_SEP) continue;
            QSize text = TextSize(b.text);
            if (text.isEmpty()) continue;
            // Text beside the image adds to the width, text below it to the height. With a 16 by
            // 16 image and a text of 40 by 13, the list style gives 40 + 14 + 16 + 7 = 77 by 22;
            // the other style gives 40 + 14 = 54 by 16 + 13 + 6 + 2 = 37.
            if (style & TBSTYLE_LIST) {
                width = std::max(width, text.width() + kTextPadX +
                                            (HasImage(b) ? image.width() + kImagePadX : 0));
                height = std::max(height,
                                  std::max(text.height() + kTextPadY, image.height() + kImagePadY));
            } else {
                width = std::max(width, std::max(text.width(), image.width()) + kTextPadX);
                height = std::max(height, image.height() + text.height() + kImagePadY + 2);
            }
        }
        return QSize(width, height);
    }

    // Gives one rectangle per button, hidden ones and separators included, so that an index into
    // the result is also an index into buttons_.
    std::vector<RECT> Rects() const {
        std::vector<RECT> rects;
        const QSize size = ButtonSize();
        const QSize image = ImageSize();
        LONG x = 0;
        for (const Button& b : buttons_) {
            int width = size.width();
            // The first case that applies wins: hidden, then a width set by message, then a
            // separator's own, then the text's, else the common size. A 23 pixel button, a
            // separator without a width and another button start at 0, 23 and 31.
            if (b.state & TBSTATE_HIDDEN) width = 0;
            else if (b.width >= 0) width = b.width;
            else if (b.style & TBSTYLE_SEP) width = b.image > 0 ? b.image : kSeparatorWidth;
            else if ((b.style & BTNS_AUTOSIZE) && !b.text.empty() && (style & TBSTYLE_LIST))
                width = TextSize(b.text).width() + kTextPadX +
                        (HasImage(b) ? image.width() + kImagePadX : 0);
            rects.push_back(RECT{x, 0, x + width, size.height()});
            x += width;
        }
        return rects;
    }

    // Hands the former list back to the caller and destroys nothing. The normal list also sets the
    // button size, so the whole bar is laid out again.
    LRESULT SetImages(ImageKind kind, LPARAM list) {
        HIMAGELIST old = images_[kind];
        images_[kind] = reinterpret_cast<HIMAGELIST>(list);
        Sync();
        return reinterpret_cast<LRESULT>(old);
    }

    QIcon IconOf(const Button& b) const {
        QIcon icon;
        const QIcon::Mode modes[kImageKinds] = {QIcon::Normal, QIcon::Active, QIcon::Disabled,
                                                QIcon::Selected};
        for (int k = 0; k < kImageKinds; ++k) {
            QPixmap image = qtgdi::ImageListImage(images_[k], b.image);
            // A kind without a list or image is left out, and Qt then derives that mode from the
            // images there are, such as a greyed one for disabled.
            if (!image.isNull()) icon.addPixmap(image, modes[k]);
        }
        return icon;
    }

    // The pressed image in every mode but disabled: the style draws a held button as normal or
    // hot, so the icon is swapped while the button is down. Null without a pressed image.
    QIcon PressedIconOf(const Button& b) const {
        QPixmap pressed = qtgdi::ImageListImage(images_[kPressed], b.image);
        if (pressed.isNull()) return QIcon();
        QIcon icon;
        icon.addPixmap(pressed, QIcon::Normal);
        icon.addPixmap(pressed, QIcon::Active);
        return icon;
    }

    // Separators are passed over, so one that shares an id with a button does not hide it. With
    // duplicate ids the first button is the one found.
    int IndexOf(int id) const {
        for (std::size_t i = 0; i < buttons_.size(); ++i)
            if (buttons_[i].id == id && !(buttons_[i].style & TBSTYLE_SEP))
                return static_cast<int>(i);
        return -1;
    }
    // FALSE means either that the bit is clear or that there is no such button.
    LRESULT Bit(int id, BYTE bit) const {
        int i = IndexOf(id);
        return i >= 0 && (buttons_[static_cast<std::size_t>(i)].state & bit) ? TRUE : FALSE;
    }
    LRESULT SetBit(int id, BYTE bit, bool on) {
        int i = IndexOf(id);
        if (i < 0) return FALSE;
        BYTE& state = buttons_[static_cast<std::size_t>(i)].state;
        state = on ? (state | bit) : (state & ~bit);
        Sync();
        return TRUE;
    }

    void Clicked(int id) {
        // Signals raised while Sync sets up the widgets are not clicks by the user.
        if (syncing) return;
        int i = IndexOf(id);
        if (i < 0) return;
        Button& b = buttons_[static_cast<std::size_t>(i)];
        // The keyboard can get here with a disabled button, since TB_SETHOTITEM accepts any index.
        if (!(b.state & TBSTATE_ENABLED)) return;
        if (b.style & TBSTYLE_CHECK) b.state ^= TBSTATE_CHECKED;  // the tool button toggled itself
        // Sent last, after the check state has changed, so a parent that asks for the state gets
        // the new one. The parent may add or delete buttons while handling it, which would leave b
        // dangling, so b must not be used after this.
        if (HWND parent = GetParent(hwnd))
            SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                         reinterpret_cast<LPARAM>(hwnd));
    }

    // The widget is rebuilt from the buttons: toolbars are short and change seldom.
    void Sync() {
        QWidget* bar = widget.data();
        if (!bar) return;
        SyncGuard guard(this);
        // Deleting buttons can leave the index past the end, where ShowHot would read outside the
        // vector.
        if (hot_ >= static_cast<int>(buttons_.size())) hot_ = -1;
        for (QWidget* old : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Later: a button may be rebuilt from inside its own click.
            old->hide();
            // Until the event loop deletes them, the old widgets are still children and are found
            // again here and in ShowHot.
            old->deleteLater();
        }
        const std::vector<RECT> rects = Rects();
        const QSize image = ImageSize();
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            const Button& b = buttons_[i];
            const QRect place(rects[i].left, rects[i].top, rects[i].right - rects[i].left,
                              rects[i].bottom - rects[i].top);
            QWidget* shown = nullptr;
            if (b.style & TBSTYLE_SEP) {
                auto* line = new QFrame(bar);
                // A wider separator only keeps its buttons apart.
                if (place.width() <= kSeparatorWidth) {
                    line->setFrameShape(QFrame::VLine);
                    line->setFrameShadow(QFrame::Sunken);
                }
                shown = line;
            } else {
                auto* button = new ToolbarButton(this, b.id, bar);
                button->setText(QString::fromStdWString(b.text));
                // An access key is the bar's to handle (a menu bar's keyboard), not a shortcut of
                // Qt's.
                button->setShortcut(QKeySequence());
                button->setCheckable(b.style & TBSTYLE_CHECK);
                // Has to follow setCheckable, because Qt ignores it on a button that is not
                // checkable.
                button->setChecked(b.state & TBSTATE_CHECKED);
                button->setEnabled(b.state & TBSTATE_ENABLED);
                button->setAutoRaise(true);
                // A click leaves the focus where it was; keyboard use goes through the toolbar's
                // own window and hot_.
                button->setFocusPolicy(Qt::NoFocus);
                const bool hasImage = HasImage(b);
                if (hasImage) {
                    // Both icons are captured by value below, as these locals are gone by the time
                    // the button is pressed.
                    const QIcon normal = IconOf(b), pressed = PressedIconOf(b);
                    button->setIcon(normal);
                    button->setIconSize(image);
                    if (!pressed.isNull()) {
                        QObject::connect(button, &QToolButton::pressed,
                                         [button, pressed] { button->setIcon(pressed); });
                        QObject::connect(button, &QToolButton::released,
                                         [button, normal] { button->setIcon(normal); });
                    }
                }
                // Text without a usable image gets the text-only style, so no room is kept for a
                // missing icon.
                button->setToolButtonStyle(b.text.empty()           ? Qt::ToolButtonIconOnly
                                           : !hasImage              ? Qt::ToolButtonTextOnly
                                           : (style & TBSTYLE_LIST) ? Qt::ToolButtonTextBesideIcon
                                                                    : Qt::ToolButtonTextUnderIcon);
                // ShowHot reads this property to match a widget to its record.
                button->setProperty("zo_command", b.id);
                // A copy, because b refers into a vector that may have changed by the time of the
                // click.
                int id = b.id;
                QObject::connect(button, &QToolButton::clicked, [this, id] { Clicked(id); });
                shown = button;
            }
            shown->setGeometry(place);
            // Must be called for shown buttons too: a child added to a parent that is already
            // visible stays hidden until it is shown.
            shown->setVisible(!(b.state & TBSTATE_HIDDEN));
        }
        // The new widgets start out not hot, so the mark is put back.
        ShowHot();
    }

    // The next enabled, shown button that is not a separator, round the bar from the hot one.
    void MoveHot(int step) {
        const int count = static_cast<int>(buttons_.size());
        int at = hot_;
        for (int i = 0; i < count; ++i) {
            // Adding count keeps the remainder from going negative: with four buttons, a step of
            // -1 from 0 gives (0 - 1 + 4) % 4 = 3, and a step of 1 from 3 gives 0. With no hot
            // button the search starts at the end the step leads away from. At most count places
            // are tried, so if none is usable hot_ stays as it was.
            at = at < 0 ? (step > 0 ? 0 : count - 1) : (at + step + count) % count;
            const Button& b = buttons_[static_cast<std::size_t>(at)];
            if (!(b.style & TBSTYLE_SEP) && (b.state & TBSTATE_ENABLED) &&
                !(b.state & TBSTATE_HIDDEN)) {
                hot_ = at;
                break;
            }
        }
        ShowHot();
    }

    void ShowHot() {
        if (!widget) return;
        // Widgets are matched by id, since old ones may still be among the children. Testing hot_
        // as well keeps a button whose id is -1 from matching when nothing is hot.
        const int hotId = hot_ >= 0 ? buttons_[static_cast<std::size_t>(hot_)].id : -1;
        for (auto* button : widget->findChildren<ToolbarButton*>(Qt::FindDirectChildrenOnly))
            button->SetHot(hot_ >= 0 && button->property("zo_command").toInt() == hotId);
    }

    // Index into buttons_, or -1 for none.
    int hot_ = -1;
    std::size_t structSize_ = 0;
    HIMAGELIST images_[kImageKinds] = {};
    HIMAGELIST ownedImages_ = nullptr;  // made by TB_ADDBITMAP
    QSize bitmapSize_;
    DWORD extendedStyle_ = 0;
    std::vector<Button> buttons_;
};

bool ToolbarButton::event(QEvent* e) {
    // The tip is set before the base class handles the event and shows it, so each hover gets the
    // current text.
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
