#pragma once
// The logics of the frame's modes, each attached to the frame window while its mode is active:
// attaching turns the window into what the mode needs, detaching undoes it and stores what the mode
// remembers. The frame offers them the messages it leaves. Main thread.

#include "app/i_zo_player_frame.h"
#include "app_ui/zo_base_logic.h"

#include <boost/signals2.hpp>

class IZoQueryInterface;

// The extended-style bit of a window that is never to take the focus: the embedded frame has it.
inline constexpr DWORD kFrameNoActivate = 0x08000000;

// Moves a rectangle (screen pixels) into the work area of the monitor nearest to it, cutting it
// to that size first when it is larger; unchanged when no monitor is known.
void FitRectToWorkArea(RECT& rect);

// Embedded over the host area: a pop-up that never takes the focus, shown a second after the mode
// begins (the host has its size by then). Dragging the video drags the main dialog.
class PlayerFrameChildLogic final : public ZoBaseLogic {
public:
    static constexpr UINT_PTR kShowTimer = 201;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;
    bool OnWindowChanged(HWND previous) override;
};

// Floating: a captioned, sizable window whose client area is half, once or twice the video's
// native size (never below 480 x 270), centred where the mode was asked for, inside the work
// area; its place is stored in "PlayerFrame\FloatingX/Y/CX/CY" when the mode ends.
class PlayerFrameFloatingLogic final : public ZoBaseLogic {
public:
    static constexpr SIZE kMinClient{480, 270};

    // startRect: the embedded frame's rectangle in screen pixels.
    PlayerFrameFloatingLogic(IZoQueryInterface* registry, IZoPlayerFrame* frame,
                             ZoPlayerFrameMode mode, ZoPlayerFrameMode previousMode,
                             bool userRequest, const RECT& startRect);

    // The client size for a video size in this mode.
    SIZE ClientSizeFor(SIZE video) const;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;
    bool OnWindowChanged(HWND previous) override;

private:
    void Attach();
    void Detach(HWND window);
    void OnVideoSizeChanged(SIZE video);
    RECT WindowRectFor(const RECT& client) const;

    IZoQueryInterface* registry_;
    IZoPlayerFrame* frame_;
    ZoPlayerFrameMode mode_;
    ZoPlayerFrameMode previousMode_;
    bool userRequest_;
    RECT startRect_;
    boost::signals2::scoped_connection videoSize_;
};

// Full screen on the monitor "General\FullScreenMonitor" names (the primary one when it names
// none), with the playback bar along the bottom and the toolbar along the top when a skin or the
// resource module has their dialogs; the cursor hides after a second at rest and shows again when
// the mouse moves more than three pixels.
class PlayerFrameFsLogic final : public ZoBaseLogic {
public:
    static constexpr UINT_PTR kHideTimer = 42;
    static constexpr int kPlaybackBarId = 151;
    static constexpr int kToolbarId = 158;

    PlayerFrameFsLogic(IZoQueryInterface* registry, IZoPlayerFrame* frame)
        : registry_(registry), frame_(frame) {}

    // Around the frame's context command: the cursor stays while its menu is open.
    void SuspendCursorHiding();
    void ResumeCursorHiding();

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;
    bool OnWindowChanged(HWND previous) override;

private:
    void CreateBars();

    IZoQueryInterface* registry_;
    IZoPlayerFrame* frame_;
    POINT lastCursor_{};
    bool trackingSuspended_ = false;
    bool hideTimerRunning_ = false;
    bool cursorHidden_ = true;
};
