/*
 * Runs the window that holds the video and moves it between embedded, floating and full-screen
 * modes. ZoPlayerFrame forwards to Impl, which owns the window; SwitchFrameMode swaps the mode's
 * logic object, and messages go first to Impl, then to the bar, then to that logic. Impl also
 * subclasses the main dialog and the host, so that the embedded frame follows their moves and
 * sizes. Create must come before a mode can be set; the window's destruction detaches owner and
 * logic and releases the subclasses.
 */
#include "ui/player/zo_player_frame.h"

#include "app/component_accessor.h"
#include "app/i_zo_base_program_stuff.h"
#include "app/i_zo_program_settings.h"
#include "app/i_zo_ui_mgr.h"
#include "platform/contained_window.h"
#include "platform/current_app_module.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_gdi.h"
#include "platform/display/win_menu.h"
#include "platform/display/win_window_display.h"
#include "platform/msg_map.h"
#include "platform/win_cursor.h"
#include "platform/win_user.h"
#include "platform/win_window.h"
#include "platform/window_geometry.h"
#include "ui/player/player_frame_bar.h"
#include "ui/player/player_frame_logics.h"
#include "ui/player/player_key_relay.h"
#include "ui/shared/command_ids.h"

#include <algorithm>
#include <vector>

namespace {

constexpr char kUseKey[] = "ZoPlayerFrame";
constexpr wchar_t kClassName[] = L"Reelsmith Player Frame";
constexpr wchar_t kLastModeSetting[] = L"PlayerFrame\\LastNonFullScreen";
constexpr ZoPlayerFrameMode kEmbedded = 0;
constexpr ZoPlayerFrameMode kFullScreen = 1;
constexpr ZoPlayerFrameMode kLastFloating = 4;
constexpr UINT kMenuButton = 1184;  // a bar's button that opens the frame menu
constexpr int kFrameMenu = 108;
constexpr UINT kContextCommand = 0x8171;
// Class styles: repaint on any resize; double clicks.
constexpr UINT kRedraw = 0x0001 | 0x0002;
constexpr UINT kDoubleClicks = 0x0008;

// The frame class's background: the video's black where nothing is drawn.
HBRUSH BlackBrush() {
    static const HBRUSH brush = CreateSolidBrush(0);
    return brush;
}

// Both corners are converted in one call; a null window stands for the screen.
void MapRect(HWND from, HWND to, RECT& r) {
    MapWindowPoints(from, to, reinterpret_cast<POINT*>(&r), 2);
}

}  // namespace

ZoPlayerFrameMode ReadLastNonFullScreenMode(IZoQueryInterface* registry) {
    const int mode = ComponentAccessor<IZoProgramSettings>(registry, kUseKey)
                         .Get()
                         ->ReadInt(kLastModeSetting, 0);
    // A stored 1, or a value outside 2..4, falls back to embedded, so restoring cannot lead to
    // full screen.
    return mode >= 2 && mode <= kLastFloating ? mode : kEmbedded;
}

// Window, mode and message handling behind ZoPlayerFrame. As a message map it serves three windows
// by id: 0 is the frame itself, 1 the main dialog, 2 the host. window_ follows the real window's
// life: WindowProc sets it at WM_NCCREATE and clears it at WM_NCDESTROY, so null means there is no
// window to act on.
class ZoPlayerFrame::Impl final : public CMessageMap {
public:
    Impl(IZoQueryInterface* registry, ZoPlayerFrame& frame)
        : mode_(ReadLastNonFullScreenMode(registry)), registry_(registry), frame_(frame) {}
    ~Impl() {
        if (window_ && IsWindow(window_)) DestroyWindow(window_);
    }

