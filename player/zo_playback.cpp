/*
 * Plays one playlist item at a time through a player made by a registered factory. The playlist's
 * signal sets the pending item; Play turns it into the current item, and two timers read the
 * player's position and pass it to the listeners. Reports from a player are posted to a hidden
 * window, so that stopping or replacing it happens outside its own call. An error is shown for a
 * while, then playback moves on to the next item. ZoPlayback holds the signals and forwards calls
 * to ZoPlaybackImpl, which does the work.
 */
#include "player/zo_playback.h"

#include "app/component_accessor.h"
#include "app/language_text.h"
#include "app/path_utils.h"
#include "engine/ff_info.h"
#include "platform/win_window.h"
#include "player/zo_playback_impl.h"
#include "playlist/i_zo_playlist_mgr.h"
#include "playlist/meta_type.h"
#include "playlist/playlist_item.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr char kUseKey[] = "ZoPlayback";
// Set on an item while CreatePlayer finds it a player of a picture kind, and removed otherwise.
constexpr char kHasVideoTech[] = "HasVideo";
// The slow timer feeds positionChanged_, the fast one positionChangedFast_.
constexpr UINT kSlowPollMs = 900;
constexpr UINT kFastPollMs = 50;
// How long the error state lasts before OnErrorShown clears it and moves on.
constexpr UINT kErrorShowMs = 1000;
constexpr float kStepSeconds = 5.0f;

// Empty for a null item; Play takes an empty path as nothing to play.
std::wstring ItemPathOf(const std::shared_ptr<PlaylistItem>& item) {
    std::wstring path;
    if (item) item->GetMeta(MetaType::ItemPath, path);
    return path;
}

// The media kind a player must serve for the item, or -1 when no player can play it.
int ClassifyItem(const PlaylistItem& item) {
    switch (item.kind) {
    case kPlaylistItemFile: {
        std::wstring path;
        // Only the existence check strips the cue track prefix; FfInfo gets the path as stored.
        if (!item.GetMeta(MetaType::ItemPath, path) || !FileExists(StripCueTrackPrefix(path)))
            return -1;
        FfInfo info;
        // A file that cannot be opened here is not refused, but goes to the players for files
        // without video.
        if (info.Open(path) && info.FirstVideoStream())
            return item.HasTech("3d") ? kPlayerMediaVideo3d : kPlayerMediaVideo;
        return kPlayerMediaNoVideo;
    }
    case kPlaylistItemDvd: return kPlayerMediaDvd;
    case kPlaylistItemOther: return kPlayerMediaOther;
    default: return -1;
    }
}

}  // namespace

// The map id 1 given to the window marks its messages in ProcessWindowMessage, where 0 stands for
// messages meant for the player.
ZoPlaybackImpl::ZoPlaybackImpl(ZoPlayback* owner, IZoQueryInterface* registry)
    : owner_(owner), registry_(registry), window_(this, 1) {
    hiddenWindow_ = window_.Create(L"Message", HWND_MESSAGE, RECT{}, nullptr, 0);
}

// The order matters. The playlist is disconnected first so that no change arrives during teardown,
// and the window handle is cleared before the player goes, so that anything the player still
// reports is dropped by PostCommand.
ZoPlaybackImpl::~ZoPlaybackImpl() {
    playingItemChanged_.disconnect();
    if (hiddenWindow_) window_.DestroyWindow();
    hiddenWindow_ = nullptr;
    factories_.clear();
    currentItem_.reset();
    pendingItem_.reset();
    handedOverItem_.reset();
    player_.reset();
}

// Kept apart from the constructor because weak_from_this works only once a shared_ptr owns the
// object. The slot holds a weak pointer, so the connection does not keep this object alive.
void ZoPlaybackImpl::Init() {
    auto playlists = ComponentAccessor<IZoPlaylistMgr>(registry_, kUseKey).Get();
    std::weak_ptr<ZoPlaybackImpl> weak = weak_from_this();
    playingItemChanged_ = playlists->ConnectPlayingItemChanged(
        [weak](const std::shared_ptr<PlaylistItem>& item, PlaylistItemId id) {
            if (auto self = weak.lock()) self->OnPlayingItemChanged(item, id);
        },
        boost::signals2::at_back);
    // Fetches the item that was already playing in the list before the connection was made, since
    // no signal will come for it.
    PlaylistItemId id = 0;
    pendingItem_ = playlists->GetPlayingItem(&id);
    pendingId_ = pendingItem_ ? id : 0;
}

