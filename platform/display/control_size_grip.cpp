// The size grip: dragging it resizes the top-level window it sits in (the desktop's frame does the
// same); the window hears the new size through its widget like any other resize.

#include "platform/display/qt_control.h"
#include "platform/display/qt_window_classes.h"

#include <QSizeGrip>

namespace {

// The grip sizes the window's lower right corner wherever it sits, as the platform's grip does.
// Qt's grip takes its corner from its place in its window whenever it moves: after the desktop
// restores a maximised window, the window is laid out at its restored size before Qt's window has
// shrunk to it, and a grip then in the upper half of the larger window would take itself for a top
// corner and size the window from its top edge from then on.
class LowerRightSizeGrip final : public QSizeGrip {
public:
    using QSizeGrip::QSizeGrip;

protected:
    void moveEvent(QMoveEvent*) override {}
};

class SizeGripControl final : public QtControl {
public:
    QWidget* MakeWidget(QWidget* parent) override { return new LowerRightSizeGrip(parent); }

    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_NCCREATE && !(style & SBS_SIZEGRIP)) return FALSE;
        return QtControl::Proc(msg, wParam, lParam);
    }
};

}  // namespace

void RegisterScrollBarClass() {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = qtcontrol::WndProc<SizeGripControl>;
    wc.lpszClassName = WC_SCROLLBAR;
    RegisterClassExW(&wc);
}
