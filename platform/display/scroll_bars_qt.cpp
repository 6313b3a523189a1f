// A window's own scroll bars: Qt scroll bars over the right and bottom edges of its widget.

#include "platform/display/qt_view.h"
#include "platform/display/win_scroll.h"
#include "platform/win_window.h"
#include "platform/window_view.h"

#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <map>

namespace {

// The scroll state the window has set is kept apart from the Qt bar, which stays null until the
// bar first has to be shown and whose slider moves before the window has decided.
struct Bar {
    SCROLLINFO info;
    QPointer<QScrollBar> widget;
};

// One window's bars; it follows its widget's size.
class WindowBars final : public QObject {
public:
    // Being a child of the owner widget, the object is deleted with it; the event filter tells it
    // of the widget's resizes.
    WindowBars(HWND hwnd, QWidget* owner) : QObject(owner), hwnd_(hwnd), owner_(owner) {
        owner->installEventFilter(this);
    }

    Bar& Of(int bar) { return bar == SB_HORZ ? bars_[0] : bars_[1]; }

    // Brings the Qt bars in line with the stored state, the window's style and the widget's size.
    // It runs after each SetScrollInfo and each resize of the owner.
    void Apply() {
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
        bool shown[2];
        for (int i = 0; i < 2; ++i) {
            Bar& bar = bars_[i];
            const SCROLLINFO& info = bar.info;
            // A bar shows when the style asks for it and the range is longer than a page: 0..9
            // with page 10 has 10 positions and stays hidden. The sum is done in 64 bits because
            // the span of two ints can overflow an int.
            shown[i] = (style & (i == 0 ? WS_HSCROLL : WS_VSCROLL)) && info.nPage > 0 &&
                       static_cast<long long>(info.nMax) - info.nMin + 1 >
                           static_cast<long long>(info.nPage);
            // A bar that was not needed so far is not made; one that exists goes on, so that it
            // can be hidden below.
            if (!shown[i] && !bar.widget) continue;
            if (!bar.widget)
                bar.widget = Make(i == 0 ? Qt::Horizontal : Qt::Vertical,
                                  i == 0 ? WM_HSCROLL : WM_VSCROLL);
            // While this is set, the handlers in Make return at once, so changes made here do not
            // reach the window as user actions.
            syncing_ = true;
            // nMax is the last unit of the content, while Qt's maximum is the last slider
            // position: 0..99 with page 10 gives 0..90.
            bar.widget->setRange(info.nMin,
                                 std::max(info.nMin, info.nMax - static_cast<int>(info.nPage) + 1));
            bar.widget->setPageStep(static_cast<int>(std::max<UINT>(1, info.nPage)));
            bar.widget->setValue(info.nPos);
            syncing_ = false;
        }
        const int across = owner_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                        owner_);
        const int w = owner_->width(), h = owner_->height();
        if (QScrollBar* horizontal = bars_[0].widget) {
            // With both bars shown, each stops short of the shared corner: a 400x300 widget with
            // 16 pixel bars has the horizontal one at y 284, 384 wide, and the vertical one at x
            // 384, 284 high.
            horizontal->setGeometry(0, h - across, w - (shown[1] ? across : 0), across);
            horizontal->setVisible(shown[0]);
            horizontal->raise();
        }
        if (QScrollBar* vertical = bars_[1].widget) {
            vertical->setGeometry(w - across, 0, across, h - (shown[0] ? across : 0));
            vertical->setVisible(shown[1]);
            vertical->raise();
        }
        // A hidden bar counts as 0, which gives its strip back to the client area.
        SetNonClientSize(hwnd_, SIZE{shown[1] ? across : 0, shown[0] ? across : 0});
    }

protected:
    // Returning false lets the owner handle the event as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == owner_ && event->type() == QEvent::Resize) Apply();
        return false;
    }

