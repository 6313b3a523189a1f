/*
 * Moves the state image between two remembered rows as events come in: a row that loses the mark
 * gets image -1, then the row that gains it gets the player state.
 */
#include "playlist/playing_item_mark.h"

void PlayingItemMark::Refresh(int playerState) {
    target_.SetItemImage(playerState == kStopped ? playingId_ : playbackId_, playerState);
}

void PlayingItemMark::OnPlayerStateChanged(int playerState) {
    if (playerState == kStopped) {
        if (playingId_ != playbackId_) target_.SetItemImage(playbackId_, -1);
        target_.SetItemImage(playingId_, kStopped);
    } else {
        if (playingId_ != playbackId_) target_.SetItemImage(playingId_, -1);
        target_.SetItemImage(playbackId_, playerState);
    }
}

// While the player is stopped this just records the id; the row gets its image at the next
// OnPlayerStateChanged or Refresh.
void PlayingItemMark::OnPlayerItemStarted(unsigned long itemId, int playerState) {
    if (playerState != kStopped) {
        target_.SetItemImage(playbackId_, -1);
        target_.SetItemImage(itemId, playerState);
    }
    playbackId_ = itemId;
}

void PlayingItemMark::OnPlayingItemChanged(unsigned long itemId, int playerState) {
    if (itemId == playingId_) return;
    if (playerState == kStopped) {
        target_.SetItemImage(playingId_, -1);
        target_.SetItemImage(itemId, kStopped);
    }
    // With the player running the mark stays on playbackId_, and this id is used once it stops.
    playingId_ = itemId;
}

void PlayingItemMark::Clear() {
    target_.SetItemImage(playingId_, -1);
    target_.SetItemImage(playbackId_, -1);
}