BOOL ZoPlaybackImpl::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                          LRESULT& result, DWORD mapId) {
    if (mapId == 0) {
        // A player may go while it handles the message; it stays alive until the call returns.
        std::shared_ptr<PlayerWrapper> player = player_;
        return player && player->ProcessWindowMessage(hwnd, msg, wParam, lParam, result, 0);
    }
    if (mapId != 1) return FALSE;
    if (msg == WM_TIMER) {
        UINT_PTR timer = wParam;
        if (timer == kSlowPollTimer || timer == kFastPollTimer) {
            OnPollTimer(timer);
        } else if (timer == kErrorTimer) {
            OnErrorShown();
        } else {
            return FALSE;
        }
        result = 0;
        return TRUE;
    }
    if (msg == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case kReportErrorCommand: ReportError(); break;
        // The high word carries the PlaybackEndAction that OnPlaybackEnded packed in.
        case kItemEndedCommand: OnItemEnded(HIWORD(wParam)); break;
        case kItemHandoverCommand: OnItemHandoverPosted(); break;
        default: return FALSE;
        }
        result = 0;
        return TRUE;
    }
    return FALSE;
}

void ZoPlaybackImpl::PostCommand(WORD command, WORD high) {
    if (hiddenWindow_) PostMessageW(hiddenWindow_, WM_COMMAND, MAKEWPARAM(command, high), 0);
}

void ZoPlaybackImpl::OnPlaybackEnded(int action) {
    PostCommand(kItemEndedCommand, static_cast<WORD>(action));
}

void ZoPlaybackImpl::OnPlaybackError() { PostCommand(kReportErrorCommand, 0); }

// The item cannot travel in a window message, so it waits in these members until
// OnItemHandoverPosted takes it.
void ZoPlaybackImpl::OnItemHandover(const std::shared_ptr<PlaylistItem>& item, ULONG id) {
    handedOverItem_ = item;
    handedOverId_ = id;
    PostCommand(kItemHandoverCommand, 0);
}

void ZoPlaybackImpl::OnStateChanged() {
    owner_->stateChanged_(player_ ? player_->GetState() : ZoPlayerState::Stopped);
}

// Only remembers the choice. What is playing goes on, and the next Play that starts a player uses
// the new item.
void ZoPlaybackImpl::OnPlayingItemChanged(const std::shared_ptr<PlaylistItem>& item, ULONG id) {
    pendingItem_ = item;
    pendingId_ = id;
}

std::shared_ptr<PlaylistItem> ZoPlaybackImpl::GetCurrentItem(ULONG* id) const {
    if (id) *id = currentItem_ ? currentId_ : 0;
    return currentItem_;
}

ZoPlayerState ZoPlaybackImpl::GetState() const {
    // A pending error message shows that nothing plays, whatever a failed player still reads.
    if (error_ || !player_) return ZoPlayerState::Stopped;
    return player_->GetState();
}

void ZoPlaybackImpl::StartPolls() {
    SetTimer(hiddenWindow_, kSlowPollTimer, kSlowPollMs, nullptr);
    SetTimer(hiddenWindow_, kFastPollTimer, kFastPollMs, nullptr);
}

void ZoPlaybackImpl::KillPolls() {
    KillTimer(hiddenWindow_, kSlowPollTimer);
    KillTimer(hiddenWindow_, kFastPollTimer);
}

// Resumes a paused player; one in another state is stopped and the pending item started afresh.
// While an error is showing, the call is ignored.
void ZoPlaybackImpl::Play() {
    if (error_) return;
    if (player_) {
        if (player_->GetState() == ZoPlayerState::Paused) {
            TogglePause();
            return;
        }
        Stop();
    }
    if (!pendingItem_ || ItemPathOf(pendingItem_).empty()) return;
    player_ = CreatePlayer();
    // Starting from 0 means that the polls stay silent until the position first differs from 0.
    lastSlowPosition_ = 0.0f;
    lastFastPosition_ = 0.0f;
    if (player_) {
        StartPolls();
    } else {
        // The error is set before the signals below, so listeners are told Stopped. The report is
        // posted, so it comes after they have learned which item failed.
        error_ = true;
        PostCommand(kReportErrorCommand, 0);
    }
    // Set for a failed start as well, since ReportError names the current item.
    currentItem_ = pendingItem_;
    currentId_ = pendingId_;
    owner_->stateChanged_(GetState());
    owner_->itemStarted_(currentItem_, currentId_);
}

