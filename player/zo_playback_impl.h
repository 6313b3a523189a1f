#pragma once

#include "app/i_zo_query_interface.h"
#include "platform/contained_window.h"
#include "platform/msg_map.h"
#include "player/player_wrapper.h"

#include <boost/signals2.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class ZoPlayback;

// The working part of the playback component: the player, its hidden window with the polls, and
// the players' reports. Map 0 offers a host window's messages to the current player; map 1 is the
// hidden window's.
class ZoPlaybackImpl final : public CMessageMap,
                             public PlayerWrapperCb,
                             public std::enable_shared_from_this<ZoPlaybackImpl> {
public:
    // Timers of the hidden window.
    static constexpr UINT_PTR kSlowPollTimer = 40;
    static constexpr UINT_PTR kFastPollTimer = 41;
    static constexpr UINT_PTR kErrorTimer = 50;
    // Commands the impl posts to its hidden window.
    static constexpr WORD kReportErrorCommand = 11251;
    static constexpr WORD kItemEndedCommand = 11252;
    static constexpr WORD kItemHandoverCommand = 11253;

    ZoPlaybackImpl(ZoPlayback* owner, IZoQueryInterface* registry);
    ~ZoPlaybackImpl();
    ZoPlaybackImpl(const ZoPlaybackImpl&) = delete;
    ZoPlaybackImpl& operator=(const ZoPlaybackImpl&) = delete;

    void Init();

    BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;

    // PlayerWrapperCb
    void OnPlaybackEnded(int action) override;
    void OnPlaybackError() override;
    void OnItemHandover(const std::shared_ptr<PlaylistItem>& item, ULONG id) override;
    void OnStateChanged() override;

    void PlayNext();
    void PlayPrevious();
    std::shared_ptr<PlaylistItem> GetCurrentItem(ULONG* id) const;
    void SetPosition(float fraction);
    void Step(float seconds);
    float GetPosition() const { return position_; }
    float GetDuration() const { return duration_; }
    void Play();
    void TogglePlayPause();
    void TogglePause();
    // A stop the user asked for: a failing list may be tried again afterwards.
    void StopByUser();
    void Restart();
    ZoPlayerState GetState() const;
    void RegisterPlayerFactory(const ZoPlayerFactory& factory, int kind);
    int QueryPlayerFlag() const;
    HWND GetHiddenWindow() const { return hiddenWindow_; }

private:
    void OnPlayingItemChanged(const std::shared_ptr<PlaylistItem>& item, ULONG id);
    std::shared_ptr<PlayerWrapper> CreatePlayer();
    // Lets the player move inside its own medium (step as Navigate takes it); a paused player
    // plays on. False when there is no player or it cannot move so.
    bool NavigateInPlayer(int step);
    void Stop();
    void StartPolls();
    void KillPolls();
    void OnPollTimer(UINT_PTR timer);
    void ReportError();
    void OnErrorShown();
    void OnItemEnded(int action);
    void OnItemHandoverPosted();
    void PostCommand(WORD command, WORD high);
    std::wstring MakeErrorMessage() const;

    ZoPlayback* owner_;
    IZoQueryInterface* registry_;
    std::shared_ptr<PlayerWrapper> player_;
    CContainedWindow window_;
    HWND hiddenWindow_ = nullptr;
    float duration_ = -1.0f;
    float position_ = 0.0f;
    std::shared_ptr<PlaylistItem> currentItem_;
    ULONG currentId_ = 0;
    std::shared_ptr<PlaylistItem> pendingItem_;
    ULONG pendingId_ = 0;
    std::shared_ptr<PlaylistItem> handedOverItem_;
    ULONG handedOverId_ = 0;
    std::vector<std::pair<ZoPlayerFactory, int>> factories_;
    bool error_ = false;
    // The positions each poll last reported; reset whenever playback stops or a new item starts,
    // so that the first reading of the next item is reported even when it repeats an old value.
    float lastSlowPosition_ = 0.0f;
    float lastFastPosition_ = 0.0f;
    // Items that failed one after the other; a repeating list whose every item fails rests once
    // each has been tried.
    int failuresInRow_ = 0;
    boost::signals2::scoped_connection playingItemChanged_;
};