    void Create(HWND host, const RECT* rect, int flags);
    void SwitchFrameMode(ZoPlayerFrameMode mode, bool userRequest);
    void Restore() {
        if (window_) SwitchFrameMode(ReadLastNonFullScreenMode(registry_), false);
    }
    void AddOverlay(const std::shared_ptr<void>& owner, HWND window, int kind, int id) {
        bar_.Add(owner, window, kind, id);
    }
    void RemoveOverlay(int id) { bar_.Remove(id); }
    // The old owner is told before the new one is stored. Null is ignored here; an owner leaves
    // through ReleaseOwner.
    void SetOwner(IZoPlayerFrameOwner* owner) {
        if (!owner || owner == owner_) return;
        if (owner_) owner_->DetachFrame();
        owner_ = owner;
    }
    void ReleaseOwner(IZoPlayerFrameOwner* owner) {
        if (!owner || owner != owner_) return;
        // Cleared before the call, so a release made from within DetachFrame finds no match and
        // ends there.
        owner_ = nullptr;
        owner->DetachFrame();
        if (window_) InvalidateRect(window_, nullptr, TRUE);
    }

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;

    HWND window_ = nullptr;
    ZoPlayerFrameMode mode_;
    SIZE videoSize_{640, 360};

private:
    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void UpdateEmbeddedPosition();
    void DetachLogic();
    void OnClose(bool fromClose);
    bool OnKey(UINT msg, WPARAM key);
    void OnMenuButton(HWND button);
    void OnRightClick();
    void OnDestroy();

    IZoQueryInterface* registry_;
    ZoPlayerFrame& frame_;
    CContainedWindow mainDialog_{this, 1};
    CContainedWindow host_{this, 2};
    RECT frameRect_{};         // main-dialog client coordinates
    // The baseline against which UpdateEmbeddedPosition measures the host's growth and shift.
    RECT hostRectAtCreate_{};  // main-dialog client coordinates
    int followFlags_ = 0;      // bit 0: the host's width, bit 1: its height
    std::shared_ptr<ZoBaseLogic> logic_;
    // Not owned; cleared when the owner releases the frame or the window is destroyed.
    IZoPlayerFrameOwner* owner_ = nullptr;
    PlayerFrameBar bar_{window_};
};

// Makes the window once; with a window already there, or a null host or rect, it does nothing.
// rect is in the host's client coordinates and is kept in the main dialog's, so later moves of
// either window can be worked out from it.
void ZoPlayerFrame::Impl::Create(HWND host, const RECT* rect, int flags) {
    if (window_ || !host || !rect) return;
    static const bool registered = [] {
        WNDCLASSEXW wc;
        wc.style = kRedraw | kDoubleClicks;
        wc.lpfnWndProc = WindowProc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = BlackBrush();
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    if (!registered) return;
    HWND main = ComponentAccessor<IZoBaseProgramStuff>(registry_, kUseKey).Get()->GetMainDialog();
    if (main) mainDialog_.SubclassWindow(main);
    host_.SubclassWindow(host);
    followFlags_ = flags & 0xF;
    GetClientRect(host, &hostRectAtCreate_);
    MapRect(host, main, hostRectAtCreate_);
    frameRect_ = *rect;
    MapRect(host, main, frameRect_);
    // The window starts hidden, without WS_VISIBLE; passing this lets WindowProc find the object
    // at WM_NCCREATE.
    window_ = CreateWindowExW(kFrameNoActivate, kClassName, L"", WS_POPUP, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, host, nullptr, nullptr,
                              this);
    // mode_ already holds this value, but with no logic_ yet the switch still runs and sets up the
    // first mode.
    if (window_) SwitchFrameMode(ReadLastNonFullScreenMode(registry_), false);
}

LRESULT ZoPlayerFrame::Impl::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<Impl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = hwnd;
    }
    // Null for messages that arrive before WM_NCCREATE or after WM_NCDESTROY; these get the
    // default handling.
    auto* self = reinterpret_cast<Impl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    LRESULT result = 0;
    if (self && self->ProcessWindowMessage(hwnd, msg, wParam, lParam, result, 0)) return result;
    if (msg == WM_PAINT) {
        // Nothing draws into the frame: it shows its black background.
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(hwnd, &paint);
        RECT client{};
        GetClientRect(hwnd, &client);
        FillRect(dc, &client, BlackBrush());
        EndPaint(hwnd, &paint);
        return 0;
    }
    if (msg == WM_NCDESTROY && self) {
        // Impl may outlive the window: later messages must not find it, and its destructor must
        // not destroy the handle a second time.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->window_ = nullptr;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void ZoPlayerFrame::Impl::DetachLogic() {
    if (!logic_) return;
    HWND previous = logic_->m_window;
    // m_window is cleared first, so that OnWindowChanged sees null as the new window and gets the
    // old one as its argument; the logic is released once it has let go.
    logic_->m_window = nullptr;
    logic_->OnWindowChanged(previous);
    logic_.reset();
}

