/*
 * Declares the owner of all playlists, which reports its changes through signals. Its state is a
 * vector of lists with an active and a playing index into it, plus a cached copy of the playing
 * item. The two indexes are independent, so one list can play while another is being edited.
 * Callers refer to lists and entries by id, since indexes shift when something is removed.
 */
#pragma once

#include "playlist/i_zo_playlist_mgr.h"

#include <array>
#include <vector>

// Only a pointer is held, so the full type is not needed here.
class IZoQueryInterface;

// The playlist manager: up to 99 playlists with ids 1 to 99, kept across runs in the playlists
// file unless its initialisation parameter "StoreState" is 0. Reads the file when it is made and
// writes it when it is destroyed. Main thread only.
class ZoPlaylistMgr final : public IZoPlaylistMgr {
public:
    explicit ZoPlaylistMgr(IZoQueryInterface* registry);
    ~ZoPlaylistMgr() override;
    // Not copyable: the navigation slot captures this, and a second object would write the same
    // file when destroyed.
    ZoPlaylistMgr(const ZoPlaylistMgr&) = delete;
    ZoPlaylistMgr& operator=(const ZoPlaylistMgr&) = delete;

    std::int32_t GetPlaylistCount() override;
    bool GetPlaylistName(PlaylistId id, std::wstring& name) override;
    bool GetPlaylistAt(std::int32_t index, PlaylistId& id, std::wstring& name) override;
    // An empty name asks for a default one.
    PlaylistId CreatePlaylist(const std::wstring& name) override;
    boost::signals2::connection ConnectPlaylistAdded(const PlaylistAddedSignal::slot_type& slot,
                                                     Position position) override;
    void RenamePlaylist(PlaylistId id, const std::wstring& name) override;
    boost::signals2::connection ConnectPlaylistRenamed(const PlaylistRenamedSignal::slot_type& slot,
                                                       Position position) override;
    bool RemovePlaylist(PlaylistId id) override;
    boost::signals2::connection ConnectPlaylistRemoved(const PlaylistIdSignal::slot_type& slot,
                                                       Position position) override;
    bool SelectPlaylist(PlaylistId id) override;
    PlaylistId GetActivePlaylistId() override;
    boost::signals2::connection ConnectActivePlaylistChanged(const NotifySignal::slot_type& slot,
                                                             Position position) override;
    boost::signals2::connection ConnectActivePlaylistChanging(const NotifySignal::slot_type& slot,
                                                              Position position) override;
    PlaylistItemId AddItem(const PlaylistItemPtr& item, PlaylistId playlistId) override;
    boost::signals2::connection ConnectItemAdded(const ItemAddedSignal::slot_type& slot,
                                                 Position position) override;
    void RemoveItem(PlaylistItemId id) override;
    boost::signals2::connection ConnectItemRemoved(const ItemIdSignal::slot_type& slot,
                                                   Position position) override;
    // Works on the active list only, as do RemoveItem and the lookups by id or index.
    void RemoveItems(const std::vector<PlaylistItemId>& ids) override;
    boost::signals2::connection ConnectBulkRemove(const BulkRemoveSignal::slot_type& slot,
                                                  Position position) override;
    void ClearActivePlaylist() override;
    boost::signals2::connection ConnectItemsCleared(const NotifySignal::slot_type& slot,
                                                    Position position) override;
    boost::signals2::connection ConnectItemCountChanged(const ItemCountSignal::slot_type& slot,
                                                        Position position) override;
    PlaylistItemPtr GetItemById(PlaylistItemId id) override;
    std::int32_t GetItemCount() override;
    PlaylistItemPtr GetItemAt(std::int32_t index, PlaylistItemId* id) override;
    void NotifyItemChanged(PlaylistItemId id) override;
    boost::signals2::connection ConnectItemChanged(const ItemSignal::slot_type& slot,
                                                   Position position) override;
    // The playlist named here need not be the active one.
    bool SetPlayingItem(PlaylistId playlistId, PlaylistItemId itemId) override;
    PlaylistItemPtr GetPlayingItem(PlaylistItemId* id) override;
    boost::signals2::connection ConnectPlayingItemChanged(const ItemSignal::slot_type& slot,
                                                          Position position) override;
    boost::signals2::connection ConnectPlayingPlaylistChanged(const NotifySignal::slot_type& slot,
                                                              Position position) override;
    PlaylistId GetPlayingPlaylistId() override;
    boost::signals2::connection ConnectNavigationChanged(const NotifySignal::slot_type& slot,
                                                         Position position) override;
    bool HasNextItem() override;
    bool MoveToNextItem() override;
    bool HasPreviousItem() override;
    bool MoveToPreviousItem() override;
    // The id may be null; when nothing is playing it is set to 0 and the result is empty.
    PlaylistItemPtr PeekAdjacentItem(bool next, PlaylistItemId* id) override;

private:
    // Nested so that both guards can reach the private signals and helpers; their definitions stay
    // in the source file.
    class NavigationChangeCheck;
    class RemovalBurst;
    // Also the length of idInUse_, so the highest id and the number of lists share one limit.
    static constexpr PlaylistId kMaxPlaylists = 99;

    Playlist* ActivePlaylist();
    Playlist* PlayingPlaylist();
    std::int32_t FindPlaylistIndex(PlaylistId id) const;
    Navigation GetNavigation();
    // Must follow each change that can alter the current entry of the playing list, or the cached
    // item goes stale.
    bool UpdatePlayingItem();
    std::wstring MakeDefaultPlaylistName();
    bool StoreState();
    std::wstring PlaylistsFilePath();
    void Load();
    void Save();

    PlaylistAddedSignal playlistAdded_;
    PlaylistRenamedSignal playlistRenamed_;
    PlaylistIdSignal playlistRemoved_;
    NotifySignal activePlaylistChanged_;
    NotifySignal activePlaylistChanging_;
    ItemAddedSignal itemAdded_;
    ItemIdSignal itemRemoved_;
    BulkRemoveSignal bulkRemove_;
    NotifySignal itemsCleared_;
    ItemCountSignal itemCountChanged_;
    ItemSignal itemChanged_;
    ItemSignal playingItemChanged_;
    NotifySignal playingPlaylistChanged_;
    NotifySignal navigationChanged_;

    // The order is the one GetPlaylistAt counts in; new lists go to the end.
    std::vector<PlaylistsFileData::Entry> playlists_;
    // Element id - 1 belongs to an id. Removing a list frees its id for the next one created, so
    // an id kept beyond that can come to name another list.
    std::array<bool, kMaxPlaylists> idInUse_{};
    // Not owned; it is still used in the destructor when saving, so it must outlive the manager.
    IZoQueryInterface* registry_;
    // Cached with playingItem_, and the two are set together; 0 means that nothing is playing.
    PlaylistItemId playingItemId_ = 0;
    PlaylistItemPtr playingItem_;
    // Index into playlists_, not an id; -1 until there is a first list.
    std::int32_t activeIndex_ = -1;
    // Shifted together with activeIndex_ when a list in front of it is removed.
    std::int32_t playingIndex_ = -1;
    // Unknown fields of the file's top message, written back on saving.
    std::string fileUnknownFields_;
    // Declared last and so destroyed first, before the signal its slot emits.
    boost::signals2::scoped_connection navigationConnection_;
};
