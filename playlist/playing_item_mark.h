#pragma once

#include "playlist/list_image_target.h"

// Which row of a track list shows the player's state image: a stopped player marks the item that
// would play next (the playlist manager's playing item), a running or paused player the item it
// plays. Images are the player states: 0 playing, 1 paused, 2 stopped. Main thread only.
class PlayingItemMark {
public:
    static constexpr int kStopped = 2;

    PlayingItemMark(ListImageTarget& target, unsigned long playingItemId,
                    unsigned long playbackItemId)
        : target_(target), playingId_(playingItemId), playbackId_(playbackItemId) {}

    // At construction and whenever another playlist is shown.
    void Refresh(int playerState);
    void OnPlayerStateChanged(int playerState);
    void OnPlayerItemStarted(unsigned long itemId, int playerState);
    void OnPlayingItemChanged(unsigned long itemId, int playerState);
    // Clears both marked rows; the owner calls it before it lets the list go.
    void Clear();

private:
    ListImageTarget& target_;
    unsigned long playingId_;
    unsigned long playbackId_;
};