// Changes the mode in a fixed order: the old logic lets go, the bar is reset, the new logic is
// made and mode_ set, then the window is placed and given to the logic. userRequest is handed to
// the floating logic. Listeners are told last, when GetMode already gives the new mode.
void ZoPlayerFrame::Impl::SwitchFrameMode(ZoPlayerFrameMode mode, bool userRequest) {
    if (mode == mode_ && logic_) return;
    const ZoPlayerFrameMode previous = mode_;
    // The first mode of a frame is no switch: a main dialog shown maximised stays so.
    const bool switching = logic_ != nullptr;
    DetachLogic();
    bar_.Reset(mode == kFullScreen);
    // Full screen is left out, so Restore finds the mode that was in use before it.
    if (mode != kFullScreen)
        ComponentAccessor<IZoProgramSettings>(registry_, kUseKey)
            .Get()
            ->WriteInt(kLastModeSetting, mode);

    HWND main = ComponentAccessor<IZoBaseProgramStuff>(registry_, kUseKey).Get()->GetMainDialog();
    if (mode == kEmbedded) {
        logic_ = std::make_shared<PlayerFrameChildLogic>();
    } else if (mode == kFullScreen) {
        logic_ = std::make_shared<PlayerFrameFsLogic>(registry_, &frame_);
    } else if (mode <= kLastFloating) {
        RECT start = frameRect_;
        // The floating logic gets the rectangle given to Create, in screen coordinates, to start
        // from.
        MapRect(main, nullptr, start);
        logic_ = std::make_shared<PlayerFrameFloatingLogic>(registry_, &frame_, mode, previous,
                                                            userRequest, start);
    }
    mode_ = mode;
    if (switching && main && IsZoomed(main)) ShowWindow(main, SW_RESTORE);
    UpdateEmbeddedPosition();
    if (logic_) {
        HWND before = logic_->m_window;
        logic_->m_window = window_;
        // A logic that refuses keeps no window, and ProcessWindowMessage then passes it no
        // messages.
        if (!logic_->OnWindowChanged(before)) logic_->m_window = nullptr;
    }
    InvalidateRect(window_, nullptr, TRUE);
    UpdateWindow(window_);
    frame_.modeChanged_(mode);
}

