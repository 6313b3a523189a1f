/*
 * Gives one window three shapes in turn: an embedded pop-up, a captioned floating window and a
 * full-screen surface. Each logic does its setup in OnWindowChanged: a set m_window means attach,
 * a null one means undo on the previous handle if that window still exists. The no-activate style
 * bit is handed over between them: the embedded logic sets it and clears it on leaving, while the
 * other two clear it on attaching and put it back on leaving. The message handlers ignore map ids
 * other than 0 and answer FALSE to what they leave for others.
 */
#include "ui/player/player_frame_logics.h"

#include "app/component_accessor.h"
#include "app/i_zo_base_program_stuff.h"
#include "app/i_zo_multi_monitor.h"
#include "app/i_zo_program_settings.h"
#include "platform/display/win_image_list.h"
#include "platform/display/win_menu.h"
#include "platform/display/win_window_display.h"
#include "platform/monitors.h"
#include "platform/win_cursor.h"
#include "platform/win_user.h"
#include "platform/win_window.h"
#include "platform/window_geometry.h"
#include "ui/player/playback_fullscreen_logic.h"
#include "ui/player/player_bar_dialogs.h"
#include "ui/player/player_toolbar_logic.h"
#include "ui/shared/skin_manager.h"

#include <algorithm>
#include <vector>

namespace {

constexpr char kUseKey[] = "ZoPlayerFrame";
// Stands for "no value" when a stored place is read. Neither 0 nor -1 could serve, because both
// are real coordinates, and negative ones occur on monitors left of or above the primary one.
constexpr int kNotStored = -10000;
constexpr DWORD kFloatingStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
constexpr UINT kFloatingMaximize = 0x803A;
// Windows keeps using the old frame after a style change until a SetWindowPos with
// SWP_FRAMECHANGED; the other flags keep place, size, stacking and activation as they are.
constexpr UINT kFrameChanged = SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                               SWP_NOACTIVATE;
constexpr int kCursorSlack = 3;

// Bits to remove go first, so a bit given in both masks ends up set. An unchanged style is not
// written, which spares the window the style-change messages.
void ChangeStyle(HWND window, int index, DWORD add, DWORD remove) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, index));
    const DWORD changed = (style & ~remove) | add;
    if (changed != style) SetWindowLongPtrW(window, index, static_cast<LONG_PTR>(changed));
}

std::shared_ptr<IZoProgramSettings> Settings(IZoQueryInterface* registry) {
    return ComponentAccessor<IZoProgramSettings>(registry, kUseKey).Get();
}

// A click on the video moves the window the frame stands for.
void DragWith(HWND window, LPARAM click) {
    // A press on the caption makes the default window procedure run its modal move loop. Posting
    // it lets the click's own handler return before that loop starts.
    if (window) PostMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, click);
}

// Follows the whole owner chain, so an indirect owner counts too; a window does not count as its
// own owner.
bool OwnedBy(HWND window, HWND owner) {
    while ((window = ::GetWindow(window, GW_OWNER)))
        if (window == owner) return true;
    return false;
}

// The embedded video stands for a part of the main window, so the program's other shown windows
// (the log, a dialog left open) stay above it when it is shown anew, as after the main window is
// remade.
void KeepOtherWindowsAbove(HWND video) {
    struct Walk {
        HWND video;
        std::vector<HWND> above;
    } walk{video, {}};
    // Collects first and raises afterwards, so the stacking order does not change during the
    // enumeration. The video's own owners, direct or indirect, are left out: Windows keeps an
    // owned window above its owner, so they cannot belong above the video.
    EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto* w = reinterpret_cast<Walk*>(data);
            // Unowned windows (the main window's own frame among them) are below the video anyway.
            if (hwnd != w->video && ::GetWindow(hwnd, GW_OWNER) && !OwnedBy(w->video, hwnd) &&
                IsWindowVisible(hwnd))
                w->above.push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&walk));
    for (HWND hwnd : walk.above)
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

