#pragma once
// Internal to the Qt backend: the base of the controls. A control keeps its state itself; its
// widget (made when a display runs) is synchronised from that state, and the widget's user-made
// changes come back as the control's notifications. `syncing` is raised while the control changes
// its widget, so that only the user's changes raise notifications. UI thread only.

#include "platform/display/qt_view.h"
#include "platform/display/win_ctrl.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>

class QtControl {
public:
    virtual ~QtControl() = default;

    // Called once the window exists; the widget may stay null (no display).
    virtual QWidget* MakeWidget(QWidget* parent) = 0;
    virtual LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam);

    HWND hwnd = nullptr;
    DWORD style = 0;
    QPointer<QWidget> widget;
    bool syncing = false;

protected:
    int Id() const;
    // WM_COMMAND to the parent with the code.
    void Command(WORD code);
    // WM_NOTIFY to the parent; hdr's fields are filled in.
    LRESULT Notify(NMHDR& hdr, UINT code);
    std::wstring Text() const;
    // Copies text into a caller's buffer of size characters with the NUL, cut to fit; nothing
    // without a buffer or room.
    static void CopyText(const std::wstring& text, wchar_t* buffer, int size);
};

struct SyncGuard {
    explicit SyncGuard(QtControl* c) : control(c), was(c->syncing) { c->syncing = true; }
    ~SyncGuard() { control->syncing = was; }
    QtControl* control;
    bool was;
};

namespace qtcontrol {

std::map<HWND, std::unique_ptr<QtControl>>& Controls();
QtControl* Find(HWND hwnd);

template <class T>
LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto control = std::make_unique<T>();
        control->hwnd = hwnd;
        control->style = static_cast<DWORD>(reinterpret_cast<CREATESTRUCTW*>(lParam)->style);
        QtControl* raw = control.get();
        Controls()[hwnd] = std::move(control);
        qtview::SetWidgetMaker(hwnd, [raw](QWidget* parent) {
            raw->widget = raw->MakeWidget(parent);
            return raw->widget.data();
        });
    }
    QtControl* control = Find(hwnd);
    if (!control) return DefWindowProcW(hwnd, msg, wParam, lParam);
    LRESULT result = control->Proc(msg, wParam, lParam);
    if (msg == WM_NCDESTROY) Controls().erase(hwnd);
    return result;
}

}  // namespace qtcontrol
