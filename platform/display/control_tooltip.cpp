// The tooltip control: each tool's widget shows the tip the tool names or asks for.

#include "platform/display/qt_control.h"
#include "platform/display/qt_window_classes.h"
#include "platform/display/win_tooltip.h"

#include <QEvent>
#include <QLabel>

#include <map>
#include <string>

namespace {

// Keeps a record for each tool window and shows its tip in one of two ways. An ordinary tool gets
// a ToolWatcher on its widget, which sets the widget's own tip at the moment Qt is about to show
// it. A tracking tool's tip appears in the control's label, switched by TTM_TRACKACTIVATE and
// moved by TTM_TRACKPOSITION. Both take their text from TipFor, which asks the tool's owner by
// WM_NOTIFY when the tool has no fixed text.
struct Tool {
    HWND owner = nullptr;
    bool callback = false;
    bool track = false;
    std::wstring text;
};

class TooltipControl;

// Watches a tool's widget for the pointer resting on it.
class ToolWatcher final : public QObject {
public:
    ToolWatcher(TooltipControl* control, HWND tool, QObject* parent)
        : QObject(parent), control_(control), tool_(tool) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TooltipControl* control_;
    HWND tool_;
};

class TooltipControl final : public QtControl {
public:
    ~TooltipControl() override {
        // The watchers are children of the tools' widgets, not of this control, and hold a plain
        // pointer to it, so they must go first. One whose widget is already gone reads as null
        // here.
        for (auto& [tool, watcher] : watchers_) delete watcher.data();
    }

    // The tip window shows a tracking tool's tip; hovered tools show theirs as the widget's tip.
    QWidget* MakeWidget(QWidget*) override {
        auto* label = new QLabel(nullptr, Qt::ToolTip | Qt::WindowTransparentForInput);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setForegroundRole(QPalette::ToolTipText);
        label->setBackgroundRole(QPalette::ToolTipBase);
        label->setAutoFillBackground(true);
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setMargin(2);
        // Keeps Qt from taking a tip that contains tags for rich text.
        label->setTextFormat(Qt::PlainText);
        return label;
    }

