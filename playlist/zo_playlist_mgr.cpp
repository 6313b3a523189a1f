/*
 * Holds the playlists and two places among them: the active one, which the item methods work on by
 * default, and the playing one, which next and previous walk through. Operations change the state
 * first and then emit signals, whose slots may call back in and change the lists again, so
 * pointers are fetched anew after an emission where they are still needed. Two scope guards do the
 * closing work of an operation: one reports changed next/previous answers, the other ends a burst
 * of removals. The lists are loaded in the constructor and saved in the destructor.
 */
#include "playlist/zo_playlist_mgr.h"

#include "app/component_accessor.h"
#include "app/i_zo_multi_language.h"
#include "app/i_zo_playback_navigate.h"
#include "app/i_zo_program_settings.h"
#include "playlist/playlist_item_factory.h"
#include "playlist/playlists_file.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <set>

namespace {

constexpr char kUseKey[] = "ZoPlaylistMgr";
constexpr UINT kNewPlaylistTextId = 11237;
constexpr UINT kNewPlaylistNumberedTextId = 11238;

}  // namespace

// Emits NavigationChanged at the end of an operation when the answers of HasNextItem or
// HasPreviousItem differ from those at its start.
class ZoPlaylistMgr::NavigationChangeCheck {
public:
    // Must be made before the operation changes anything, as it records the answers to compare
    // with. The exception count is stored too, so that a guard made while another exception is
    // already travelling still works.
    explicit NavigationChangeCheck(ZoPlaylistMgr& mgr)
        : mgr_(mgr), hadNext_(mgr.HasNextItem()), hadPrevious_(mgr.HasPreviousItem()),
          exceptions_(std::uncaught_exceptions()) {}
    NavigationChangeCheck(const NavigationChangeCheck&) = delete;
    NavigationChangeCheck& operator=(const NavigationChangeCheck&) = delete;
    // A slot may throw; the signal is not emitted while an exception leaves the operation.
    ~NavigationChangeCheck() noexcept(false) {
        // Only a count above the stored one means that this operation is being left by an
        // exception.
        if (std::uncaught_exceptions() > exceptions_) return;
        bool hasNext = mgr_.HasNextItem();
        bool hasPrevious = mgr_.HasPreviousItem();
        if (hasNext != hadNext_ || hasPrevious != hadPrevious_) mgr_.navigationChanged_();
    }

private:
    ZoPlaylistMgr& mgr_;
    bool hadNext_;
    bool hadPrevious_;
    int exceptions_;
};

// Tells a burst of removals: BulkRemove(true) at once; when the burst's scope ends, the places of
// what is left, the playing item, the count and BulkRemove(false). The whole end runs also when a
// slot throws before or during it, so that the playing item and the count follow the list and a
// listener that holds its work back for the burst (the list view, with its redrawing off) always
// hears the end. The first exception goes on to the caller; later ones are dropped, as a second
// one while the first travels would end the program.
class ZoPlaylistMgr::RemovalBurst {
public:
    explicit RemovalBurst(ZoPlaylistMgr& mgr) : mgr_(mgr), exceptions_(std::uncaught_exceptions()) {
        mgr_.bulkRemove_(true);
    }
    RemovalBurst(const RemovalBurst&) = delete;
    RemovalBurst& operator=(const RemovalBurst&) = delete;
    ~RemovalBurst() noexcept(false) {
        std::exception_ptr failure;
        // Runs one closing step and keeps its exception, so that a throwing slot cannot stop the
        // steps after it.
        auto step = [&failure](auto&& action) {
            try {
                action();
            } catch (...) {
                if (!failure) failure = std::current_exception();
            }
        };
        // The places come first, because the slots called by the later steps may look up entries.
        step([this] {
            if (Playlist* active = mgr_.ActivePlaylist()) active->NumberItems();
        });
        step([this] { mgr_.UpdatePlayingItem(); });
        step([this] {
            // A slot may have changed the playlists; count what is active now.
            Playlist* active = mgr_.ActivePlaylist();
            mgr_.itemCountChanged_(active ? active->GetCount() : 0);
        });
        step([this] { mgr_.bulkRemove_(false); });
        // Rethrows only when no exception has started since the guard was made; otherwise that one
        // is already on its way to the caller.
        if (failure && std::uncaught_exceptions() == exceptions_) std::rethrow_exception(failure);
    }

private:
    ZoPlaylistMgr& mgr_;
    int exceptions_;
};

