#pragma once
// The video window's overlay windows (the full-screen control bars) and their auto-hiding: each
// overlay docks to an edge of the frame's client area; a mouse move over the frame fades them in,
// two seconds without activity off them fades them out, and windows the frame owns (menus, tips)
// stay above them. The frame hands its messages here after its own handlers and before its mode
// logic. Opacity is the overlays' layered alpha. Main thread.

#include "platform/msg_map.h"
#include "platform/win_types.h"

#include <memory>
#include <vector>

struct PlayerFrameOverlay {
    int id;
    int kind;                     // the edge it docks to (ZoPlayerFrameOverlayKind); else the rest
    std::shared_ptr<void> owner;  // keeps the window's logic alive while it is an overlay
    HWND window;
};

class PlayerFrameBar final : public CMessageMap {
public:
    static constexpr UINT_PTR kFadeStartTimer = 13;
    static constexpr UINT_PTR kFadeStepTimer = 14;
    static constexpr UINT_PTR kPollTimer = 45;
    static constexpr UINT_PTR kHideTimer = 51;

    // frame: the frame's window handle, read at each use.
    explicit PlayerFrameBar(const HWND& frame) : frame_(frame) {}

    // Adds an overlay (kind 4 in front), lays them out and, while the bars show, shows it opaque.
    void Add(const std::shared_ptr<void>& owner, HWND window, int kind, int id);
    // Destroys the first overlay with the id and lets its owner go; an unknown id: nothing.
    void Remove(int id);
    // A mode switch: hides every overlay at once and stops the timers.
    void Reset(bool fullScreen);
    bool IsPointOverBars(POINT client) const;
    int Alpha() const { return alpha_; }
    bool Shown() const { return shown_; }

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;

private:
    void LayoutOverlays();
    void OnMouseMove(POINT client);
    POINT CursorInFrame() const;
    void OnMouseMoveAtCursor();
    void ShowBars();
    void HideBars();
    void SetAlpha(int alpha);
    void ShowAll(int show);
    void FixOverlayZOrder();
    bool IsOverlay(HWND window) const;

    const HWND& frame_;
    std::vector<PlayerFrameOverlay> overlays_;
    int alpha_ = 0;
    bool fadingIn_ = false;
    bool shown_ = false;
    POINT lastMouse_{};
    bool pollTimerRunning_ = false;
    bool zOrderFixPending_ = false;
    bool fullScreen_ = false;
};