// Works out the frame's rectangle from the baseline instead of adding to the last one, so errors
// cannot pile up. With flags 3, a host grown from 400x300 to 500x350 adds 100 to right and 50 to
// bottom. Without follow flags the rectangle just moves with the main dialog.
void ZoPlayerFrame::Impl::UpdateEmbeddedPosition() {
    if (mode_ != kEmbedded || !window_) return;
    HWND main = mainDialog_.m_hWnd;
    RECT r = frameRect_;
    if (followFlags_ && host_.m_hWnd) {
        RECT host{};
        GetClientRect(host_.m_hWnd, &host);
        if (followFlags_ & 1)
            r.right += (host.right - host.left) -
                       (hostRectAtCreate_.right - hostRectAtCreate_.left);
        if (followFlags_ & 2)
            r.bottom += (host.bottom - host.top) -
                        (hostRectAtCreate_.bottom - hostRectAtCreate_.top);
        // A host inside the main dialog may also have shifted; when the host is the main dialog,
        // its client origin is the reference itself, so there is no shift.
        if (host_.m_hWnd != main) {
            MapRect(host_.m_hWnd, main, host);
            const LONG dx = host.left - hostRectAtCreate_.left,
                       dy = host.top - hostRectAtCreate_.top;
            r = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
        }
    }
    MapRect(main, nullptr, r);
    RECT now{};
    GetClientRect(window_, &now);
    MapRect(window_, nullptr, now);
    if (r.left == now.left && r.top == now.top && r.right == now.right && r.bottom == now.bottom)
        return;
    SetWindowPos(window_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Closing steps back one stage: full screen returns to the last other mode, a floating frame to
// embedded. An embedded frame asks the application to exit, but just for a real WM_CLOSE; IDCANCEL
// passes fromClose as false and leaves it open.
void ZoPlayerFrame::Impl::OnClose(bool fromClose) {
    if (mode_ == kFullScreen) Restore();
    else if (mode_ != kEmbedded) SwitchFrameMode(kEmbedded, true);
    else if (fromClose && mainDialog_.m_hWnd)
        PostMessageW(mainDialog_.m_hWnd, WM_COMMAND, ID_APP_EXIT, 0);
}

bool ZoPlayerFrame::Impl::OnKey(UINT msg, WPARAM key) {
    // The player's keys come first, so Escape acts here if it was not taken there.
    if (ForwardPlayerKey(msg, key)) return true;
    if (msg != WM_KEYDOWN || key != VK_ESCAPE) return false;
    if (mode_ == kFullScreen) Restore();
    else if (mode_ != kEmbedded) SwitchFrameMode(kEmbedded, true);
    // Escape counts as handled even when embedded, where it changes nothing.
    return true;
}

// The frame menu comes from the resource module (a skin's or a language's); without one a bar's
// menu button shows nothing.
void ZoPlayerFrame::Impl::OnMenuButton(HWND button) {
    SendMessageW(button, BM_SETCHECK, BST_CHECKED, 0);
    if (HMENU menu = LoadMenuW(GetResourceInstance(), MAKEINTRESOURCEW(kFrameMenu))) {
        POINT at{};
        GetCursorPos(&at);
        // TPM_RETURNCMD asks for the choice as the return value, so that it can be posted to the
        // main window; 0 is no choice.
        const int command = ComponentAccessor<IZoUiMgr>(registry_, kUseKey)
                                .Get()
                                ->TrackPopupMenu(GetSubMenu(menu, 0), TPM_RETURNCMD, at.x, at.y,
                                                 GetParent(button), 0, 0, 0);
        if (command > 0) {
            SetActiveWindow(window_);
            if (HWND main = ComponentAccessor<IZoBaseProgramStuff>(registry_, kUseKey)
                                .Get()
                                ->GetMainWindow())
                PostMessageW(main, WM_COMMAND, static_cast<WPARAM>(command), 0);
        }
        DestroyMenu(menu);
    }
    // The button may have been destroyed while the menu was open.
    if (IsWindow(button)) SendMessageW(button, BM_SETCHECK, BST_UNCHECKED, 0);
}

// The main window's context command runs while the full-screen cursor stays visible.
void ZoPlayerFrame::Impl::OnRightClick() {
    // The cast holds because SwitchFrameMode pairs full screen with PlayerFrameFsLogic.
    auto* fullScreen = mode_ == kFullScreen && logic_
                           ? static_cast<PlayerFrameFsLogic*>(logic_.get())
                           : nullptr;
    if (fullScreen) fullScreen->SuspendCursorHiding();
    if (HWND main =
            ComponentAccessor<IZoBaseProgramStuff>(registry_, kUseKey).Get()->GetMainWindow())
        SendMessageW(main, WM_COMMAND, kContextCommand, 0);
    // The command runs inside SendMessageW and may switch the mode, which lets go of the old
    // logic; the pointer is compared before it is used.
    if (fullScreen && logic_.get() == fullScreen) fullScreen->ResumeCursorHiding();
}

void ZoPlayerFrame::Impl::OnDestroy() {
    if (owner_) {
        // owner_ is emptied before the call, so a ReleaseOwner from within DetachFrame does
        // nothing. The logic then lets go while the window handle is still valid.
        IZoPlayerFrameOwner* owner = owner_;
        owner_ = nullptr;
        owner->DetachFrame();
    }
    DetachLogic();
    host_.UnsubclassWindow();
    mainDialog_.UnsubclassWindow();
}

BOOL ZoPlayerFrame::Impl::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                               LRESULT& lResult, DWORD dwMsgMapID) {
    // The main dialog moved, or the host changed its size: the embedded frame follows. Both
    // messages still reach their windows.
    if (dwMsgMapID == 1) {
        if (uMsg == WM_MOVE) UpdateEmbeddedPosition();
        return FALSE;
    }
    if (dwMsgMapID == 2) {
        if (uMsg == WM_SIZE && wParam != SIZE_MINIMIZED) UpdateEmbeddedPosition();
        return FALSE;
    }
    if (dwMsgMapID != 0) return FALSE;
    switch (uMsg) {
    case WM_CLOSE:
        OnClose(true);
        lResult = 0;
        return TRUE;
    // Returned as unhandled so that the default handling goes on; the logic is already detached by
    // then.
    case WM_DESTROY: OnDestroy(); return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == kMenuButton && lParam) {
            OnMenuButton(reinterpret_cast<HWND>(lParam));
            return TRUE;
        }
        if (LOWORD(wParam) != IDCANCEL) break;
        OnClose(false);
        return TRUE;
    case WM_RBUTTONDOWN: OnRightClick(); return TRUE;
    case WM_MOUSEWHEEL:
        // The high word is signed: 0xFF88 becomes -120, one notch towards the user.
        ForwardPlayerWheel(static_cast<short>(HIWORD(static_cast<std::uintptr_t>(wParam))));
        lResult = 1;
        return TRUE;
    case WM_LBUTTONDBLCLK:
        if (mode_ != kFullScreen) SwitchFrameMode(kFullScreen, true);
        else Restore();
        return TRUE;
    default:
        if (uMsg >= WM_KEYDOWN && uMsg <= 0x0109 && OnKey(uMsg, wParam)) return TRUE;
        break;
    }
    if (bar_.ProcessWindowMessage(window_, uMsg, wParam, lParam, lResult, 0)) return TRUE;
    if (logic_ && logic_->m_window)
        return logic_->ProcessWindowMessage(window_, uMsg, wParam, lParam, lResult, 0);
    return FALSE;
}

