#include "platform/display/control_text_fit.h"

#include "platform/display/qt_view.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_dialog.h"
#include "platform/display/win_window_display.h"
#include "platform/win_window.h"
#include "platform/window_geometry.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <cwchar>

namespace {

// A control whose right edge is this close to its parent's is laid out against that edge.
constexpr int kEdgeSlack = 4;

enum class Grow { None, Right, Left, Both, Down };

bool IsClass(HWND hwnd, const wchar_t* name) {
    wchar_t buffer[32];
    return GetClassNameW(hwnd, buffer, 32) > 0 && std::wcscmp(buffer, name) == 0;
}

// Sideways: away from the parent's right edge when the control sits on it; a right-aligned or
// centred text keeps its right edge or its centre.
Grow Sideways(HWND control, const RECT& rect, DWORD align) {
    RECT parent{};
    GetClientRect(GetParent(control), &parent);
    if (align == SS_CENTER) return Grow::Both;
    if (align == SS_RIGHT || rect.right >= parent.right - kEdgeSlack) return Grow::Left;
    return Grow::Right;
}

// The room a control's text needs; a zero side needs nothing more than it has.
QSize Needed(HWND control, const QWidget* widget, const RECT& rect, Grow* grow) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        const DWORD type = style & SS_TYPEMASK;
        if (type > SS_RIGHT || label->text().isEmpty()) return {};
        const QFontMetrics metrics = label->fontMetrics();
        // Room for two lines or more: the text wraps and takes more lines.
        if (height >= metrics.height() * 3 / 2) {
            *grow = Grow::Down;
            return {0, label->heightForWidth(width)};
        }
        *grow = Sideways(control, rect, type);
        return {metrics.horizontalAdvance(label->text()) + 2 * label->margin() + 2, 0};
    }
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    if (!button || button->text().isEmpty()) return {};
    *grow = Sideways(control, rect, SS_LEFT);
    if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button))
        return {button->sizeHint().width(), 0};
    if (!qobject_cast<const QPushButton*>(button)) return {};
    // The style's frame and margins around the text, without the smallest width some styles give
    // every push button.
    QStyleOptionButton option;
    option.initFrom(button);
    const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
    const QString shown =
        QString(button->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
    return {button->fontMetrics().horizontalAdvance(shown) + 2 * (frame + margin), 0};
}

}  // namespace

namespace qtcontrol {

bool FitRectToText(HWND control, RECT& rect) {
    HWND parent = GetParent(control);
    if (!parent || !IsClass(parent, WC_DIALOG)) return false;
    if (!IsClass(control, WC_STATIC) && !IsClass(control, WC_BUTTON)) return false;
    const QWidget* widget = qtview::WidgetOf(control);
    if (!widget) return false;
    Grow grow = Grow::None;
    const QSize need = Needed(control, widget, rect, &grow);
    const LONG more = grow == Grow::Down ? need.height() - (rect.bottom - rect.top)
                                         : need.width() - (rect.right - rect.left);
    if (grow == Grow::None || more <= 0) return false;
    switch (grow) {
    case Grow::Down: rect.bottom += more; break;
    case Grow::Right: rect.right += more; break;
    case Grow::Left: rect.left -= more; break;
    case Grow::Both:
        rect.left -= more / 2;
        rect.right += more - more / 2;
        break;
    case Grow::None: break;
    }
    return true;
}

bool FitToText(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    if (!FitRectToText(control, rect)) return false;
    SetWindowPos(control, nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

}  // namespace qtcontrol