// Loads the saved lists, or makes one empty list that is active and playing at once, so that there
// is a list to work on from the start. Slots cannot be connected yet, so signals emitted in here
// reach nobody.
ZoPlaylistMgr::ZoPlaylistMgr(IZoQueryInterface* registry) : registry_(registry) {
    if (StoreState()) Load();
    if (playlists_.empty()) {
        CreatePlaylist(L"");
    } else {
        // Marks the loaded ids as taken, or CreatePlaylist would hand them out a second time. An
        // id outside 1 to 99 has no place in the array and is passed over.
        for (const auto& entry : playlists_)
            if (entry.id >= 1 && entry.id <= kMaxPlaylists) idInUse_[entry.id - 1] = true;
    }
    // A change of the navigation mode can alter which entry comes next, so it is passed on, here
    // without comparing the answers. at_back puts this slot behind those already connected.
    navigationConnection_ = ComponentAccessor<IZoPlaybackNavigate>(registry_, kUseKey)
                                .Get()
                                ->ConnectNavigationChanged(
                                    [this](const Navigation&) { navigationChanged_(); },
                                    boost::signals2::at_back);
}

// Disconnects first, so that no mode change reaches the manager while it saves.
ZoPlaylistMgr::~ZoPlaylistMgr() {
    navigationConnection_.disconnect();
    if (StoreState()) Save();
}

// Storing is on by default: a missing parameter reads as 1, and so does a manager without a
// registry.
bool ZoPlaylistMgr::StoreState() {
    return !registry_ || registry_->GetInitParam(kUseKey)->GetInt("StoreState", 1) != 0;
}

std::wstring ZoPlaylistMgr::PlaylistsFilePath() {
    std::wstring folder = ComponentAccessor<IZoProgramSettings>(registry_, kUseKey)
                              .Get()
                              ->GetLocalAppDataFolder(L"", true);
    // Without a data folder the name alone would land in whatever the working folder is.
    if (folder.empty()) return {};
    return folder + L"playlists.bin";
}

// Takes over the lists, both places and the unknown fields from the file. No path or no lists
// leaves the members as they were, and the constructor then makes the first list.
void ZoPlaylistMgr::Load() {
    try {
        std::wstring path = PlaylistsFilePath();
        if (path.empty()) return;
        IZoQueryInterface* registry = registry_;
        PlaylistsFileData data = LoadPlaylistsFile(path, [registry](const PlaylistItemPtr& item) {
            return FilterItemByProgramKey(item, registry);
        });
        if (data.playlists.empty()) return;
        playlists_ = std::move(data.playlists);
        activeIndex_ = data.activeIndex;
        playingIndex_ = data.playingIndex;
        fileUnknownFields_ = std::move(data.unknownFields);
        const Playlist& playing = *playlists_[playingIndex_].playlist;
        // Goes through SetPlayingItem to fill the cached id and item, which are not part of the
        // file data.
        SetPlayingItem(playlists_[playingIndex_].id, playing.GetItemIdAt(playing.currentIndex));
    } catch (const std::exception&) {
        // A file that cannot be taken in is treated as absent.
        playlists_.clear();
        // The places must return to -1, because CreatePlaylist takes that as the sign of the first
        // list.
        activeIndex_ = playingIndex_ = -1;
        playingItemId_ = 0;
        playingItem_.reset();
        fileUnknownFields_.clear();
    }
}

// Called from the destructor, where an escaping exception would end the program, so standard
// exceptions stop here.
void ZoPlaylistMgr::Save() {
    try {
        std::wstring path = PlaylistsFilePath();
        if (path.empty()) return;
        PlaylistsFileData data;
        data.playlists = playlists_;
        data.activeIndex = activeIndex_;
        data.playingIndex = playingIndex_;
        data.unknownFields = fileUnknownFields_;
        SavePlaylistsFile(path, data);
    } catch (const std::exception&) {
        // Saving runs during shut-down; a failure keeps the previous file and is not reported.
    }
}

// Gives null while no list is active. The pointer is owned by playlists_ and must not be used
// after a signal whose slots may have removed the list.
Playlist* ZoPlaylistMgr::ActivePlaylist() {
    if (activeIndex_ < 0 || activeIndex_ >= static_cast<std::int32_t>(playlists_.size()))
        return nullptr;
    return playlists_[activeIndex_].playlist.get();
}

