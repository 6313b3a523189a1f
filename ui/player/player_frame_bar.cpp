/*
 * Lays overlay windows along the edges of a frame's client area and fades them in and out with the
 * mouse. A mouse move, or the poll timer in its stead, leads to ShowBars, whose start timer shows
 * the windows fully transparent and hands over to the step timer; the hide timer leads to
 * HideBars, which runs the same step timer downwards. The state is shared by shown_, fadingIn_ and
 * alpha_, and shown_ stays true until a fade-out has ended. The timers belong to the frame, so its
 * messages must pass through ProcessWindowMessage.
 */
#include "ui/player/player_frame_bar.h"

#include "app/i_zo_player_frame.h"
#include "platform/display/win_window_display.h"
#include "platform/win_user.h"
#include "platform/win_window.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The two values together form the WPARAM of a WM_COMMAND the bars post to their own frame to have
// the stacking order redone.
constexpr UINT kFixZOrderId = 1011;
constexpr UINT kFixZOrderCode = 0x400;
// Added per step timer tick: fading in from 0 to 255 takes 13 ticks, fading out by 5 takes 51.
constexpr int kFadeInStep = 20;
constexpr int kFadeOutStep = 5;
constexpr int kStillPixels = 3;  // a move this small is no activity

// The band an overlay of the kind and size takes from what is left of the client area; what is
// left shrinks by it unless nothing would remain (then it stays as it was).
RECT TakeBand(RECT& remaining, int kind, SIZE size) {
    RECT band = remaining, rest = remaining;
    switch (kind) {
    case OverlayLeft:
        band.right = rest.left = std::min(remaining.right, remaining.left + size.cx);
        break;
    case OverlayTop:
    case OverlayTopFirst:
        band.bottom = rest.top = std::min(remaining.bottom, remaining.top + size.cy);
        break;
    case OverlayRight:
        band.left = rest.right = std::max(remaining.left, remaining.right - size.cx);
        break;
    case OverlayBottom:
        band.top = rest.bottom = std::max(remaining.top, remaining.bottom - size.cy);
        break;
    default: return band;  // the whole rest
    }
    if (rest.left < rest.right && rest.top < rest.bottom) remaining = rest;
    return band;
}

SIZE SizeOf(const RECT& r) { return SIZE{r.right - r.left, r.bottom - r.top}; }

// The layered style must be set first, since SetLayeredWindowAttributes fails on a window without
// it.
void SetLayeredAlpha(HWND window, int alpha) {
    const LONG_PTR ex = GetWindowLongPtrW(window, GWL_EXSTYLE);
    if (!(ex & WS_EX_LAYERED)) SetWindowLongPtrW(window, GWL_EXSTYLE, ex | WS_EX_LAYERED);
    SetLayeredWindowAttributes(window, 0, static_cast<BYTE>(alpha), LWA_ALPHA);
}

}  // namespace

// List order is layout order, so an OverlayTopFirst entry goes to the front and takes its band
// from the full client area. While the bars are hidden the new window is only placed; the next
// fade-in shows it along with the rest.
void PlayerFrameBar::Add(const std::shared_ptr<void>& owner, HWND window, int kind, int id) {
    PlayerFrameOverlay entry{id, kind, owner, window};
    if (kind == OverlayTopFirst) overlays_.insert(overlays_.begin(), entry);
    else overlays_.push_back(entry);
    LayoutOverlays();
    if (!shown_ || !window) return;
    SetLayeredAlpha(window, 255);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    FixOverlayZOrder();
}

// Takes out the first entry with the id and does nothing for an unknown one. The other bars keep
// their places until the next layout.
void PlayerFrameBar::Remove(int id) {
    auto it = std::find_if(overlays_.begin(), overlays_.end(),
                           [id](const PlayerFrameOverlay& o) { return o.id == id; });
    if (it == overlays_.end()) return;
    if (it->window && IsWindow(it->window) && DestroyWindow(it->window)) it->window = nullptr;
    overlays_.erase(it);
}

// Drops to the hidden state at once, with no fade. alpha_ must end at 0, because ShowBars starts a
// fade-in from hidden only then. A hide timer still running is harmless: HideBars returns while
// shown_ is false.
void PlayerFrameBar::Reset(bool fullScreen) {
    fullScreen_ = fullScreen;
    fadingIn_ = false;
    KillTimer(frame_, kFadeStartTimer);
    KillTimer(frame_, kFadeStepTimer);
    alpha_ = 0;
    SetAlpha(1);
    ShowAll(SW_HIDE);
    shown_ = false;
    if (pollTimerRunning_) KillTimer(frame_, kPollTimer);
    pollTimerRunning_ = false;
}

