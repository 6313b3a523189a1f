#pragma once

#include "app/component_accessor.h"
#include "playlist/playlist.h"
#include "playlist/playlists_file_data.h"

#include <boost/signals2.hpp>

#include <string>
#include <vector>

// Payload of the playlist-added signal; valid during the emission only.
struct PlaylistAddedData {
    PlaylistId playlistId = 0;
    std::wstring name;
    PlaylistId afterPlaylistId = 0;  // the playlist just before the new one, 0 when it is alone
};

// Payload of the item-added signal; valid during the emission only.
struct ItemAddedData {
    PlaylistItemId itemId = 0;
    PlaylistItemPtr item;
    PlaylistItemId afterItemId = 0;  // the entry just before the new one, 0 when it is the first
};

// Owns every playlist: an active one that the user interface shows and edits (every item operation
// acts on it) and a playing one whose current item the preview plays. Main thread only; slots run
// synchronously inside the operation that emits. Failures are reported by the results alone (0,
// false or an empty pointer) and change nothing.
class IZoPlaylistMgr {
public:
    using Position = boost::signals2::connect_position;
    using PlaylistAddedSignal = boost::signals2::signal<void(const PlaylistAddedData*)>;
    using PlaylistRenamedSignal = boost::signals2::signal<void(PlaylistId, const std::wstring&)>;
    using PlaylistIdSignal = boost::signals2::signal<void(PlaylistId)>;
    using NotifySignal = boost::signals2::signal<void()>;
    using ItemAddedSignal = boost::signals2::signal<void(const ItemAddedData*)>;
    using ItemIdSignal = boost::signals2::signal<void(PlaylistItemId)>;
    using ItemCountSignal = boost::signals2::signal<void(std::int32_t)>;
    using ItemSignal = boost::signals2::signal<void(const PlaylistItemPtr&, PlaylistItemId)>;
    using BulkRemoveSignal = boost::signals2::signal<void(bool)>;

    virtual std::int32_t GetPlaylistCount() = 0;
    virtual bool GetPlaylistName(PlaylistId id, std::wstring& name) = 0;
    virtual bool GetPlaylistAt(std::int32_t index, PlaylistId& id, std::wstring& name) = 0;
    // An empty name gives the default one; 0 when 99 playlists exist. The new playlist does not
    // become active.
    virtual PlaylistId CreatePlaylist(const std::wstring& name) = 0;
    virtual boost::signals2::connection ConnectPlaylistAdded(
        const PlaylistAddedSignal::slot_type& slot, Position position) = 0;
    virtual void RenamePlaylist(PlaylistId id, const std::wstring& name) = 0;
    virtual boost::signals2::connection ConnectPlaylistRenamed(
        const PlaylistRenamedSignal::slot_type& slot, Position position) = 0;
    // False for an unknown id and for the last playlist.
    virtual bool RemovePlaylist(PlaylistId id) = 0;
    virtual boost::signals2::connection ConnectPlaylistRemoved(
        const PlaylistIdSignal::slot_type& slot, Position position) = 0;
    // True also when the playlist is already active.
    virtual bool SelectPlaylist(PlaylistId id) = 0;
    virtual PlaylistId GetActivePlaylistId() = 0;
    virtual boost::signals2::connection ConnectActivePlaylistChanged(
        const NotifySignal::slot_type& slot, Position position) = 0;
    virtual boost::signals2::connection ConnectActivePlaylistChanging(
        const NotifySignal::slot_type& slot, Position position) = 0;
    // Appends to the playlist (0 for the active one); the new item id, 0 on failure.
    virtual PlaylistItemId AddItem(const PlaylistItemPtr& item, PlaylistId playlistId) = 0;
    virtual boost::signals2::connection ConnectItemAdded(const ItemAddedSignal::slot_type& slot,
                                                         Position position) = 0;
    // A burst of one removal (below).
    virtual void RemoveItem(PlaylistItemId id) = 0;
    // Fires only inside a burst of removals.
    virtual boost::signals2::connection ConnectItemRemoved(const ItemIdSignal::slot_type& slot,
                                                           Position position) = 0;
    // Removes the items of the active playlist that have these ids as one burst, last place first:
    // BulkRemove(true), ItemRemoved for each, the places, the playing item and the count brought
    // up to date once, then BulkRemove(false), which comes also when a slot throws meanwhile. Ids
    // not in the list are passed over; when none is, nothing is announced. Each removal costs a
    // few steps however long the list.
    virtual void RemoveItems(const std::vector<PlaylistItemId>& ids) = 0;
    virtual boost::signals2::connection ConnectBulkRemove(const BulkRemoveSignal::slot_type& slot,
                                                          Position position) = 0;
    virtual void ClearActivePlaylist() = 0;
    virtual boost::signals2::connection ConnectItemsCleared(const NotifySignal::slot_type& slot,
                                                            Position position) = 0;
    virtual boost::signals2::connection ConnectItemCountChanged(
        const ItemCountSignal::slot_type& slot, Position position) = 0;
    // From the active playlist; empty when absent.
    virtual PlaylistItemPtr GetItemById(PlaylistItemId id) = 0;
    virtual std::int32_t GetItemCount() = 0;
    // Empty and *id 0 for an index out of range; id may be null.
    virtual PlaylistItemPtr GetItemAt(std::int32_t index, PlaylistItemId* id) = 0;
    // Clients call it after changing an item's fields.
    virtual void NotifyItemChanged(PlaylistItemId id) = 0;
    virtual boost::signals2::connection ConnectItemChanged(const ItemSignal::slot_type& slot,
                                                           Position position) = 0;
    virtual bool SetPlayingItem(PlaylistId playlistId, PlaylistItemId itemId) = 0;
    // Empty and *id 0 when nothing plays; id may be null.
    virtual PlaylistItemPtr GetPlayingItem(PlaylistItemId* id) = 0;
    virtual boost::signals2::connection ConnectPlayingItemChanged(const ItemSignal::slot_type& slot,
                                                                  Position position) = 0;
    virtual boost::signals2::connection ConnectPlayingPlaylistChanged(
        const NotifySignal::slot_type& slot, Position position) = 0;
    // 0 when none.
    virtual PlaylistId GetPlayingPlaylistId() = 0;
    virtual boost::signals2::connection ConnectNavigationChanged(
        const NotifySignal::slot_type& slot, Position position) = 0;
    // Next and previous follow the play order of the navigation component, asked anew each time.
    virtual bool HasNextItem() = 0;
    virtual bool MoveToNextItem() = 0;
    virtual bool HasPreviousItem() = 0;
    virtual bool MoveToPreviousItem() = 0;
    // The item that next or previous would reach, without moving; id may be null.
    virtual PlaylistItemPtr PeekAdjacentItem(bool next, PlaylistItemId* id) = 0;
    virtual ~IZoPlaylistMgr() = default;
};