Playlist* ZoPlaylistMgr::PlayingPlaylist() {
    if (playingIndex_ < 0 || playingIndex_ >= static_cast<std::int32_t>(playlists_.size()))
        return nullptr;
    return playlists_[playingIndex_].playlist.get();
}

std::int32_t ZoPlaylistMgr::FindPlaylistIndex(PlaylistId id) const {
    for (size_t i = 0; i < playlists_.size(); ++i)
        if (playlists_[i].id == id) return static_cast<std::int32_t>(i);
    return -1;
}

Navigation ZoPlaylistMgr::GetNavigation() {
    return ComponentAccessor<IZoPlaybackNavigate>(registry_, kUseKey).Get()->GetNavigation();
}

// Brings the cached playing item in line with the current entry of the playing list, and emits
// only if the id differs. The members are set before the signal, so slots that ask for the playing
// item get the new one. Returns whether it changed.
bool ZoPlaylistMgr::UpdatePlayingItem() {
    Playlist* playing = PlayingPlaylist();
    PlaylistItemId id = playing ? playing->GetItemIdAt(playing->currentIndex) : 0;
    if (id == playingItemId_) return false;
    playingItemId_ = id;
    playingItem_ = playing ? playing->GetItemAt(playing->currentIndex) : PlaylistItemPtr();
    playingItemChanged_(playingItem_, playingItemId_);
    return true;
}

// Tries the plain name, then numbers from 2 up: if "New Playlist" and "New Playlist (2)" exist,
// the result is "New Playlist (3)". If all numbers are taken, the last name tried is used although
// it exists, so names are not guaranteed to be unique.
std::wstring ZoPlaylistMgr::MakeDefaultPlaylistName() {
    std::set<std::wstring> names;
    for (const auto& entry : playlists_) names.insert(entry.playlist->name);
    auto language = ComponentAccessor<IZoMultiLanguage>(registry_, kUseKey).Get();
    std::wstring name;
    language->FormatString(name, kNewPlaylistTextId, L"New Playlist");
    if (!names.count(name)) return name;
    for (int n = 2; n <= 998; ++n) {
        language->FormatString(name, kNewPlaylistNumberedTextId, L"New Playlist (%d)", n);
        if (!names.count(name)) return name;
    }
    return name;
}

std::int32_t ZoPlaylistMgr::GetPlaylistCount() {
    return static_cast<std::int32_t>(playlists_.size());
}

bool ZoPlaylistMgr::GetPlaylistName(PlaylistId id, std::wstring& name) {
    std::int32_t index = FindPlaylistIndex(id);
    if (index < 0) return false;
    name = playlists_[index].playlist->name;
    return true;
}

bool ZoPlaylistMgr::GetPlaylistAt(std::int32_t index, PlaylistId& id, std::wstring& name) {
    if (index < 0 || index >= GetPlaylistCount()) return false;
    id = playlists_[index].id;
    name = playlists_[index].playlist->name;
    return true;
}

// Appends a list and returns its id, or 0 when no more fit. The smallest free id is taken: with 1
// and 3 in use the new list gets 2.
PlaylistId ZoPlaylistMgr::CreatePlaylist(const std::wstring& name) {
    if (playlists_.size() >= kMaxPlaylists) return 0;
    NavigationChangeCheck check(*this);
    PlaylistId id = 0;
    for (PlaylistId candidate = 1; candidate <= kMaxPlaylists && id == 0; ++candidate)
        if (!idInUse_[candidate - 1]) id = candidate;
    if (id == 0) return 0;
    idInUse_[id - 1] = true;
    playlists_.push_back({id, std::make_shared<Playlist>(), {}});
    Playlist& created = *playlists_.back().playlist;
    created.name = name.empty() ? MakeDefaultPlaylistName() : name;
    // The first list becomes active and playing without a PlaylistAdded signal; later ones are
    // announced but not selected.
    if (activeIndex_ == -1) {
        activeIndex_ = playingIndex_ = 0;
    } else {
        PlaylistAddedData added;
        added.playlistId = id;
        added.name = created.name;
        added.afterPlaylistId = playlists_.size() > 1 ? playlists_[playlists_.size() - 2].id : 0;
        // The data lives on the stack, so a slot may use the pointer only during the call.
        playlistAdded_(&added);
    }
    return id;
}

