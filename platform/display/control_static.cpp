// Static texts.

#include "platform/display/control_text_fit.h"
#include "platform/display/gdi_qt.h"
#include "platform/display/image_list_qt.h"
#include "platform/display/qt_control.h"
#include "platform/display/qt_window_classes.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

// A label that an owner-drawn static leaves to the window's WM_PAINT; the style is looked at on
// every paint, since it may be given after the control was made.
class StaticLabel final : public QLabel {
public:
    StaticLabel(HWND hwnd, const QString& text, QWidget* parent)
        : QLabel(text, parent), hwnd_(hwnd) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        if ((static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)) & SS_TYPEMASK) !=
            SS_OWNERDRAW) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        qtview::PaintThrough(hwnd_, &painter);
    }

private:
    HWND hwnd_;
};

// Shows a static's text or icon in a QLabel. The font and icon are kept here as well as in the
// label, so messages that come before the widget exists are not lost: MakeWidget() applies what
// has been gathered. Changes of text or font also let the control grow to fit.
class StaticControl final : public QtControl {
public:
    QWidget* MakeWidget(QWidget* parent) override {
        auto* label = new StaticLabel(hwnd, QString::fromStdWString(Text()), parent);
        // The low two bits hold the alignment: 0 left, 1 centre, 2 right. The remaining value, 3,
        // falls through to left.
        DWORD align = style & 0x3;
        label->setAlignment((align == SS_CENTER  ? Qt::AlignHCenter
                             : align == SS_RIGHT ? Qt::AlignRight
                                                 : Qt::AlignLeft) |
                            Qt::AlignTop);
        // FitToText() relies on wrapping when it makes a control with room for several lines
        // taller instead of wider.
        label->setWordWrap(true);
        ApplyFont(label);
        ApplyIcon(label);
        return label;
    }

    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case WM_SETTEXT: {
            // The default procedure stores the new text first, so that Text() returns it below.
            LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
            if (auto* label = qobject_cast<QLabel*>(widget.data())) {
                label->setText(QString::fromStdWString(Text()));
                // Comes after setText(), because the fit is measured on the label's own text and
                // font.
                qtcontrol::FitToText(hwnd);
            }
            return r;
        }
        case WM_SETFONT:
            // The handle is kept as given, so WM_GETFONT returns it even if ApplyFont() could not
            // use it.
            font_ = wParam;
            if (auto* label = qobject_cast<QLabel*>(widget.data())) {
                ApplyFont(label);
                qtcontrol::FitToText(hwnd);
            }
            return 0;
        case WM_GETFONT: return static_cast<LRESULT>(font_);
        case WM_GETDLGCODE: return DLGC_STATIC;
        case STM_SETICON: {
            HICON previous = icon_;
            icon_ = reinterpret_cast<HICON>(wParam);
            const QImage* pixels = qtgdi::IconImage(icon_);
            // The pixmap is a copy of the icon's pixels. An icon without an image leaves it null,
            // which brings the text back.
            iconPixels_ = pixels ? QPixmap::fromImage(*pixels) : QPixmap();
            if (auto* label = qobject_cast<QLabel*>(widget.data())) ApplyIcon(label);
            // The earlier handle goes back to the sender; neither icon is destroyed here.
            return reinterpret_cast<LRESULT>(previous);
        }
        case STM_GETICON: return reinterpret_cast<LRESULT>(icon_);
        default: return QtControl::Proc(msg, wParam, lParam);
        }
    }

private:
    // A font handle that is not a font leaves the label's font alone.
    void ApplyFont(QLabel* label) {
        QFont font;
        if (font_ && qtgdi::FontOf(reinterpret_cast<HFONT>(font_), &font)) label->setFont(font);
    }

    // A QLabel holds either text or a pixmap, and setting one drops the other, so the text is set
    // again when there is no icon.
    void ApplyIcon(QLabel* label) {
        if (iconPixels_.isNull()) label->setText(QString::fromStdWString(Text()));
        else label->setPixmap(iconPixels_);
    }

    WPARAM font_ = 0;
    HICON icon_ = nullptr;
    QPixmap iconPixels_;
};

}  // namespace

void RegisterStaticClass() {
    // The core's own "Static" only has the default procedure; the display gives it its control.
    UnregisterClassW(WC_STATIC, nullptr);
    WNDCLASSEXW wc;
    wc.lpfnWndProc = qtcontrol::WndProc<StaticControl>;
    wc.lpszClassName = WC_STATIC;
    RegisterClassExW(&wc);
}