class ZoPlaylistMgrEmpty final : public IZoPlaylistMgr {
public:
    std::int32_t GetPlaylistCount() override { return 0; }
    bool GetPlaylistName(PlaylistId, std::wstring&) override { return false; }
    bool GetPlaylistAt(std::int32_t, PlaylistId&, std::wstring&) override { return false; }
    PlaylistId CreatePlaylist(const std::wstring&) override { return 0; }
    boost::signals2::connection ConnectPlaylistAdded(const PlaylistAddedSignal::slot_type&,
                                                     Position) override {
        return {};
    }
    void RenamePlaylist(PlaylistId, const std::wstring&) override {}
    boost::signals2::connection ConnectPlaylistRenamed(const PlaylistRenamedSignal::slot_type&,
                                                       Position) override {
        return {};
    }
    bool RemovePlaylist(PlaylistId) override { return false; }
    boost::signals2::connection ConnectPlaylistRemoved(const PlaylistIdSignal::slot_type&,
                                                       Position) override {
        return {};
    }
    bool SelectPlaylist(PlaylistId) override { return false; }
    PlaylistId GetActivePlaylistId() override { return 0; }
    boost::signals2::connection ConnectActivePlaylistChanged(const NotifySignal::slot_type&,
                                                             Position) override {
        return {};
    }
    boost::signals2::connection ConnectActivePlaylistChanging(const NotifySignal::slot_type&,
                                                              Position) override {
        return {};
    }
    PlaylistItemId AddItem(const PlaylistItemPtr&, PlaylistId) override { return 0; }
    boost::signals2::connection ConnectItemAdded(const ItemAddedSignal::slot_type&,
                                                 Position) override {
        return {};
    }
    void RemoveItem(PlaylistItemId) override {}
    boost::signals2::connection ConnectItemRemoved(const ItemIdSignal::slot_type&,
                                                   Position) override {
        return {};
    }
    void RemoveItems(const std::vector<PlaylistItemId>&) override {}
    boost::signals2::connection ConnectBulkRemove(const BulkRemoveSignal::slot_type&,
                                                  Position) override {
        return {};
    }
    void ClearActivePlaylist() override {}
    boost::signals2::connection ConnectItemsCleared(const NotifySignal::slot_type&,
                                                    Position) override {
        return {};
    }
    boost::signals2::connection ConnectItemCountChanged(const ItemCountSignal::slot_type&,
                                                        Position) override {
        return {};
    }
    PlaylistItemPtr GetItemById(PlaylistItemId) override { return {}; }
    std::int32_t GetItemCount() override { return 0; }
    PlaylistItemPtr GetItemAt(std::int32_t, PlaylistItemId*) override { return {}; }
    void NotifyItemChanged(PlaylistItemId) override {}
    boost::signals2::connection ConnectItemChanged(const ItemSignal::slot_type&,
                                                   Position) override {
        return {};
    }
    bool SetPlayingItem(PlaylistId, PlaylistItemId) override { return false; }
    PlaylistItemPtr GetPlayingItem(PlaylistItemId*) override { return {}; }
    boost::signals2::connection ConnectPlayingItemChanged(const ItemSignal::slot_type&,
                                                          Position) override {
        return {};
    }
    boost::signals2::connection ConnectPlayingPlaylistChanged(const NotifySignal::slot_type&,
                                                              Position) override {
        return {};
    }
    PlaylistId GetPlayingPlaylistId() override { return 0; }
    boost::signals2::connection ConnectNavigationChanged(const NotifySignal::slot_type&,
                                                         Position) override {
        return {};
    }
    bool HasNextItem() override { return false; }
    bool MoveToNextItem() override { return false; }
    bool HasPreviousItem() override { return false; }
    bool MoveToPreviousItem() override { return false; }
    PlaylistItemPtr PeekAdjacentItem(bool, PlaylistItemId*) override { return {}; }
};

template <>
struct ComponentTraits<IZoPlaylistMgr> {
    static constexpr const char* kName = "ZoPlaylistMgr";
    using Empty = ZoPlaylistMgrEmpty;
};