// An unknown id or an unchanged name does nothing and emits nothing.
void ZoPlaylistMgr::RenamePlaylist(PlaylistId id, const std::wstring& name) {
    std::int32_t index = FindPlaylistIndex(id);
    if (index < 0 || playlists_[index].playlist->name == name) return;
    playlists_[index].playlist->name = name;
    playlistRenamed_(id, name);
}

// The last list cannot be removed, which keeps an active list in existence. Returns false for that
// case and for an unknown id.
bool ZoPlaylistMgr::RemovePlaylist(PlaylistId id) {
    if (playlists_.size() <= 1) return false;
    NavigationChangeCheck check(*this);
    std::int32_t k = FindPlaylistIndex(id);
    if (k < 0) return false;
    if (k == activeIndex_) {
        // Another list is selected while the old one still exists: the following one, or the one
        // before if the last goes. With three lists and the middle one (1) active, list 2 is
        // selected.
        std::int32_t next = k + 1 < GetPlaylistCount() ? k + 1 : k - 1;
        SelectPlaylist(playlists_[next].id);
    }
    // Must be worked out before the indexes shift.
    const bool wasPlaying = k == playingIndex_;
    // Places behind the removed list move down by one, so they keep pointing at the same lists:
    // the 2 just selected becomes 1.
    if (k < activeIndex_) --activeIndex_;
    if (k < playingIndex_) --playingIndex_;
    if (id >= 1 && id <= kMaxPlaylists) idInUse_[id - 1] = false;
    playlists_.erase(playlists_.begin() + k);
    playlistRemoved_(id);
    if (wasPlaying) {
        // Playing passes to the active list. Both signals are sent directly, the list before the
        // item, as UpdatePlayingItem would stay silent on an equal id.
        playingIndex_ = activeIndex_;
        Playlist* playing = PlayingPlaylist();
        playingItemId_ = playing ? playing->GetItemIdAt(playing->currentIndex) : 0;
        playingItem_ = playing ? playing->GetItemAt(playing->currentIndex) : PlaylistItemPtr();
        playingPlaylistChanged_();
        playingItemChanged_(playingItem_, playingItemId_);
    }
    return true;
}

// Selecting the list that is already active succeeds without signals. Otherwise the Changing slots
// still find the old list active, and the Changed slots find the new one, followed by its count.
bool ZoPlaylistMgr::SelectPlaylist(PlaylistId id) {
    if (ActivePlaylist() && playlists_[activeIndex_].id == id) return true;
    std::int32_t index = FindPlaylistIndex(id);
    if (index < 0) return false;
    NavigationChangeCheck check(*this);
    activePlaylistChanging_();
    activeIndex_ = index;
    activePlaylistChanged_();
    itemCountChanged_(playlists_[index].playlist->GetCount());
    return true;
}

PlaylistId ZoPlaylistMgr::GetActivePlaylistId() {
    return ActivePlaylist() ? playlists_[activeIndex_].id : 0;
}

// Adds at the end of the given list; 0 stands for the active one. Returns the id of the new entry,
// or 0 when the list is unknown or does not take the item.
PlaylistItemId ZoPlaylistMgr::AddItem(const PlaylistItemPtr& item, PlaylistId playlistId) {
    NavigationChangeCheck check(*this);
    // The count signal speaks of the active list only, so adding to another list does not send it.
    if (playlistId != 0 && playlistId != GetActivePlaylistId()) {
        std::int32_t index = FindPlaylistIndex(playlistId);
        if (index < 0) return 0;
        Playlist& list = *playlists_[index].playlist;
        std::int32_t added = list.AddItem(item);
        if (added < 0) return 0;
        ItemAddedData data{list.GetItemIdAt(added), item, list.GetItemIdAt(added - 1)};
        itemAdded_(&data);
        return data.itemId;
    }
    // Without an active list one is created, which becomes active and playing.
    if (!ActivePlaylist() && CreatePlaylist(L"") == 0) return 0;
    Playlist* list = ActivePlaylist();
    if (!list) return 0;
    std::int32_t added = list->AddItem(item);
    if (added < 0) return 0;
    ItemAddedData data{list->GetItemIdAt(added), item, list->GetItemIdAt(added - 1)};
    itemAdded_(&data);
    UpdatePlayingItem();
    // A slot may have changed the playlists; count what is active now.
    Playlist* active = ActivePlaylist();
    itemCountChanged_(active ? active->GetCount() : 0);
    return data.itemId;
}