private:
    QScrollBar* Make(Qt::Orientation orientation, UINT msg) {
        auto* bar = new QScrollBar(orientation, owner_);
        // A click on the bar must not take the keyboard focus from the window.
        bar->setFocusPolicy(Qt::NoFocus);
        HWND hwnd = hwnd_;
        // The window decides the position: the user's action is told, not taken.
        connect(bar, &QScrollBar::actionTriggered, bar, [this, bar, hwnd, msg](int action) {
            if (syncing_) return;
            WORD code = SB_ENDSCROLL;
            // The vertical codes serve both bars, since their horizontal counterparts have the
            // same values.
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
            case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
            case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
            case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
            case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
            case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
            default: return;
            }
            // Qt has already moved sliderPosition here but not yet value. From 10 with page 5, a
            // page down sends 15; if the window sets no new position, the slider is put back to
            // 10.
            const int position = bar->sliderPosition();
            SendMessageW(hwnd, msg, MAKEWPARAM(code, static_cast<WORD>(position)), 0);
            // What the window made of it, not the slider's own step.
            if (IsWindow(hwnd))
                bar->setSliderPosition(Of(msg == WM_HSCROLL ? SB_HORZ : SB_VERT).info.nPos);
        });
        // The end of a drag is told in two messages, the final position and then the end of
        // scrolling. The window may be destroyed while handling the first, hence the check between
        // them.
        connect(bar, &QScrollBar::sliderReleased, bar, [this, bar, hwnd, msg] {
            if (syncing_) return;
            SendMessageW(hwnd, msg,
                         MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(bar->sliderPosition())), 0);
            if (IsWindow(hwnd)) SendMessageW(hwnd, msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
        });
        return bar;
    }

    HWND hwnd_;
    QWidget* owner_;
    Bar bars_[2];
    bool syncing_ = false;
};

// The pointers turn null when a widget takes its bars with it; BarsOf drops such entries when it
// next meets them.
std::map<HWND, QPointer<WindowBars>>& AllBars() {
    static std::map<HWND, QPointer<WindowBars>> bars;
    return bars;
}

// The bars of a window with a widget; made on first use, gone with the widget.
WindowBars* BarsOf(HWND hwnd, bool make) {
    auto& all = AllBars();
    QWidget* owner = qtview::WidgetOf(hwnd);
    auto it = all.find(hwnd);
    // An entry is stale when its bars are gone or when the window is now mirrored by another
    // widget.
    if (it != all.end() && (!it->second || it->second->parent() != owner)) {
        all.erase(it);
        it = all.end();
    }
    if (it != all.end()) return it->second.data();
    if (!make || !owner) return nullptr;
    auto* bars = new WindowBars(hwnd, owner);
    all[hwnd] = bars;
    return bars;
}

}  // namespace

// Stores the fields named in the mask, brings the position into range and returns the position
// kept, which can differ from the one asked for.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL) {
    if (!info || (bar != SB_HORZ && bar != SB_VERT) || !IsWindow(hwnd)) return 0;
    WindowBars* bars = BarsOf(hwnd, true);
    if (!bars) return 0;
    SCROLLINFO& now = bars->Of(bar).info;
    if (info->fMask & SIF_RANGE) {
        now.nMin = info->nMin;
        now.nMax = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE) now.nPage = info->nPage;
    if (info->fMask & SIF_POS) now.nPos = info->nPos;
    // The last position leaves a full page in view: 0..99 with page 10 turns a position of 95 into
    // 90. A page of 0 counts as 1, and the lower bound keeps the limits in order for clamp.
    const int last = std::max(now.nMin, now.nMax - static_cast<int>(now.nPage ? now.nPage : 1) + 1);
    now.nPos = std::clamp(now.nPos, now.nMin, last);
    bars->Apply();
    return now.nPos;
}

// Fills just the fields the caller's mask names. Reading makes no bars, so a window without any
// gives FALSE.
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
    if (!info || (bar != SB_HORZ && bar != SB_VERT)) return FALSE;
    WindowBars* bars = BarsOf(hwnd, false);
    if (!bars) return FALSE;
    const SCROLLINFO& now = bars->Of(bar).info;
    const UINT mask = info->fMask;
    if (mask & SIF_RANGE) {
        info->nMin = now.nMin;
        info->nMax = now.nMax;
    }
    if (mask & SIF_PAGE) info->nPage = now.nPage;
    if (mask & SIF_POS) info->nPos = now.nPos;
    return TRUE;
}
