#pragma once

#include "playlist/playlist.h"

#include <functional>
#include <vector>

class IZoQueryInterface;

// One add of ready items to the active playlist, run whole or in steps with the message loop
// turning between them: the playlist is cleared first when the add replaces it, the items are
// appended in order, and a replacing add starts playback at the first item the manager took once
// all are in. An add of two items or more is told to `bulk`, true before its first item and false
// when it ends, also when it is stopped. An empty add does nothing at all. Main thread.
class ActivePlaylistAdd {
public:
    using BulkNotice = std::function<void(bool)>;
    // Asked after each item: true ends the step.
    using StepOver = std::function<bool()>;

    ActivePlaylistAdd(IZoQueryInterface* registry, const char* useKey,
                      std::vector<PlaylistItemPtr> items, bool replaceAndPlay, BulkNotice bulk);
    // An add that has not ended is stopped.
    ~ActivePlaylistAdd();
    ActivePlaylistAdd(const ActivePlaylistAdd&) = delete;
    ActivePlaylistAdd& operator=(const ActivePlaylistAdd&) = delete;

    // Appends items until all are in or stepOver answers true (every item when it is empty); once
    // all are in, plays where asked and ends the add. True when the add has ended.
    bool Continue(const StepOver& stepOver = {});
    // Ends the add where it stands: nothing more is added and nothing plays. Also from within a
    // step (a listener of the manager's signals): the step adds nothing after it.
    void Stop();

private:
    void Start();
    void End();

    IZoQueryInterface* registry_;
    const char* useKey_;
    std::vector<PlaylistItemPtr> items_;
    std::size_t next_ = 0;
    bool replaceAndPlay_;
    BulkNotice bulk_;
    bool started_ = false;
    bool bulkTold_ = false;
    bool ended_ = false;
    PlaylistItemId firstId_ = 0;
};