RECT ClientRectOnScreen(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    // The rectangle is passed as two points, so both corners move from client to screen
    // coordinates in one call.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

void FitRectToWorkArea(RECT& rect) {
    HMONITOR monitor = MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info;
    // GetMonitorInfoW fails unless the size is filled in first.
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(monitor, &info)) return;
    const RECT& work = info.rcWork;
    // Cutting comes before moving: once the rectangle is no larger than the work area, a shift
    // that brings one edge inside cannot push the opposite edge out. With a work area of 0 to
    // 1920, a span of -100 to 2100 is cut to -100 to 1820 and then shifted to 0 to 1920.
    if (rect.right - rect.left > work.right - work.left)
        rect.right = rect.left + (work.right - work.left);
    if (rect.bottom - rect.top > work.bottom - work.top)
        rect.bottom = rect.top + (work.bottom - work.top);
    const auto shift = [&rect](LONG dx, LONG dy) {
        rect.left += dx;
        rect.right += dx;
        rect.top += dy;
        rect.bottom += dy;
    };
    // The shifts keep the size. With a work area ending at 1920, a span of 1700 to 2300 moves by
    // -380 to 1320 to 1920.
    if (rect.right > work.right) shift(work.right - rect.right, 0);
    if (rect.bottom > work.bottom) shift(0, work.bottom - rect.bottom);
    if (rect.left < work.left) shift(work.left - rect.left, 0);
    if (rect.top < work.top) shift(0, work.top - rect.top);
}

// --- Embedded ---

bool PlayerFrameChildLogic::OnWindowChanged(HWND previous) {
    if (m_window) {
        ChangeStyle(m_window, GWL_EXSTYLE, kFrameNoActivate, 0);
        SetTimer(m_window, kShowTimer, 1000, nullptr);
    } else if (previous && IsWindow(previous)) {
        // A mode that ends within the first second still has its timer pending. SetTimer timers
        // repeat, so without this one would go on ticking on a window whose next logic does not
        // know it.
        KillTimer(previous, kShowTimer);
        ChangeStyle(previous, GWL_EXSTYLE, 0, kFrameNoActivate);
    }
    return true;
}

BOOL PlayerFrameChildLogic::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                                 LRESULT& lResult, DWORD dwMsgMapID) {
    if (dwMsgMapID != 0 || !m_window) return FALSE;
    if (uMsg == WM_TIMER && wParam == kShowTimer) {
        // Makes the repeating timer fire once only.
        KillTimer(m_window, kShowTimer);
        // A window that is already visible keeps its place in the stacking order; the others are
        // raised only when this call shows it.
        if (!IsWindowVisible(m_window)) {
            ShowWindow(m_window, SW_SHOWNOACTIVATE);
            KeepOtherWindowsAbove(m_window);
        }
        lResult = 0;
        return TRUE;
    }
    if (uMsg == WM_LBUTTONDOWN) {
        DragWith(::GetWindow(m_window, GW_OWNER), lParam);
        lResult = 0;
        return TRUE;
    }
    return FALSE;
}

// --- Floating ---

PlayerFrameFloatingLogic::PlayerFrameFloatingLogic(IZoQueryInterface* registry,
                                                   IZoPlayerFrame* frame, ZoPlayerFrameMode mode,
                                                   ZoPlayerFrameMode previousMode, bool userRequest,
                                                   const RECT& startRect)
    : registry_(registry), frame_(frame), mode_(mode), previousMode_(previousMode),
      userRequest_(userRequest), startRect_(startRect) {
    // The slot captures this, and the scoped connection ends with the object, so the signal cannot
    // call a destroyed logic. A size that arrives while no window is attached is ignored in
    // OnVideoSizeChanged.
    videoSize_ = frame_->ConnectVideoSizeChanged(
        [this](const SIZE& size) { OnVideoSizeChanged(size); }, boost::signals2::at_back);
}

// Mode 2 halves, mode 4 doubles and other modes keep the size. Width and height are then raised to
// the minimum separately, so the proportions may change: 640 x 360 in mode 2 gives 320 x 180 and
// ends as 480 x 270, while 400 x 400 at its native size becomes 480 x 400.
SIZE PlayerFrameFloatingLogic::ClientSizeFor(SIZE video) const {
    if (mode_ == 2) video = SIZE{video.cx / 2, video.cy / 2};
    else if (mode_ == 4) video = SIZE{video.cx * 2, video.cy * 2};
    return SIZE{std::max(video.cx, kMinClient.cx), std::max(video.cy, kMinClient.cy)};
}

