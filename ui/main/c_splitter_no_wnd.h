#pragma once
// A splitter without a window of its own: it subclasses the bar (a control between the panes) and
// the dialog holding the panes, moves the two pane windows and the bar for its position, and lets
// the user drag the bar. Main thread.

#include "platform/contained_window.h"
#include "platform/msg_map.h"
#include "ui/main/splitter_geometry.h"

class CSplitterNoWnd : public CMessageMap {
public:
    // Side by side: the bar moves horizontally; otherwise one pane above the other.
    explicit CSplitterNoWnd(bool sideBySide);
    CSplitterNoWnd(const CSplitterNoWnd&) = delete;
    CSplitterNoWnd& operator=(const CSplitterNoWnd&) = delete;

    // Limits and gap; set before the panes.
    SplitterGeometry& Geometry() { return geometry_; }

    // Subclasses the bar and its parent (a subclass that cannot be made is skipped), keeps the
    // panes and lays them out.
    void SetPanes(HWND bar, HWND firstPane, HWND secondPane);
    // Clamped to the limits. A change posts WM_COMMAND (bar id, kSplitterMovedCode) to the parent
    // when both subclasses are in place, then lays the panes out.
    void SetPosition(float position);
    float GetPosition() const { return position_; }
    // Takes both subclasses off (each only while it is still the window's procedure).
    void Release();

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;

private:
    void Layout();
    void Drag(LPARAM lParam);
    void Store(float position);
    int Along(const RECT& r) const { return sideBySide_ ? r.left : r.top; }
    int Length(const RECT& r) const { return sideBySide_ ? r.right - r.left : r.bottom - r.top; }

    bool sideBySide_;
    HCURSOR cursor_;  // shown over the enabled bar
    CContainedWindow parent_{this, 1};
    CContainedWindow bar_{this, 2};
    HWND panes_[2] = {nullptr, nullptr};
    float position_ = 0.5f;
    int grabOffset_ = 0;
    SplitterGeometry geometry_;
};
