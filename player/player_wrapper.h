#pragma once
// The player interface through which the playback component drives one opened item, and the
// callback through which a player reports back.

#include "app/i_zo_playback.h"
#include "platform/msg_map.h"

#include <memory>

struct PlaylistItem;

// What a player's end report asks the playback component to play next.
enum PlaybackEndAction : int {
    kPlaybackEndNext = 0,
    kPlaybackEndSame = 1,
    kPlaybackEndPrevious = 2,
};

// The key under which player factories are registered.
enum PlayerMediaKind : int {
    kPlayerMediaNoVideo = 0,  // a file without a video stream, or one that cannot be probed
    kPlayerMediaVideo = 1,
    kPlayerMediaVideo3d = 2,
    kPlayerMediaDvd = 3,
    kPlayerMediaOther = 4,
};

// Implemented by the playback component. Only OnStateChanged acts at once; the others post their
// reaction, so it never runs inside the player's own call.
class PlayerWrapperCb {
public:
    virtual void OnPlaybackEnded(int action) = 0;
    virtual void OnPlaybackError() = 0;
    virtual void OnItemHandover(const std::shared_ptr<PlaylistItem>& item, ULONG id) = 0;
    virtual void OnStateChanged() = 0;

protected:
    ~PlayerWrapperCb() = default;
};

// One opened item. Main thread only.
class PlayerWrapper : public CMessageMap {
public:
    explicit PlayerWrapper(PlayerWrapperCb* callback) : callback_(callback) {}
    PlayerWrapper(const PlayerWrapper&) = delete;
    PlayerWrapper& operator=(const PlayerWrapper&) = delete;
    virtual ~PlayerWrapper() = default;

    // Each returns the state after the call.
    virtual ZoPlayerState Play() = 0;
    virtual ZoPlayerState Pause() = 0;
    virtual ZoPlayerState SetPosition(float fraction) = 0;
    // Seconds; *duration is -1 and the result 0 when the player cannot tell.
    virtual float GetPosition(float* duration) = 0;
    virtual bool CanSeek() = 0;
    virtual ZoPlayerState GetState() = 0;
    virtual int QueryFlag() = 0;
    // step: 0 next, 1 current, 2 previous. True when the player moved inside its own medium.
    virtual bool Navigate(int) { return false; }

protected:
    PlayerWrapperCb* callback_;
};