std::shared_ptr<PlayerWrapper> ZoPlaybackImpl::CreatePlayer() {
    if (!pendingItem_) return {};
    // The item and the list stay alive while factories run, whatever they call back.
    std::shared_ptr<PlaylistItem> item = pendingItem_;
    const ULONG id = pendingId_;
    const int kind = ClassifyItem(*item);
    // A copy, so a factory that registers another one while running does not disturb the loop.
    const std::vector<std::pair<ZoPlayerFactory, int>> factories = factories_;
    // Tries the factories of one kind in the order of registration. The first player that is
    // already playing wins; one in any other state is released before the next is tried.
    auto tryKind = [&](int wanted) -> std::pair<std::shared_ptr<PlayerWrapper>, int> {
        for (const auto& [factory, factoryKind] : factories) {
            if (factoryKind != wanted || !factory) continue;
            std::shared_ptr<PlayerWrapper> player = factory(this, item, id);
            if (player && player->GetState() == ZoPlayerState::Playing) return {player, wanted};
        }
        return {};
    };
    std::pair<std::shared_ptr<PlayerWrapper>, int> made;
    if (kind >= 0) made = tryKind(kind);
    // A video that no picture player can start may still be heard. A 3D file tries kind 2, then
    // kind 0, but not the plain video kind 1.
    if (!made.first && (kind == kPlayerMediaVideo || kind == kPlayerMediaVideo3d))
        made = tryKind(kPlayerMediaNoVideo);
    // The mark follows the player that was made, not the file: a video played by the fallback
    // above counts as having no picture.
    if (made.first && (made.second == kPlayerMediaVideo || made.second == kPlayerMediaVideo3d ||
                       made.second == kPlayerMediaDvd)) {
        item->SetTechInt(kHasVideoTech, 1);
    } else {
        item->RemoveTech(kHasVideoTech);
    }
    // A successful start ends the run of failures that OnErrorShown counts.
    if (made.first) failuresInRow_ = 0;
    return made.first;
}

// Also ends an error state without a player. The pending item is kept, so a following Play can
// start it again.
void ZoPlaybackImpl::Stop() {
    if (!player_ && !error_) return;
    error_ = false;
    KillTimer(hiddenWindow_, kErrorTimer);
    KillPolls();
    // Released before the signals, so that listeners find nothing playing.
    std::shared_ptr<PlayerWrapper> player = std::move(player_);
    // The member is already null here, so a call back from the player's destructor finds no
    // player.
    player.reset();
    duration_ = -1.0f;
    position_ = 0.0f;
    lastSlowPosition_ = 0.0f;
    lastFastPosition_ = 0.0f;
    currentItem_.reset();
    currentId_ = 0;
    owner_->stateChanged_(ZoPlayerState::Stopped);
    // The empty item with id 0 tells listeners that nothing is current any more.
    owner_->itemStarted_(std::shared_ptr<PlaylistItem>(), 0);
    owner_->positionChanged_(0.0f);
    owner_->positionChangedFast_(0.0f);
}

// Only a stop by the user clears the count. Stop itself leaves it alone, because OnErrorShown
// stops after each failure and the count would never grow.
void ZoPlaybackImpl::StopByUser() {
    failuresInRow_ = 0;
    Stop();
}

void ZoPlaybackImpl::TogglePlayPause() {
    if (error_) {
        Stop();
    } else if (player_) {
        TogglePause();
    } else {
        Play();
    }
}

void ZoPlaybackImpl::TogglePause() {
    if (error_) {
        Stop();
        return;
    }
    if (!player_) return;
    switch (player_->GetState()) {
    case ZoPlayerState::Playing:
        // A paused position does not move, so the polls rest until playback resumes.
        KillPolls();
        player_->Pause();
        break;
    case ZoPlayerState::Paused:
        // Polling restarts only if the player really resumed.
        if (player_->Play() == ZoPlayerState::Playing) StartPolls();
        break;
    case ZoPlayerState::Stopped:
        // A player whose graph closed has nothing left to poll.
        KillPolls();
        return;
    }
    owner_->stateChanged_(GetState());
}

// Offers the step to the player first, which may move inside its own medium. True means that the
// playlist must not move.
bool ZoPlaybackImpl::NavigateInPlayer(int step) {
    if (!player_ || !player_->Navigate(step)) return false;
    // The player is looked up again because Navigate may have led to its release. For a paused
    // player, Play resumes it, so a jump does not leave it standing still.
    if (player_ && player_->GetState() == ZoPlayerState::Paused) Play();
    return true;
}

