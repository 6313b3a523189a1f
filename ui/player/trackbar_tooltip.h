#pragma once
// A tip over a trackbar that tells what its position means: while the pointer hovers over the bar
// it shows the value under the pointer, while the thumb is dragged the thumb's value, just above
// the channel; it hides when the pointer leaves or the drag ends. The bar's parent is subclassed
// too, to see the drag (WM_HSCROLL). The text comes from a formatter of the fraction 0..1 of the
// range. Main thread.

#include "platform/contained_window.h"
#include "platform/msg_map.h"
#include "platform/win_window.h"

#include <functional>
#include <string>

class TrackbarTooltip final : public CMessageMap {
public:
    using Formatter = std::function<std::wstring(float fraction)>;

    explicit TrackbarTooltip(Formatter format) : format_(std::move(format)) {}
    ~TrackbarTooltip();
    TrackbarTooltip(const TrackbarTooltip&) = delete;
    TrackbarTooltip& operator=(const TrackbarTooltip&) = delete;

    // False when the bar or its parent cannot be subclassed; there is no tip then.
    bool SubclassWindow(HWND trackbar);
    HWND TipWindow() const { return tip_; }

    BEGIN_MSG_MAP(TrackbarTooltip)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    ALT_MSG_MAP(1)
    MESSAGE_HANDLER(WM_HSCROLL, OnParentScroll)
    END_MSG_MAP()

private:
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL& bHandled);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL& bHandled);
    LRESULT OnParentScroll(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    RECT Channel() const;
    void ShowTipAt(float fraction);
    void HideTip();

    CContainedWindow bar_{this};
    CContainedWindow parent_{this, 1};
    Formatter format_;
    HWND tip_ = nullptr;
    float lastFraction_ = -1.0f;
    bool tipActive_ = false;
    bool hoverTracking_ = false;
    bool dragging_ = false;
};
