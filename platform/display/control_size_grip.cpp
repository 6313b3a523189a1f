// The size grip: dragging it resizes the top-level window it sits in (the desktop's frame does the
// same); the window hears the new size through its widget like any other resize.

#include "platform/display/qt_control.h"
#include "platform/display/qt_window_classes.h"

#include <QSizeGrip>

namespace {

class SizeGripControl final : public QtControl {
public:
    QWidget* MakeWidget(QWidget* parent) override { return new QSizeGrip(parent); }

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