// Grows a client rectangle by the frame the window has now. It reads the current styles, so they
// must be set before this is called.
RECT PlayerFrameFloatingLogic::WindowRectFor(const RECT& client) const {
    RECT r = client;
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_STYLE)),
                       GetMenu(m_window) != nullptr,
                       static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_EXSTYLE)));
    return r;
}

bool PlayerFrameFloatingLogic::OnWindowChanged(HWND previous) {
    if (m_window) Attach();
    else if (previous && IsWindow(previous)) Detach(previous);
    return true;
}

void PlayerFrameFloatingLogic::Attach() {
    HWND window = m_window;
    ChangeStyle(window, GWL_EXSTYLE, 0, kFrameNoActivate);
    // The caption and sizing border must be in place before WindowRectFor is used below, or the
    // window would come out too small for its client area.
    ChangeStyle(window, GWL_STYLE, kFloatingStyle, 0);
    SetWindowPos(window, nullptr, 0, 0, 0, 0, kFrameChanged);
    if (HWND main =
            ComponentAccessor<IZoBaseProgramStuff>(registry_, kUseKey).Get()->GetMainWindow()) {
        // The window gets copies, so the main window keeps its own icons. WM_SETICON does not take
        // ownership; Detach destroys the copies.
        for (WPARAM which : {ICON_BIG, ICON_SMALL})
            if (auto icon = reinterpret_cast<HICON>(SendMessageW(main, WM_GETICON, which, 0)))
                SendMessageW(window, WM_SETICON, which, reinterpret_cast<LPARAM>(CopyIcon(icon)));
    }

    auto settings = Settings(registry_);
    const int x = settings->ReadInt(L"PlayerFrame\\FloatingX", kNotStored);
    const int y = settings->ReadInt(L"PlayerFrame\\FloatingY", kNotStored);
    const int cx = settings->ReadInt(L"PlayerFrame\\FloatingCX", kNotStored);
    const int cy = settings->ReadInt(L"PlayerFrame\\FloatingCY", kNotStored);
    // The place counts only when all four values are there; otherwise the embedded frame's
    // rectangle is used. The stored values describe the client area, not the outer window, as
    // Detach writes them.
    const bool stored = x != kNotStored && y != kNotStored && cx != kNotStored && cy != kNotStored;
    const RECT base = stored ? RECT{x, y, x + cx, y + cy} : startRect_;

    RECT client = base;
    // Coming from mode 0 or on the user's request, the size follows the video and only the centre
    // of the base is kept; otherwise the base is used as it is. A base of 100,100 to 900,700 has
    // its centre at 500,400, so a 1280 x 720 client becomes -140,40 to 1140,760 before it is
    // fitted to the work area.
    if (previousMode_ == 0 || userRequest_) {
        const SIZE size = ClientSizeFor(frame_->GetVideoSize());
        client.left = (base.left + base.right) / 2 - size.cx / 2;
        client.right = client.left + size.cx;
        client.top = (base.top + base.bottom) / 2 - size.cy / 2;
        client.bottom = client.top + size.cy;
    }
    // The outer rectangle is what gets fitted, so the caption and borders stay reachable as well
    // as the picture.
    RECT placed = WindowRectFor(client);
    FitRectToWorkArea(placed);
    SetWindowPos(window, nullptr, placed.left, placed.top, placed.right - placed.left,
                 placed.bottom - placed.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // A floating mode restored at the start never had an embedded phase to show the window.
    ShowWindow(window, SW_SHOWNOACTIVATE);
}

void PlayerFrameFloatingLogic::Detach(HWND window) {
    // Measured before the styles change: removing the caption and border alters the client area,
    // and a wrong place would be stored.
    const RECT client = ClientRectOnScreen(window);
    auto settings = Settings(registry_);
    settings->WriteInt(L"PlayerFrame\\FloatingX", client.left);
    settings->WriteInt(L"PlayerFrame\\FloatingY", client.top);
    settings->WriteInt(L"PlayerFrame\\FloatingCX", client.right - client.left);
    settings->WriteInt(L"PlayerFrame\\FloatingCY", client.bottom - client.top);
    ChangeStyle(window, GWL_EXSTYLE, kFrameNoActivate, 0);
    ChangeStyle(window, GWL_STYLE, 0, kFloatingStyle);
    SetWindowPos(window, nullptr, 0, 0, 0, 0, kFrameChanged);
    // Setting a null icon answers the one it replaces, here the copy Attach made, which is then
    // destroyed.
    for (WPARAM which : {ICON_BIG, ICON_SMALL})
        if (auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_SETICON, which, 0)))
            DestroyIcon(icon);
}