ZoPlayerFrame::ZoPlayerFrame(IZoQueryInterface* registry)
    : impl_(std::make_unique<Impl>(registry, *this)) {}

// The window goes while the frame is whole: its mode logic takes the bars away through the frame.
ZoPlayerFrame::~ZoPlayerFrame() {
    // WM_NCDESTROY clears window_, so the Impl destructor finds nothing left to destroy.
    if (HWND window = impl_->window_) DestroyWindow(window);
    impl_.reset();
}

void ZoPlayerFrame::AddOverlayWindow(const std::shared_ptr<void>& owner, HWND window, int kind,
                                     int id) {
    impl_->AddOverlay(owner, window, kind, id);
}
void ZoPlayerFrame::RemoveOverlayWindow(int id) { impl_->RemoveOverlay(id); }
void ZoPlayerFrame::Create(HWND host, const RECT* rect, int flags) {
    impl_->Create(host, rect, flags);
}
HWND ZoPlayerFrame::GetWindow() { return impl_->window_; }
void ZoPlayerFrame::SetMode(ZoPlayerFrameMode mode) {
    if (impl_->window_) impl_->SwitchFrameMode(mode, true);
}
void ZoPlayerFrame::RestoreMode() { impl_->Restore(); }
ZoPlayerFrameMode ZoPlayerFrame::GetMode() { return impl_->mode_; }
boost::signals2::connection ZoPlayerFrame::ConnectModeChanged(
    const ModeSignal::slot_type& slot, boost::signals2::connect_position position) {
    return modeChanged_.connect(slot, position);
}
void ZoPlayerFrame::SetOwner(IZoPlayerFrameOwner* owner) { impl_->SetOwner(owner); }
void ZoPlayerFrame::ReleaseOwner(IZoPlayerFrameOwner* owner) { impl_->ReleaseOwner(owner); }
void ZoPlayerFrame::SetVideoSize(int cx, int cy) {
    // The same size again raises no signal.
    if (impl_->videoSize_.cx == cx && impl_->videoSize_.cy == cy) return;
    impl_->videoSize_ = SIZE{cx, cy};
    videoSizeChanged_(impl_->videoSize_);
}
SIZE ZoPlayerFrame::GetVideoSize() { return impl_->videoSize_; }
boost::signals2::connection ZoPlayerFrame::ConnectVideoSizeChanged(
    const VideoSizeSignal::slot_type& slot, boost::signals2::connect_position position) {
    return videoSizeChanged_.connect(slot, position);
}
