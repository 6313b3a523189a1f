// Trackbars: a position inside a range with an optional selection range; what the user does with
// the slider comes back to the parent as WM_HSCROLL codes.

#include "platform/display/win_trackbar.h"

#include "platform/display/qt_control.h"
#include "platform/display/qt_window_classes.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// A slider that draws the selection range along its groove, under the handle.
class TrackbarSlider final : public QSlider {
public:
    explicit TrackbarSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

    QRect Part(QStyle::SubControl part) const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, part, this);
    }

    void SetSelection(bool shown, int start, int end) {
        shown_ = shown;
        start_ = start;
        end_ = end;
        update();
    }

    // Set while a wheel turn moves the slider.
    bool Turning() const { return turning_; }

protected:
    void wheelEvent(QWheelEvent* event) override {
        turning_ = true;
        QSlider::wheelEvent(event);
        turning_ = false;
    }

    void paintEvent(QPaintEvent* event) override {
        if (!shown_ || end_ <= start_) {
            QSlider::paintEvent(event);
            return;
        }
        QPainter painter(this);
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
        style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option,
                                                     QStyle::SC_SliderGroove, this);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option,
                                                     QStyle::SC_SliderHandle, this);
        const int span = std::max(0, groove.width() - handle.width());
        const int left = groove.left() + handle.width() / 2;
        const int x0 = left + QStyle::sliderPositionFromValue(minimum(), maximum(), start_, span);
        const int x1 = left + QStyle::sliderPositionFromValue(minimum(), maximum(), end_, span);
        painter.fillRect(QRect(x0, groove.center().y() - 1, x1 - x0 + 1, 3),
                         palette().color(QPalette::Highlight));
        option.subControls = QStyle::SC_SliderHandle;
        style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
    }

private:
    bool shown_ = false;
    int start_ = 0, end_ = 0;
    bool turning_ = false;
};

class TrackbarControl;

// Gives the bar's window the left button's press and moves before the slider acts on them.
class TrackbarMouse final : public QObject {
public:
    TrackbarMouse(HWND hwnd, QObject* parent) : QObject(parent), hwnd_(hwnd) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override;

private:
    HWND hwnd_;
};

class TrackbarControl final : public QtControl {
public:
    // The widget is deleted after the control is gone (the view does that when the window goes),
    // so its hooks into the control end here.
    ~TrackbarControl() override {
        for (auto& connection : connections_) QObject::disconnect(connection);
    }

    QWidget* MakeWidget(QWidget* parent) override {
        auto* slider = new TrackbarSlider(parent);
        slider->setMouseTracking(true);
        slider->installEventFilter(new TrackbarMouse(hwnd, slider));
        connections_.push_back(
            QObject::connect(slider, &QAbstractSlider::actionTriggered, [this, slider](int action) {
                if (syncing) return;
                // The slider has moved its position already; its value follows after this.
                OnUserMove(action, slider->sliderPosition(), slider->Turning());
            }));
        connections_.push_back(QObject::connect(slider, &QAbstractSlider::sliderReleased, [this] {
            if (syncing) return;
            Scroll(TB_THUMBPOSITION);
            Scroll(TB_ENDTRACK);
        }));
        widget = slider;
        Sync();
        return slider;
    }

    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        const auto low = [lParam] {
            return static_cast<int>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        };
        const auto high = [lParam] {
            return static_cast<int>(HIWORD(static_cast<std::uintptr_t>(lParam)));
        };
        switch (msg) {
        // The arrows move the thumb, not the dialog's focus.
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case TBM_GETPOS: return pos_;
        case TBM_GETRANGEMIN: return min_;
        case TBM_GETRANGEMAX: return max_;
        case TBM_SETPOS:
            pos_ = Clamp(static_cast<int>(lParam));
            Sync();
            return 0;
        case TBM_SETRANGE:
            min_ = low();
            max_ = high();
            return RangeChanged();
        case TBM_SETRANGEMIN: min_ = static_cast<int>(lParam); return RangeChanged();
        case TBM_SETRANGEMAX: max_ = static_cast<int>(lParam); return RangeChanged();
        case TBM_SETSEL:
            selStart_ = Clamp(low());
            selEnd_ = Clamp(high());
            Sync();
            return 0;
        case TBM_SETSELSTART:
            selStart_ = Clamp(static_cast<int>(lParam));
            Sync();
            return 0;
        case TBM_SETSELEND:
            selEnd_ = Clamp(static_cast<int>(lParam));
            Sync();
            return 0;
        case TBM_GETSELSTART: return selStart_;
        case TBM_GETSELEND: return selEnd_;
        case TBM_CLEARSEL:
            selStart_ = selEnd_ = min_;
            Sync();
            return 0;
        case TBM_SETPAGESIZE: {
            const int old = PageSize();
            page_ = static_cast<int>(lParam);
            Sync();
            return old;
        }
        case TBM_GETPAGESIZE: return PageSize();
        case TBM_SETLINESIZE: {
            const int old = line_;
            line_ = static_cast<int>(lParam);
            Sync();
            return old;
        }
        case TBM_GETLINESIZE: return line_;
        case TBM_GETCHANNELRECT:
        case TBM_GETTHUMBRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (rect) *rect = msg == TBM_GETCHANNELRECT ? ChannelRect() : ThumbRect();
            return 0;
        }
        case WM_LBUTTONDOWN: pressReached = true; return 0;
        case WM_KEYDOWN:
            if (Key(static_cast<int>(wParam))) return 0;
            return QtControl::Proc(msg, wParam, lParam);
        default: return QtControl::Proc(msg, wParam, lParam);
        }
    }

    // Set when a press sent to the window reached the bar itself.
    bool pressReached = false;