// A single removal is told as a burst of one, so listeners see the same signals in either case.
void ZoPlaylistMgr::RemoveItem(PlaylistItemId id) { RemoveItems({id}); }

// Removes entries of the active list. Unknown ids are left out before the burst starts, so a call
// that matches nothing emits no removal signals. The check is declared before the burst and is
// thus destroyed after it, when the playing item is already up to date.
void ZoPlaylistMgr::RemoveItems(const std::vector<PlaylistItemId>& ids) {
    NavigationChangeCheck check(*this);
    Playlist* list = ActivePlaylist();
    if (!list) return;
    // The entries' ids ascend with their places: last first is the highest id first, and each
    // removal then moves only the entries up to the one removed before it.
    std::vector<PlaylistItemId> present;
    present.reserve(ids.size());
    for (PlaylistItemId id : ids)
        if (list->FindIndexById(id) >= 0) present.push_back(id);
    if (present.empty()) return;
    std::sort(present.begin(), present.end(), std::greater<>());
    // Repeated ids stand side by side after sorting: 5, 3, 5 becomes 5, 3, so each is removed and
    // reported once.
    present.erase(std::unique(present.begin(), present.end()), present.end());
    RemovalBurst burst(*this);
    for (PlaylistItemId id : present) {
        // Looked up again: a slot may have changed the playlists meanwhile.
        list = ActivePlaylist();
        if (list && list->RemoveAt(list->FindIndexById(id))) itemRemoved_(id);
    }
}

// Sends one ItemsCleared in place of a removal signal per entry; a list that is already empty
// sends nothing.
void ZoPlaylistMgr::ClearActivePlaylist() {
    NavigationChangeCheck check(*this);
    Playlist* list = ActivePlaylist();
    if (!list || list->items.empty()) return;
    list->Clear();
    itemsCleared_();
    UpdatePlayingItem();
    itemCountChanged_(0);
}

PlaylistItemPtr ZoPlaylistMgr::GetItemById(PlaylistItemId id) {
    Playlist* list = ActivePlaylist();
    return list ? list->GetItemAt(list->FindIndexById(id)) : PlaylistItemPtr();
}

std::int32_t ZoPlaylistMgr::GetItemCount() {
    Playlist* list = ActivePlaylist();
    return list ? list->GetCount() : 0;
}

PlaylistItemPtr ZoPlaylistMgr::GetItemAt(std::int32_t index, PlaylistItemId* id) {
    Playlist* list = ActivePlaylist();
    if (id) *id = list ? list->GetItemIdAt(index) : 0;
    return list ? list->GetItemAt(index) : PlaylistItemPtr();
}

// To be called after an item's data was altered. Only the active list is searched, and ids not
// found there are ignored.
void ZoPlaylistMgr::NotifyItemChanged(PlaylistItemId id) {
    Playlist* list = ActivePlaylist();
    if (!list) return;
    std::int32_t index = list->FindIndexById(id);
    if (index < 0) return;
    PlaylistItemPtr item = list->GetItemAt(index);
    itemChanged_(item, id);
    // The playing item is reported again under the same id, so slots must not take this signal as
    // proof that another entry is playing.
    if (id == playingItemId_) playingItemChanged_(item, id);
}

// Makes an entry current in its list and that list the playing one. An id equal to the playing one
// returns true at once, before the list id is looked at. An unknown list or entry returns false
// and changes nothing.
bool ZoPlaylistMgr::SetPlayingItem(PlaylistId playlistId, PlaylistItemId itemId) {
    if (itemId == playingItemId_) return true;
    std::int32_t listIndex = FindPlaylistIndex(playlistId);
    if (listIndex < 0) return false;
    NavigationChangeCheck check(*this);
    Playlist& list = *playlists_[listIndex].playlist;
    std::int32_t index = list.FindIndexById(itemId);
    if (index < 0) return false;
    list.currentIndex = index;
    playingItemId_ = itemId;
    // Compared before playingIndex_ is overwritten; both signals wait until all members are set,
    // so slots never see a new list with the old item.
    const bool playlistChanged = playingIndex_ != listIndex;
    playingIndex_ = listIndex;
    playingItem_ = list.GetItemAt(index);
    if (playlistChanged) playingPlaylistChanged_();
    playingItemChanged_(playingItem_, playingItemId_);
    return true;
}