void PlayerFrameFloatingLogic::OnVideoSizeChanged(SIZE video) {
    if (!m_window) return;
    const SIZE size = ClientSizeFor(video);
    const RECT client = ClientRectOnScreen(m_window);
    const LONG width = client.right - client.left, height = client.bottom - client.top;
    // An equal size returns early, so a window the user has moved stays where it is. A different
    // size replaces one the user has dragged.
    if (size.cx == width && size.cy == height) return;
    // Keeps the centre in place: a client 640 wide at left 100 that grows to 1280 gets left 100 +
    // (640 - 1280) / 2 = -220, which the fitting below then corrects if it lies outside the work
    // area.
    const LONG left = client.left + (width - size.cx) / 2;
    const LONG top = client.top + (height - size.cy) / 2;
    RECT placed = WindowRectFor(RECT{left, top, left + size.cx, top + size.cy});
    // A larger video must not push the window off the screen.
    FitRectToWorkArea(placed);
    SetWindowPos(m_window, nullptr, placed.left, placed.top, placed.right - placed.left,
                 placed.bottom - placed.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Resizing alone may keep old pixels, so the whole client area is marked for erasing, and
    // UpdateWindow has it painted at once instead of when the queue runs empty.
    InvalidateRect(m_window, nullptr, TRUE);
    UpdateWindow(m_window);
}

BOOL PlayerFrameFloatingLogic::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                                    LRESULT& lResult, DWORD dwMsgMapID) {
    if (dwMsgMapID != 0 || !m_window) return FALSE;
    if (uMsg == WM_GETMINMAXINFO) {
        // The minimum applies to the outer window, so the smallest client is grown by the frame.
        // The growth makes left and top negative, hence the differences below.
        RECT least{0, 0, kMinClient.cx, kMinClient.cy};
        least = WindowRectFor(least);
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = POINT{least.right - least.left, least.bottom - least.top};
        lResult = 0;
        return TRUE;
    }
    if (uMsg == WM_LBUTTONDOWN) {
        DragWith(m_window, lParam);
        lResult = 0;
        return TRUE;
    }
    if (uMsg == WM_SYSCOMMAND) {
        // The floating video is no window of its own to minimise or maximise: minimising takes the
        // main dialog down, maximising is the main window's to decide.
        auto base = ComponentAccessor<IZoBaseProgramStuff>(registry_, kUseKey).Get();
        // Windows uses the low four bits of the command itself and they must be masked off: a
        // double click on the caption can send 0xF032, which becomes SC_MAXIMIZE, 0xF030.
        const WPARAM command = wParam & 0xFFF0;
        if (command == SC_MINIMIZE) {
            if (HWND main = base->GetMainDialog())
                PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        } else if (command == SC_MAXIMIZE) {
            if (HWND main = base->GetMainWindow())
                PostMessageW(main, WM_COMMAND, kFloatingMaximize, 0);
        } else {
            // Moving, sizing, closing and the other system commands are left to the next handler.
            return FALSE;
        }
        lResult = 0;
        return TRUE;
    }
    return FALSE;
}

// --- Full screen ---

// Each bar's logic lives as long as the frame keeps the bar as an overlay.
void PlayerFrameFsLogic::CreateBars() {
    IZoUiMgr* skin = GetSkinManager(registry_);
    std::shared_ptr<ZoBaseLogic> logic = std::make_shared<PlaybackFullscreenLogic>(registry_);
    if (HWND bar = CreatePlaybackFullscreenDlg(logic.get(), m_window, skin))
        frame_->AddOverlayWindow(logic, bar, OverlayBottom, kPlaybackBarId);
    // Drops this function's hold on the first logic: it lives on with its overlay, or ends here
    // when its dialog could not be created.
    logic = std::make_shared<PlayerToolbarLogic>();
    if (HWND bar = CreatePlayerToolbarDlg(logic.get(), m_window, skin))
        frame_->AddOverlayWindow(logic, bar, OverlayTopFirst, kToolbarId);
}

