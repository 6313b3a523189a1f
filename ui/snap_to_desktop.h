#pragma once
// Snapping of a top-level window to its monitor's work area while the user moves it: a window
// whose edge comes within kSnapDistance pixels of a work-area edge is put on that edge (left before
// right, top before bottom). Sizing is not snapped.

#include "platform/win_structs.h"
#include "platform/wnd_proc_thunk.h"

#include <memory>

constexpr int kSnapDistance = 10;

// The rectangle where the window goes: `proposed` moved so that the grabbed point stays under the
// cursor, then put on the work area's edges that are near.
RECT SnapToWorkArea(const RECT& proposed, POINT cursor, POINT grabOffset, const RECT& workArea);

// The subclass that snaps one window. While attached the window's messages pass through it;
// once the window is destroyed it restores the previous procedure and lets go of the window.
// Main thread only.
class SnapToDesktop {
public:
    SnapToDesktop();
    SnapToDesktop(const SnapToDesktop&) = delete;
    SnapToDesktop& operator=(const SnapToDesktop&) = delete;

    // False when the window cannot be subclassed.
    bool Attach(HWND window);
    // Puts the previous procedure back when this subclass is still the window's procedure and
    // answers true; otherwise the window keeps routing through it, so the record must stay alive
    // until the window is gone (IsAttached turns false then), and it only passes messages on.
    bool Detach();
    bool IsAttached() const { return window_ != nullptr; }
    HWND Window() const { return window_; }

private:
    LRESULT Route(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    POINT grabOffset_{0, 0};
    HWND window_ = nullptr;
    WNDPROC previous_ = nullptr;
    bool snapping_ = false;
    WndProcThunk thunk_;
};

// Keeps records whose windows still route through them after their owner let them go, until those
// windows are destroyed.
void KeepUntilWindowGone(std::shared_ptr<SnapToDesktop> record);