void ZoPlaybackImpl::PlayNext() {
    // While an error shows, a remaining player is not asked, so the failed item is left for the
    // next one in the list.
    if (!error_ && NavigateInPlayer(0)) return;
    Stop();
    // At the end of the list the move fails, and playback stays stopped.
    if (ComponentAccessor<IZoPlaylistMgr>(registry_, kUseKey).Get()->MoveToNextItem()) Play();
}

void ZoPlaybackImpl::PlayPrevious() {
    if (NavigateInPlayer(2)) return;
    Stop();
    if (ComponentAccessor<IZoPlaylistMgr>(registry_, kUseKey).Get()->MoveToPreviousItem()) Play();
}

void ZoPlaybackImpl::Restart() {
    if (NavigateInPlayer(1)) return;
    Stop();
    Play();
}

void ZoPlaybackImpl::SetPosition(float fraction) {
    if (!player_) return;
    player_->SetPosition(std::clamp(fraction, 0.0f, 1.0f));
    // The polls are off while paused, so one message for each timer is posted by hand to report
    // the new position once.
    if (player_ && player_->GetState() == ZoPlayerState::Paused) {
        PostMessageW(hiddenWindow_, WM_TIMER, kSlowPollTimer, 0);
        PostMessageW(hiddenWindow_, WM_TIMER, kFastPollTimer, 0);
    }
}

void ZoPlaybackImpl::Step(float seconds) {
    if (!player_) return;
    float duration = -1.0f;
    const float position = player_->GetPosition(&duration);
    // Written as a negated condition so that an unknown duration of -1 or a NaN also returns.
    // Within the last second of the item, steps in both directions are ignored.
    if (!(duration > 1.0f && position < duration - 1.0f)) return;
    // Stops one second before the end and at the start. With 100 seconds, 5 forward from 97 gives
    // min(102, 99) = 99 and the fraction 0.99; 5 back from 3 gives 0.
    float target = std::max(std::min(position + seconds, duration - 1.0f), 0.0f);
    player_->SetPosition(target / duration);
}

void ZoPlaybackImpl::OnPollTimer(UINT_PTR timer) {
    if (!player_) return;
    float duration = duration_;
    const float position = player_->GetPosition(&duration);
    if (duration != duration_) {  // also true for NaN
        duration_ = duration;
        owner_->durationChanged_(duration);
    }
    // Each timer compares with the position it last reported itself; with a shared value, the fast
    // reports would swallow the slow ones.
    float& last = timer == kSlowPollTimer ? lastSlowPosition_ : lastFastPosition_;
    if (position == last) return;
    position_ = position;
    last = position;
    (timer == kSlowPollTimer ? owner_->positionChanged_ : owner_->positionChangedFast_)(position);
}

// The order of the tests decides the text: a running player means a decoding error, and only then
// do the item's kind and the file's presence count.
std::wstring ZoPlaybackImpl::MakeErrorMessage() const {
    const std::shared_ptr<PlaylistItem>& item = currentItem_ ? currentItem_ : pendingItem_;
    const std::wstring path = ItemPathOf(item);
    const auto language = ComponentAccessor<IZoMultiLanguage>(registry_, kUseKey).Get();
    std::wstring message;
    // A player that reports an error had opened its item; its graph may have closed already.
    if (!error_ && player_) {
        message = LoadText(*language, 11481, L"Error at decoding");
    } else if (item && item->kind == kPlaylistItemDvd) {
        message = LoadText(*language, 11482, L"Cannot open DVD");
    } else if (FileExists(path)) {
        message = LoadText(*language, 11483, L"Cannot find decoder for a file");
    } else {
        message = LoadText(*language, 11484, L"Cannot find a file");
    }
    if (!path.empty()) message += L"\r\n" + path;
    return message;
}

void ZoPlaybackImpl::ReportError() {
    // Must come before error_ is set, because the message tells a failure during playback from a
    // failed start by that flag.
    const std::wstring message = MakeErrorMessage();
    error_ = true;
    KillPolls();
    owner_->error_(currentItem_, message);
    // Until this timer fires, the error flag makes Play do nothing and GetState return Stopped.
    SetTimer(hiddenWindow_, kErrorTimer, kErrorShowMs, nullptr);
}

void ZoPlaybackImpl::OnErrorShown() {
    Stop();
    // Every item of the list failed one after the other: rest instead of trying them again.
    ++failuresInRow_;
    // With three items that all fail, the third call reaches 3 >= 3 and playback rests. The
    // minimum of 1 makes an empty list rest after its first failure.
    const int items = ComponentAccessor<IZoPlaylistMgr>(registry_, kUseKey).Get()->GetItemCount();
    if (failuresInRow_ >= std::max(items, 1)) {
        failuresInRow_ = 0;
        return;
    }
    PlayNext();
}

