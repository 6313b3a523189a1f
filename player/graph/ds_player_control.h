#pragma once
// The outermost stage: has the graph post its events to the player frame window, hands them to
// the registered callbacks, closes the graph when playback has ended, and runs, pauses and seeks.

#include <vector>

#include "platform/contained_window.h"
#include "player/graph/ds_graph_notify_callback.h"
#include "player/graph/ds_player_base.h"

// Posted by the graph to the frame window when events are queued.
constexpr UINT kGraphNotifyMessage = 0x8140;  // WM_APP + 0x140

class DsPlayerControl final : public DsPlayerBase, public CMessageMap {
public:
    DsPlayerControl(DsPlayerBase* inner, HWND frame);
    ~DsPlayerControl() override;

    void Close() override;
    // Every failure of the preparation reads E_NOINTERFACE.
    HRESULT PrepareGraph(std::wstring& path) override;

    bool CanSeek();
    // Seconds, or the default when the graph cannot tell.
    float GetDuration(float defaultValue);
    float GetPosition(float defaultValue);
    void SetPositionTime(REFERENCE_TIME time);
    void SetPositionFraction(float fraction);

    void Run();
    void Pause();
    bool IsRunning();
    bool IsPaused();
    bool GetNativeVideoSize(SIZE& size);
    void AddGraphCallback(DsGraphNotifyCallback* callback);
    void RemoveGraphCallback(DsGraphNotifyCallback* callback);
    LRESULT PumpGraphEvents();

    BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;

private:
    // The graph's state, -1 when it cannot be read. An answer still in transition counts as its
    // target state, so that the call never waits on the filters.
    long GraphState();

    HWND frame_;
    CContainedWindow subclass_;
    ComPtr<IMediaEventEx> events_;
    std::vector<DsGraphNotifyCallback*> callbacks_;
};