private:
    // Without a display the thumb is a fixed size and the channel runs between its half-widths.
    static constexpr int kThumbWidth = 10;

    RECT ChannelRect() const {
        if (auto* slider = dynamic_cast<TrackbarSlider*>(widget.data())) {
            const QRect groove = slider->Part(QStyle::SC_SliderGroove);
            const int half = slider->Part(QStyle::SC_SliderHandle).width() / 2;
            return RECT{groove.left() + half, groove.top(), groove.right() + 1 - half,
                        groove.bottom() + 1};
        }
        RECT client{};
        GetClientRect(hwnd, &client);
        const LONG middle = client.bottom / 2;
        return RECT{kThumbWidth / 2, middle - 2,
                    std::max<LONG>(kThumbWidth / 2, client.right - kThumbWidth / 2), middle + 2};
    }

    RECT ThumbRect() const {
        if (auto* slider = dynamic_cast<TrackbarSlider*>(widget.data())) {
            const QRect handle = slider->Part(QStyle::SC_SliderHandle);
            return RECT{handle.left(), handle.top(), handle.right() + 1, handle.bottom() + 1};
        }
        RECT client{};
        GetClientRect(hwnd, &client);
        const RECT channel = ChannelRect();
        const LONG span = channel.right - channel.left;
        const LONG centre = channel.left +
                            (High() > Low()
                                 ? static_cast<LONG>(static_cast<long long>(pos_ - Low()) * span /
                                                     (High() - Low()))
                                 : 0);
        return RECT{centre - kThumbWidth / 2, 0, centre + kThumbWidth / 2, client.bottom};
    }

    // An upper end below the lower one leaves a range of the lower end alone.
    int Low() const { return min_; }
    int High() const { return std::max(min_, max_); }
    int Clamp(int value) const { return std::clamp(value, Low(), High()); }
    // Until it is set, the page size follows the range.
    int PageSize() const { return page_ ? page_ : std::max(1, (High() - Low()) / 5); }

    LRESULT RangeChanged() {
        pos_ = Clamp(pos_);
        selStart_ = Clamp(selStart_);
        selEnd_ = Clamp(selEnd_);
        Sync();
        return 0;
    }

    void OnUserMove(int action, int position, bool turning) {
        const int before = pos_;
        pos_ = Clamp(position);
        if (turning && action == QAbstractSlider::SliderMove) {
            // A wheel turn steps like an arrow key; as a drag it would wait for a release that
            // never comes.
            if (pos_ != before) {
                Scroll(pos_ > before ? TB_LINEDOWN : TB_LINEUP);
                Scroll(TB_ENDTRACK);
            }
            return;
        }
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: Scroll(TB_LINEDOWN); break;
        case QAbstractSlider::SliderSingleStepSub: Scroll(TB_LINEUP); break;
        case QAbstractSlider::SliderPageStepAdd: Scroll(TB_PAGEDOWN); break;
        case QAbstractSlider::SliderPageStepSub: Scroll(TB_PAGEUP); break;
        case QAbstractSlider::SliderToMinimum: Scroll(TB_TOP); break;
        case QAbstractSlider::SliderToMaximum: Scroll(TB_BOTTOM); break;
        case QAbstractSlider::SliderMove:
            // A drag ends with the release of the thumb.
            Scroll(TB_THUMBTRACK);
            return;
        default: return;
        }
        Scroll(TB_ENDTRACK);
    }

    // The keys a trackbar answers, by their scroll codes: Left and Up a line towards the minimum,
    // Right and Down towards the maximum, Page Up and Page Down a page, Home and End the ends.
    // The slider's own keys go the other way for Up and Page Up, so the bar moves itself. Each key
    // ends its move at once, as a wheel turn does, so that what follows the position (a seek)
    // acts on every press.
    bool Key(int key) {
        WORD code;
        int to;
        switch (key) {
        case VK_LEFT:
        case VK_UP: code = TB_LINEUP, to = pos_ - line_; break;
        case VK_RIGHT:
        case VK_DOWN: code = TB_LINEDOWN, to = pos_ + line_; break;
        case VK_PRIOR: code = TB_PAGEUP, to = pos_ - PageSize(); break;
        case VK_NEXT: code = TB_PAGEDOWN, to = pos_ + PageSize(); break;
        case VK_HOME: code = TB_TOP, to = Low(); break;
        case VK_END: code = TB_BOTTOM, to = High(); break;
        default: return false;
        }
        pos_ = Clamp(to);
        Sync();
        Scroll(code);
        Scroll(TB_ENDTRACK);
        return true;
    }

    void Scroll(WORD code) {
        const bool withPosition = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
        const WORD position = withPosition ? static_cast<WORD>(pos_) : 0;
        if (HWND parent = GetParent(hwnd))
            SendMessageW(parent, WM_HSCROLL, MAKEWPARAM(code, position),
                         reinterpret_cast<LPARAM>(hwnd));
    }

    void Sync() {
        SyncGuard guard(this);
        auto* slider = dynamic_cast<TrackbarSlider*>(widget.data());
        if (!slider) return;
        slider->setRange(Low(), High());
        slider->setSingleStep(std::max(1, line_));
        slider->setPageStep(std::max(1, PageSize()));
        slider->setValue(pos_);
        if (style & TBS_NOTICKS) slider->setTickPosition(QSlider::NoTicks);
        else if (style & TBS_BOTH) slider->setTickPosition(QSlider::TicksBothSides);
        else if (style & TBS_TOP) slider->setTickPosition(QSlider::TicksAbove);
        else slider->setTickPosition(QSlider::TicksBelow);
        slider->SetSelection((style & TBS_ENABLESELRANGE) != 0, selStart_, selEnd_);
    }

    std::vector<QMetaObject::Connection> connections_;
    int min_ = 0, max_ = 100, pos_ = 0;
    int selStart_ = 0, selEnd_ = 0;
    int page_ = 0, line_ = 1;
};

bool TrackbarMouse::eventFilter(QObject*, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonPress && mouse->button() != Qt::LeftButton) return false;
    const QPoint at = mouse->position().toPoint();
    const WPARAM keys = (mouse->buttons() & Qt::LeftButton) ? MK_LBUTTON : 0;
    // The window may be gone while its slider waits to be deleted.
    auto* control = dynamic_cast<TrackbarControl*>(qtcontrol::Find(hwnd_));
    if (!control) return true;
    if (type == QEvent::MouseMove) {
        SendMessageW(hwnd_, WM_MOUSEMOVE, keys, MAKELPARAM(at.x(), at.y()));
        return false;
    }
    control->pressReached = false;
    SendMessageW(hwnd_, WM_LBUTTONDOWN, keys, MAKELPARAM(at.x(), at.y()));
    control = dynamic_cast<TrackbarControl*>(qtcontrol::Find(hwnd_));
    return !control || !control->pressReached;
}

}  // namespace

void RegisterTrackbarClass() {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = qtcontrol::WndProc<TrackbarControl>;
    wc.lpszClassName = TRACKBAR_CLASSW;
    RegisterClassExW(&wc);
}