PlaylistItemPtr ZoPlaylistMgr::GetPlayingItem(PlaylistItemId* id) {
    if (id) *id = playingItemId_;
    return playingItem_;
}

PlaylistId ZoPlaylistMgr::GetPlayingPlaylistId() {
    return PlayingPlaylist() ? playlists_[playingIndex_].id : 0;
}

// A negative index means that there is no next entry. The mode is asked for on each call, so the
// answer follows it at once.
bool ZoPlaylistMgr::HasNextItem() {
    Playlist* playing = PlayingPlaylist();
    return playing && playing->GetNextIndex(GetNavigation()) >= 0;
}

bool ZoPlaylistMgr::HasPreviousItem() {
    Playlist* playing = PlayingPlaylist();
    return playing && playing->GetPreviousIndex(GetNavigation()) >= 0;
}

// Returns true whenever there is a next place, even if UpdatePlayingItem finds the same id there
// and sends no signal.
bool ZoPlaylistMgr::MoveToNextItem() {
    NavigationChangeCheck check(*this);
    Playlist* playing = PlayingPlaylist();
    if (!playing) return false;
    std::int32_t index = playing->GetNextIndex(GetNavigation());
    if (index < 0 || index >= playing->GetCount()) return false;
    playing->currentIndex = index;
    UpdatePlayingItem();
    return true;
}

bool ZoPlaylistMgr::MoveToPreviousItem() {
    NavigationChangeCheck check(*this);
    Playlist* playing = PlayingPlaylist();
    if (!playing) return false;
    std::int32_t index = playing->GetPreviousIndex(GetNavigation());
    if (index < 0 || index >= playing->GetCount()) return false;
    playing->currentIndex = index;
    // The result tells whether the playing item really changed, not merely whether there was a
    // previous place.
    return UpdatePlayingItem();
}

// Finds the same place as the two moves but leaves the current entry alone and emits nothing.
PlaylistItemPtr ZoPlaylistMgr::PeekAdjacentItem(bool next, PlaylistItemId* id) {
    Playlist* playing = PlayingPlaylist();
    if (!playing) {
        if (id) *id = 0;
        return {};
    }
    Navigation mode = GetNavigation();
    std::int32_t index = next ? playing->GetNextIndex(mode) : playing->GetPreviousIndex(mode);
    if (id) *id = playing->GetItemIdAt(index);
    return playing->GetItemAt(index);
}

// Defines one Connect method that forwards to its signal. Dropping the returned connection does
// not disconnect the slot; the caller has to do that or hold it in a scoped_connection.
#define REELSMITH_CONNECT(Name, member, Signal)                                             \
    boost::signals2::connection ZoPlaylistMgr::Connect##Name(const Signal::slot_type& slot, \
                                                             Position position) {           \
        return member.connect(slot, position);                                              \
    }

// Several signals share a type, so a wrong pairing of name and member would still compile.
REELSMITH_CONNECT(PlaylistAdded, playlistAdded_, PlaylistAddedSignal)
REELSMITH_CONNECT(PlaylistRenamed, playlistRenamed_, PlaylistRenamedSignal)
REELSMITH_CONNECT(PlaylistRemoved, playlistRemoved_, PlaylistIdSignal)
REELSMITH_CONNECT(ActivePlaylistChanged, activePlaylistChanged_, NotifySignal)
REELSMITH_CONNECT(ActivePlaylistChanging, activePlaylistChanging_, NotifySignal)
REELSMITH_CONNECT(ItemAdded, itemAdded_, ItemAddedSignal)
REELSMITH_CONNECT(ItemRemoved, itemRemoved_, ItemIdSignal)
REELSMITH_CONNECT(BulkRemove, bulkRemove_, BulkRemoveSignal)
REELSMITH_CONNECT(ItemsCleared, itemsCleared_, NotifySignal)
REELSMITH_CONNECT(ItemCountChanged, itemCountChanged_, ItemCountSignal)
REELSMITH_CONNECT(ItemChanged, itemChanged_, ItemSignal)
REELSMITH_CONNECT(PlayingItemChanged, playingItemChanged_, ItemSignal)
REELSMITH_CONNECT(PlayingPlaylistChanged, playingPlaylistChanged_, NotifySignal)
REELSMITH_CONNECT(NavigationChanged, navigationChanged_, NotifySignal)

#undef REELSMITH_CONNECT
