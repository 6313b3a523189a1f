/*
 * Feeds the items to the playlist manager through an index that survives between calls, so each
 * Continue resumes where the last one left off. Stop may be called from inside the manager's calls
 * or stepOver, so the ended flag is tested again before the next item and before playback.
 */
#include "playlist/active_playlist_add.h"

#include "app/component_accessor.h"
#include "app/i_zo_playback.h"
#include "playlist/i_zo_playlist_mgr.h"

ActivePlaylistAdd::ActivePlaylistAdd(IZoQueryInterface* registry, const char* useKey,
                                     std::vector<PlaylistItemPtr> items, bool replaceAndPlay,
                                     BulkNotice bulk)
    : registry_(registry), useKey_(useKey), items_(std::move(items)),
      replaceAndPlay_(replaceAndPlay), bulk_(std::move(bulk)) {
    if (items_.empty()) ended_ = true;
}

ActivePlaylistAdd::~ActivePlaylistAdd() { Stop(); }

bool ActivePlaylistAdd::Continue(const StepOver& stepOver) {
    if (ended_) return true;
    if (!started_) Start();
    auto manager = ComponentAccessor<IZoPlaylistMgr>(registry_, useKey_).Get();
    while (!ended_ && next_ < items_.size()) {
        const PlaylistItemPtr item = items_[next_++];
        // The manager's answer, not its signal: an item it refuses is not taken for the first.
        const PlaylistItemId id = manager->AddItem(item, 0);
        if (firstId_ == 0) firstId_ = id;
        // Not asked after the last item, so the call that adds it also finishes the add: three
        // items with a stepOver that answers true each time take three calls.
        if (stepOver && next_ < items_.size() && stepOver()) return ended_;
    }
    if (ended_) return true;
    if (replaceAndPlay_ && firstId_ != 0) {
        manager->SetPlayingItem(manager->GetActivePlaylistId(), firstId_);
        auto playback = ComponentAccessor<IZoPlayback>(registry_, useKey_).Get();
        playback->Stop();
        playback->Play();
    }
    End();
    return true;
}

void ActivePlaylistAdd::Stop() {
    if (!ended_) End();
}

void ActivePlaylistAdd::Start() {
    started_ = true;
    if (items_.size() >= 2 && bulk_) {
        bulkTold_ = true;
        bulk_(true);
    }
    if (replaceAndPlay_)
        ComponentAccessor<IZoPlaylistMgr>(registry_, useKey_).Get()->ClearActivePlaylist();
}

void ActivePlaylistAdd::End() {
    // Set before the notice, so that a Stop made from inside it finds the add ended and does not
    // send false twice.
    ended_ = true;
    if (bulkTold_) bulk_(false);
}
