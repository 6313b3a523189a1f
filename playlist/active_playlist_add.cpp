#include "playlist/active_playlist_add.h"

#include "playlist/i_zo_playlist_mgr.h"

PlaylistItemId AddToActivePlaylist(IZoPlaylistMgr& manager,
                                   const std::vector<PlaylistItemPtr>& items, bool replace) {
    if (replace) manager.ClearActivePlaylist();
    PlaylistItemId firstId = 0;
    // Told by the manager as it adds, so an item it refuses is not taken for the first.
    boost::signals2::scoped_connection catchFirst = manager.ConnectItemAdded(
        [&firstId](const ItemAddedData* data) {
            if (firstId == 0 && data) firstId = data->itemId;
        },
        boost::signals2::at_back);
    for (const PlaylistItemPtr& item : items) manager.AddItem(item, 0);
    return firstId;
}