bool PlayerFrameFsLogic::OnWindowChanged(HWND previous) {
    if (!m_window) {
        // The bars are removed before the old handle is checked, so they go even when the frame
        // window is already destroyed.
        frame_->RemoveOverlayWindow(kToolbarId);
        frame_->RemoveOverlayWindow(kPlaybackBarId);
        if (previous && IsWindow(previous)) {
            KillTimer(previous, kHideTimer);
            ChangeStyle(previous, GWL_EXSTYLE, kFrameNoActivate, 0);
        }
        hideTimerRunning_ = false;
        return true;
    }
    CreateBars();
    auto settings = Settings(registry_);
    auto monitors = ComponentAccessor<IZoMultiMonitor>(registry_, kUseKey).Get();
    const std::wstring monitor = settings->ReadString(L"General\\FullScreenMonitor", L"");
    RECT r{};
    monitors->GetMonitorRect(monitor, r);
    SetWindowPos(m_window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // Must come before the SW_SHOW below, which is meant to activate the window so that it gets
    // the keyboard.
    ChangeStyle(m_window, GWL_EXSTYLE, 0, kFrameNoActivate);
    if (settings->ReadInt(L"General\\HideOnFullScreen", 1) != 0)
        monitors->MoveWindowToMonitor(
            monitor,
            ComponentAccessor<IZoBaseProgramStuff>(registry_, kUseKey).Get()->GetMainWindow());
    GetCursorPos(&lastCursor_);
    // The cursor starts hidden without a timer: the first WM_SETCURSOR already takes it away.
    cursorHidden_ = true;
    ShowWindow(m_window, SW_SHOW);
    return true;
}

// Also makes WM_MOUSEMOVE do nothing here. The flag outlasts a change of window, so each call
// needs its ResumeCursorHiding; cursorHidden_ keeps its value meanwhile.
void PlayerFrameFsLogic::SuspendCursorHiding() {
    trackingSuspended_ = true;
    if (m_window) KillTimer(m_window, kHideTimer);
    hideTimerRunning_ = false;
}

void PlayerFrameFsLogic::ResumeCursorHiding() {
    // Cleared before the window check, so that a mode that ended in the meantime does not leave
    // tracking suspended.
    trackingSuspended_ = false;
    GetCursorPos(&lastCursor_);
    if (!m_window) return;
    // Started at once, so a cursor that is not moved again still hides after a second.
    SetTimer(m_window, kHideTimer, 1000, nullptr);
    hideTimerRunning_ = true;
}

BOOL PlayerFrameFsLogic::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                              LRESULT& lResult, DWORD dwMsgMapID) {
    if (dwMsgMapID != 0 || !m_window) return FALSE;
    switch (uMsg) {
    case WM_MOUSEMOVE: {
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Windows also sends mouse moves when the mouse has not moved, as when windows change
        // beneath it; an unchanged position must not count as activity.
        if (trackingSuspended_ || (at.x == lastCursor_.x && at.y == lastCursor_.y)) return FALSE;
        // While the cursor is hidden, lastCursor_ stays put, so slow movement adds up: from
        // 100,100 a move to 103,97 keeps it hidden and one to 104,100 shows it.
        if (std::abs(at.x - lastCursor_.x) > kCursorSlack ||
            std::abs(at.y - lastCursor_.y) > kCursorSlack)
            cursorHidden_ = false;
        if (!cursorHidden_) {
            lastCursor_ = at;
            if (!hideTimerRunning_) {
                SetTimer(m_window, kHideTimer, 1000, nullptr);
                hideTimerRunning_ = true;
            }
        }
        return FALSE;
    }
    case WM_SETCURSOR:
        if (!cursorHidden_) return FALSE;
        // The answer TRUE matters as much as the null cursor: otherwise default handling would set
        // the window class's cursor again.
        SetCursor(nullptr);
        lResult = TRUE;
        return TRUE;
    case WM_TIMER: {
        if (wParam != kHideTimer) return FALSE;
        KillTimer(m_window, kHideTimer);
        hideTimerRunning_ = false;
        cursorHidden_ = true;
        POINT cursor{};
        GetCursorPos(&cursor);
        // A mouse at rest brings no WM_SETCURSOR, so the cursor is taken away here directly, but
        // only over the video itself and not over a bar or another window.
        if (WindowFromPoint(cursor) == m_window) SetCursor(nullptr);
        lResult = 0;
        return TRUE;
    }
    default: return FALSE;
    }
}