// Each overlay's present window size gives its thickness, and its band sets the other dimension.
// Earlier entries win the corners: after a top bar 40 high, a left panel starts at y=40.
void PlayerFrameBar::LayoutOverlays() {
    RECT remaining{};
    GetClientRect(frame_, &remaining);
    for (const PlayerFrameOverlay& o : overlays_) {
        if (!o.window) continue;
        RECT now{};
        GetWindowRect(o.window, &now);
        RECT band = TakeBand(remaining, o.kind, SizeOf(now));
        // The bands are in the frame's client coordinates, whereas the overlays are moved in
        // screen coordinates.
        MapWindowPoints(frame_, nullptr, reinterpret_cast<POINT*>(&band), 2);
        MoveWindow(o.window, band.left, band.top, band.right - band.left, band.bottom - band.top,
                   TRUE);
    }
}

// Replays the layout cuts and returns true at the first one that removes the point from what is
// left. With a bottom bar 60 high in 800x600, y=570 drops out and y=300 does not. It does not ask
// whether the bars are visible, which is what lets a hidden bar's band wake them in full screen.
bool PlayerFrameBar::IsPointOverBars(POINT client) const {
    RECT remaining{};
    GetClientRect(frame_, &remaining);
    if (!PtInRect(&remaining, client)) return false;
    for (const PlayerFrameOverlay& o : overlays_) {
        if (!o.window) continue;
        if (o.kind < OverlayLeft || o.kind > OverlayTopFirst)
            continue;  // fills the rest: cuts nothing
        RECT size{};
        GetClientRect(o.window, &size);
        TakeBand(remaining, o.kind, SizeOf(size));
        if (!PtInRect(&remaining, client)) return true;
    }
    return false;
}

// lastMouse_ moves only when a move counts, so slow drift adds up: from x=100, a step to 102 is
// ignored, but the next to 104 is 4 pixels away and counts. Over a bar even a resting cursor
// counts.
void PlayerFrameBar::OnMouseMove(POINT client) {
    if (!IsPointOverBars(client)) {
        // In full screen only a bar's band wakes the bars; elsewhere any real move does.
        if (fullScreen_) return;
        if (std::abs(client.x - lastMouse_.x) <= kStillPixels &&
            std::abs(client.y - lastMouse_.y) <= kStillPixels)
            return;
    }
    ShowBars();
    lastMouse_ = client;
    // Setting a running timer again restarts it, so the two seconds run from the last activity.
    SetTimer(frame_, kHideTimer, 2000, nullptr);
}

POINT PlayerFrameBar::CursorInFrame() const {
    POINT at{};
    GetCursorPos(&at);
    ScreenToClient(frame_, &at);
    return at;
}

void PlayerFrameBar::OnMouseMoveAtCursor() { OnMouseMove(CursorInFrame()); }

void PlayerFrameBar::ShowBars() {
    if (!shown_) {
        shown_ = true;
        // Size changes are not followed while the bars are hidden, so the layout is brought up to
        // date here.
        LayoutOverlays();
    }
    // Only a start from fully hidden needs the start timer. In a fade-out at alpha 120 the step
    // timer is still running, and its next tick gives 140.
    if (!fadingIn_ && alpha_ == 0) SetTimer(frame_, kFadeStartTimer, 0, nullptr);
    fadingIn_ = true;  // a fade-out turns around where it is
    if (!pollTimerRunning_) {
        SetTimer(frame_, kPollTimer, 100, nullptr);
        pollTimerRunning_ = true;
    }
}

void PlayerFrameBar::HideBars() {
    if (!shown_) return;
    KillTimer(frame_, kPollTimer);
    pollTimerRunning_ = false;
    // A fade-out is already under way and needs no second start.
    if (!fadingIn_) return;
    fadingIn_ = false;
    SetTimer(frame_, kFadeStepTimer, 10, nullptr);
    // Cancels a fade-in that has not begun, which would otherwise show the windows after the hide
    // was asked for.
    KillTimer(frame_, kFadeStartTimer);
}

void PlayerFrameBar::SetAlpha(int alpha) {
    for (const PlayerFrameOverlay& o : overlays_)
        if (o.window) SetLayeredAlpha(o.window, alpha);
}

void PlayerFrameBar::ShowAll(int show) {
    for (const PlayerFrameOverlay& o : overlays_)
        if (o.window) ShowWindow(o.window, show);
}

bool PlayerFrameBar::IsOverlay(HWND window) const {
    return std::any_of(overlays_.begin(), overlays_.end(),
                       [window](const PlayerFrameOverlay& o) { return o.window == window; });
}

