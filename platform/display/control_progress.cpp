// Progress bars: a position inside a range.

#include "platform/display/qt_control.h"
#include "platform/display/qt_window_classes.h"

#include <QProgressBar>

namespace {

// Keeps a progress bar's range, position and marquee flag in plain fields and mirrors them into a
// QProgressBar. The PBM_ messages that change a field end in Sync(), which writes the whole state
// to the widget. Values sent before the widget exists stay in the fields, and MakeWidget() shows
// them.
class ProgressControl final : public QtControl {
public:
    QWidget* MakeWidget(QWidget* parent) override {
        auto* bar = new QProgressBar(parent);
        bar->setTextVisible(false);
        // Sync() reaches the bar through this member, so it is set first.
        widget = bar;
        Sync();
        return bar;
    }
    void Sync() {
        if (auto* bar = qobject_cast<QProgressBar*>(widget.data())) {
            // Qt shows a busy indicator for the range 0 to 0; min_ and max_ survive for when the
            // marquee ends.
            if (marquee_) bar->setRange(0, 0);
            else bar->setRange(min_, max_);
            // Follows the range, since QProgressBar ignores a value outside its current one.
            bar->setValue(pos_);
        }
    }
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case PBM_SETRANGE: {
            LRESULT old = MAKELONG(static_cast<WORD>(min_), static_cast<WORD>(max_));
            min_ = LOWORD(static_cast<std::uintptr_t>(lParam));
            max_ = HIWORD(static_cast<std::uintptr_t>(lParam));
            pos_ = std::clamp(pos_, min_, max_);
            Sync();
            return old;
        }
        case PBM_SETRANGE32: {
            min_ = static_cast<int>(wParam);
            max_ = static_cast<int>(lParam);
            // std::clamp needs its lower bound first, so a reversed range is sorted here.
            pos_ = std::clamp(pos_, std::min(min_, max_), std::max(min_, max_));
            Sync();
            return 0;
        }
        case PBM_SETPOS: {
            int old = pos_;
            pos_ = std::clamp(static_cast<int>(wParam), std::min(min_, max_), std::max(min_, max_));
            Sync();
            return old;
        }
        case PBM_GETPOS: return pos_;
        case PBM_SETMARQUEE:
            marquee_ = wParam != 0;
            Sync();
            return TRUE;
        default: return QtControl::Proc(msg, wParam, lParam);
        }
    }

private:
    int min_ = 0, max_ = 100, pos_ = 0;
    bool marquee_ = false;
};

}  // namespace

void RegisterProgressClass() {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = qtcontrol::WndProc<ProgressControl>;
    wc.lpszClassName = PROGRESS_CLASS;
    RegisterClassExW(&wc);
}