void ZoPlaybackImpl::OnItemEnded(int action) {
    // Stopping first releases the player, so the calls below go straight to the playlist instead
    // of navigating inside the ended medium. An unknown action counts as next.
    Stop();
    if (action == kPlaybackEndSame) {
        Play();
    } else if (action == kPlaybackEndPrevious) {
        PlayPrevious();
    } else {
        PlayNext();
    }
}

// The player goes on running and only the item changes, so there is no Stop and the polls
// continue.
void ZoPlaybackImpl::OnItemHandoverPosted() {
    currentItem_ = std::move(handedOverItem_);
    currentId_ = handedOverId_;
    handedOverId_ = 0;
    if (currentItem_) currentItem_->RemoveTech(kHasVideoTech);
    owner_->itemStarted_(currentItem_, currentId_);
    auto playlists = ComponentAccessor<IZoPlaylistMgr>(registry_, kUseKey).Get();
    playlists->SetPlayingItem(playlists->GetPlayingPlaylistId(), currentId_);
}

void ZoPlaybackImpl::RegisterPlayerFactory(const ZoPlayerFactory& factory, int kind) {
    // Registration order is the order of preference within a kind.
    factories_.emplace_back(factory, kind);
}

int ZoPlaybackImpl::QueryPlayerFlag() const { return player_ ? player_->QueryFlag() : 0; }

ZoPlayback::ZoPlayback(IZoQueryInterface* registry)
    : impl_(std::make_shared<ZoPlaybackImpl>(this, registry)) {
    // Called here because the shared pointer now exists, which Init needs for its weak reference.
    impl_->Init();
}

ZoPlayback::~ZoPlayback() = default;

void ZoPlayback::PlayNext() { impl_->PlayNext(); }
void ZoPlayback::PlayPrevious() { impl_->PlayPrevious(); }
std::shared_ptr<PlaylistItem> ZoPlayback::GetCurrentItem(ULONG* itemId) {
    return impl_->GetCurrentItem(itemId);
}
boost::signals2::connection ZoPlayback::ConnectItemStarted(const ItemSignal::slot_type& slot,
                                                           Position position) {
    return itemStarted_.connect(slot, position);
}
void ZoPlayback::SetPosition(float fraction) { impl_->SetPosition(fraction); }
void ZoPlayback::StepForward() { impl_->Step(kStepSeconds); }
void ZoPlayback::StepBackward() { impl_->Step(-kStepSeconds); }
float ZoPlayback::GetPosition() { return impl_->GetPosition(); }
boost::signals2::connection ZoPlayback::ConnectPositionChanged(const SecondsSignal::slot_type& slot,
                                                               Position position) {
    return positionChanged_.connect(slot, position);
}
boost::signals2::connection ZoPlayback::ConnectPositionChangedFast(
    const SecondsSignal::slot_type& slot, Position position) {
    return positionChangedFast_.connect(slot, position);
}
float ZoPlayback::GetDuration() { return impl_->GetDuration(); }
boost::signals2::connection ZoPlayback::ConnectDurationChanged(const SecondsSignal::slot_type& slot,
                                                               Position position) {
    return durationChanged_.connect(slot, position);
}
void ZoPlayback::Play() { impl_->Play(); }
void ZoPlayback::TogglePlayPause() { impl_->TogglePlayPause(); }
void ZoPlayback::TogglePause() { impl_->TogglePause(); }
// The public stop also clears the failure count, unlike the stops made inside the component.
void ZoPlayback::Stop() { impl_->StopByUser(); }
void ZoPlayback::Restart() { impl_->Restart(); }
ZoPlayerState ZoPlayback::GetState() { return impl_->GetState(); }
boost::signals2::connection ZoPlayback::ConnectStateChanged(const StateSignal::slot_type& slot,
                                                            Position position) {
    return stateChanged_.connect(slot, position);
}
boost::signals2::connection ZoPlayback::ConnectError(const ErrorSignal::slot_type& slot,
                                                     Position position) {
    return error_.connect(slot, position);
}
void ZoPlayback::RegisterPlayerFactory(const ZoPlayerFactory& factory, int kind) {
    impl_->RegisterPlayerFactory(factory, kind);
}
int ZoPlayback::QueryPlayerFlag() { return impl_->QueryPlayerFlag(); }
// The pointer stays owned by this object and must not be used after it is gone.
ZoPlaybackImpl* ZoPlayback::GetImpl() { return impl_.get(); }