// Windows the frame or its bars own (menus, tips, dialogs) stay above the bars.
void PlayerFrameBar::FixOverlayZOrder() {
    struct Walk {
        PlayerFrameBar* self;
        std::vector<HWND> above;
    } walk{this, {}};
    // The walk only collects; windows are moved afterwards, so the stacking order does not change
    // under the enumeration.
    EnumWindows(
        [](HWND w, LPARAM data) -> BOOL {
            auto* walk = reinterpret_cast<Walk*>(data);
            const HWND frame = walk->self->frame_;
            if ((GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD) || !IsWindowVisible(w)) return TRUE;
            const HWND owner = GetWindow(w, GW_OWNER);
            // Matches windows the frame owns directly and those owned by one of its owned windows,
            // such as a bar's tooltip.
            if ((owner == frame || (owner && GetWindow(owner, GW_OWNER) == frame)) &&
                !walk->self->IsOverlay(w))
                walk->above.push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&walk));
    // SetWindowPos puts the overlay directly beneath w. The list runs from the top of the stacking
    // order down, so the last pass leaves the bars under the lowest window collected.
    for (HWND w : walk.above)
        for (const PlayerFrameOverlay& o : overlays_)
            if (o.window)
                SetWindowPos(o.window, w, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Cleared after the moves: when a posted fix runs, a position change they cause on the frame
    // finds the flag still set and posts no other.
    zOrderFixPending_ = false;
}

BOOL PlayerFrameBar::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                          LRESULT& lResult, DWORD dwMsgMapID) {
    if (dwMsgMapID != 0) return FALSE;
    switch (uMsg) {
    case WM_MOUSEMOVE:
        // The coordinates are signed: with the mouse captured, a low word of 0xFFFB means x=-5,
        // not 65531.
        OnMouseMove(POINT{static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                          static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)))});
        return FALSE;
    case WM_SIZE:
    case WM_MOVE:
        if (shown_) {
            LayoutOverlays();
            OnMouseMoveAtCursor();
        }
        return FALSE;
    case WM_TIMER:
        switch (wParam) {
        case kHideTimer:
            KillTimer(frame_, kHideTimer);
            // With the cursor on a bar nothing is hidden, and the poll timer's next tick sets this
            // timer again.
            if (!IsPointOverBars(CursorInFrame())) HideBars();
            break;
        case kPollTimer:
            // While the cursor rests on a bar the frame gets no mouse moves: this keeps the bars.
            OnMouseMoveAtCursor();
            if (!IsPointOverBars(CursorInFrame())) {
                KillTimer(frame_, kPollTimer);
                pollTimerRunning_ = false;
            }
            break;
        case kFadeStartTimer:
            KillTimer(frame_, kFadeStartTimer);
            SetTimer(frame_, kFadeStepTimer, 10, nullptr);
            // Transparent before shown, so the windows do not flash at their former opacity.
            SetAlpha(0);
            ShowAll(SW_SHOWNOACTIVATE);
            FixOverlayZOrder();
            break;
        case kFadeStepTimer:
            if (fadingIn_) {
                alpha_ += kFadeInStep;
                if (alpha_ > 254) {
                    alpha_ = 255;
                    KillTimer(frame_, kFadeStepTimer);
                }
            } else {
                alpha_ -= kFadeOutStep;
                if (alpha_ < 1) {
                    alpha_ = 0;
                    KillTimer(frame_, kFadeStepTimer);
                    ShowAll(SW_HIDE);
                    // Only now do the bars count as hidden; until here ShowBars could still turn
                    // the fade around.
                    shown_ = false;
                    break;
                }
            }
            SetAlpha(alpha_);
            break;
        // Other timer ids on the frame are left to other handlers.
        default: return FALSE;
        }
        lResult = 0;
        return TRUE;
    case WM_NCACTIVATE:
        // The frame keeps its active look while the user works in a bar.
        lResult = DefWindowProcW(
            hWnd, uMsg, !wParam && IsOverlay(reinterpret_cast<HWND>(lParam)) ? TRUE : wParam,
            lParam);
        return TRUE;
    case WM_WINDOWPOSCHANGED:
        // A burst of position changes leads to a single posted fix, because the flag stays set
        // until that fix has run.
        if (!zOrderFixPending_) {
            zOrderFixPending_ = true;
            PostMessageW(frame_, WM_COMMAND, MAKEWPARAM(kFixZOrderId, kFixZOrderCode), 0);
        }
        return FALSE;
    case WM_COMMAND:
        if (wParam != MAKEWPARAM(kFixZOrderId, kFixZOrderCode)) return FALSE;
        FixOverlayZOrder();
        lResult = 0;
        return TRUE;
    default: return FALSE;
    }
}
