// Static texts.

#include "platform/qt_control.h"
#include "platform/gdi_qt.h"
#include "platform/qt_window_classes.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

// Shows the window text in a word-wrapped label. The label starts from the stored text and font,
// and later messages update both the stored value and the label.
class StaticControl final : public QtControl {
public:
    QWidget* MakeWidget(QWidget* parent) override {
        auto* label = new QLabel(QString::fromStdWString(Text()), parent);
        // The low two bits hold the alignment: 0 left, 1 centre, 2 right. The remaining value, 3,
        // falls back to left.
        DWORD align = style & 0x3;
        label->setAlignment((align == SS_CENTER ? Qt::AlignHCenter : align == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft) |
                            Qt::AlignTop);
        label->setWordWrap(true);
        // Applies a font that was set before the label existed.
        ApplyFont(label);
        return label;
    }

    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case WM_SETTEXT: {
            LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
            if (auto* label = qobject_cast<QLabel*>(widget.data())) label->setText(QString::fromStdWString(Text()));
            return r;
        }
        case WM_SETFONT:
            // Stored before ApplyFont, which reads font_.
            font_ = wParam;
            if (auto* label = qobject_cast<QLabel*>(widget.data())) ApplyFont(label);
            return 0;
        case WM_GETFONT: return static_cast<LRESULT>(font_);
        default: return QtControl::Proc(msg, wParam, lParam);
        }
    }

private:
    // A font handle that is not a font leaves the label's font alone.
    void ApplyFont(QLabel* label) {
        QFont font;
        if (font_ && qtgdi::FontOf(reinterpret_cast<HFONT>(font_), &font)) label->setFont(font);
    }

    // The handle as last sent, which WM_GETFONT returns even if it is not a font; 0 means none was
    // set.
    WPARAM font_ = 0;
};

}  // namespace

void RegisterStaticClass() {
    // The core's own "Static" only has the default procedure; the display gives it its control.
    UnregisterClassW(WC_STATIC, nullptr);
    // Registering comes after the removal, because a class name already in use would be refused.
    WNDCLASSEXW wc;
    wc.lpfnWndProc = qtcontrol::WndProc<StaticControl>;
    wc.lpszClassName = WC_STATIC;
    RegisterClassExW(&wc);
}