    // The text to show for the tool now; empty for none.
    std::wstring TipFor(HWND toolWindow) {
        auto it = tools_.find(toolWindow);
        // An inactive control gives every tool an empty text, which is how TTM_ACTIVATE silences
        // all tips.
        if (it == tools_.end() || !active_) return {};
        if (!it->second.callback) return it->second.text;
        NMTTDISPINFOW info;
        info.hdr.hwndFrom = hwnd;
        info.hdr.idFrom = reinterpret_cast<UINT_PTR>(toolWindow);
        info.hdr.code = TTN_GETDISPINFOW;
        info.lpszText = info.szText;
        SendMessageW(it->second.owner, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
        info.szText[79] = L'\0';
        // A value up to 0xFFFF is a resource number and not a pointer, so it must not be read as
        // text.
        return reinterpret_cast<std::uintptr_t>(info.lpszText) > 0xFFFF
                   ? std::wstring(info.lpszText)
                   : std::wstring();
    }

    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(tools_.size());
        case TTM_ADDTOOLW: {
            auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
            auto window = info ? reinterpret_cast<HWND>(info->uId) : nullptr;
            // Only tools that are windows are accepted, with the handle in uId; a tool given as a
            // rectangle is refused.
            if (!info || !(info->uFlags & TTF_IDISHWND) || !IsWindow(window)) return FALSE;
            Tool tool;
            tool.owner = info->hwnd;
            // The callback mark is a special pointer value above 0xFFFF, so it has to be ruled out
            // before lpszText is read as a string.
            tool.callback = info->lpszText == LPSTR_TEXTCALLBACKW;
            tool.track = info->uFlags & TTF_TRACK;
            if (!tool.callback && reinterpret_cast<std::uintptr_t>(info->lpszText) > 0xFFFF)
                tool.text = info->lpszText;
            const bool track = tool.track;
            // Adding a window again replaces its record.
            tools_[window] = std::move(tool);
            // A tracking tool shows its tip only on request, so its widget is not watched for
            // hovering.
            if (track) return TRUE;
            // The watcher entry is null if there was none or if its widget has been deleted; a
            // live one is kept, so adding a tool twice does not install two filters.
            if (QWidget* w = qtview::WidgetOf(window); w && !watchers_[window]) {
                auto* watcher = new ToolWatcher(this, window, w);
                w->installEventFilter(watcher);
                watchers_[window] = watcher;
            }
            return TRUE;
        }
        case TTM_DELTOOLW: {
            auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
            if (!info) return 0;
            auto window = reinterpret_cast<HWND>(info->uId);
            tools_.erase(window);
            if (tracked_ == window) ShowTracked(nullptr);
            if (auto it = watchers_.find(window); it != watchers_.end()) {
                // Deleting the watcher also takes its event filter off the widget.
                delete it->second.data();
                watchers_.erase(it);
            }
            return 0;
        }
        case TTM_UPDATETIPTEXTW: {
            auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
            if (!info) return 0;
            auto it = tools_.find(reinterpret_cast<HWND>(info->uId));
            if (it == tools_.end()) return 0;
            it->second.callback = info->lpszText == LPSTR_TEXTCALLBACKW;
            it->second.text.clear();
            if (!it->second.callback && reinterpret_cast<std::uintptr_t>(info->lpszText) > 0xFFFF)
                it->second.text = info->lpszText;
            // Only a tip now being tracked needs refreshing; a hovered tool's new text is fetched
            // at the next hover.
            if (tracked_ == it->first) ShowTracked(tracked_);
            return 0;
        }
        case TTM_TRACKACTIVATE: {
            auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
            auto it = info ? tools_.find(reinterpret_cast<HWND>(info->uId)) : tools_.end();
            if (it == tools_.end() || !it->second.track) return FALSE;
            // Switching a tool off hides the tip only if it is that tool's, so another tool's tip
            // stays up.
            if (wParam) ShowTracked(it->first);
            else if (tracked_ == it->first) ShowTracked(nullptr);
            return TRUE;
        }
        case TTM_TRACKPOSITION:
            // The coordinates are signed, as a point can lie left of or above the main screen. The
            // point is kept even when nothing is tracked, for the next tip shown.
            at_ = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (tracked_) Place();
            return 0;
        case TTM_ACTIVATE:
            active_ = wParam != 0;
            // While inactive this hides the tip but leaves tracked_ set, so activating again
            // brings it back.
            if (tracked_) ShowTracked(tracked_);
            return 0;
        default: return QtControl::Proc(msg, wParam, lParam);
        }
    }

private:
    // Shows the tool's tip at the tracking point, or hides the tip for none or an empty text.
    void ShowTracked(HWND tool) {
        tracked_ = tool;
        text_ = tool ? TipFor(tool) : std::wstring();
        if (text_.empty()) {
            ShowWindow(hwnd, SW_HIDE);
            return;
        }
        if (auto* label = qobject_cast<QLabel*>(widget.data()))
            label->setText(QString::fromStdWString(text_));
        // Comes after the text is set, because the label's size hint depends on it.
        Place();
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    }

    void Place() {
        // "Hello" gives 5 * 7 + 8 = 43 by 18.
        QSize size(static_cast<int>(text_.size()) * 7 + 8, 18);  // without a display: a fair guess
        if (auto* label = qobject_cast<QLabel*>(widget.data())) size = label->sizeHint();
        SetWindowPos(hwnd, nullptr, at_.x, at_.y, size.width(), size.height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }

    bool active_ = true;
    HWND tracked_ = nullptr;  // the tracking tool whose tip shows
    POINT at_{};
    std::wstring text_;
    std::map<HWND, Tool> tools_;
    std::map<HWND, QPointer<ToolWatcher>> watchers_;
};

bool ToolWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip)
        if (auto* w = qobject_cast<QWidget*>(watched))
            w->setToolTip(QString::fromStdWString(control_->TipFor(tool_)));
    // Letting the event through makes the widget show the tip that was just set.
    return false;
}

}  // namespace

void RegisterTooltipClass() {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = qtcontrol::WndProc<TooltipControl>;
    wc.lpszClassName = TOOLTIPS_CLASS;
    RegisterClassExW(&wc);
}
