#pragma once
// The track-list and playback commands that the dispatch window carries out: removing tracks,
// opening their folder, playing the focused track and the player panel's buttons. Each call
// reaches its components anew, so a missing one answers through its null object. Main thread.

#include "app/i_zo_query_interface.h"
#include "platform/win_types.h"

#include <functional>
#include <set>
#include <string>

class PlaylistCommands {
public:
    // Opens a folder with the given files selected.
    using OpenFolderFunction =
        std::function<void(const std::wstring& folder, const std::set<std::wstring>& files)>;

    PlaylistCommands(IZoQueryInterface* registry, OpenFolderFunction openFolder);

    // Clears the list when every row is selected, else removes the selected tracks last row first,
    // as one burst of removals.
    void RemoveSelected();
    void RemoveAll();
    void OpenContainingFolder();
    // Makes the focused track the playing one and restarts the preview.
    void PlaySelected();
    void Play();
    void TogglePause();
    void PlayNext();
    void Stop();
    void PlayPrevious();
    void TogglePlayPause();
    void Mute();
    void Unmute();
    void ToggleMute();
    // mode 0 in order, 1 repeat all, 2 repeat one, 3 shuffle.
    void SetNavigation(int mode);
    // A line of the playing file's stream, subtitle or chapter menu: handed to the player.
    void PlayerMenuCommand(UINT id);

private:
    IZoQueryInterface* registry_;
    OpenFolderFunction openFolder_;
};
