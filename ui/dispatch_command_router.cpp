/*
 * Maps command ids to calls on a DispatchCommandTarget. Both entry points end in RouteRows, which
 * walks kCommands from the top, lets each row's route accept or refuse the command, and runs the
 * first handler that fits. A refused command does not end the search, and one that no row takes is
 * answered with false so that the caller can pass it on. Nothing is stored between calls; the
 * handlers get their target as an argument.
 */
#include "ui/dispatch_command_router.h"

#include "player/dshow_player_wrapper_file.h"
#include "ui/dispatch_command_target.h"
#include "ui/playlist_commands.h"
#include "ui/shared/command_ids.h"

#include <iterator>

namespace {

enum class Route {
    Always,
    PlainOnly,   // notification code 0: menu items and buttons, not accelerators
    HostedOnly,  // only as a message to the hosted dialog
};

// An inclusive range of ids; a single command has first equal to last. The handler is a plain
// function pointer, so the lambdas in the table cannot capture anything and must reach their state
// through target.
struct CommandRow {
    UINT first;
    UINT last;
    Route route;
    void (*handle)(DispatchCommandTarget& target, UINT id);
};

// Playlist rows fetch the commands object at each call, so the table holds no reference to it.
PlaylistCommands& P(DispatchCommandTarget& t) { return t.Playlist(); }

// In routing order; the first row whose range holds the id and whose route fits handles it. Ids not
// listed (the convert commands, Select All, 43171..43173, 43194..43196) are left to others.
constexpr CommandRow kCommands[] = {
    {ID_APP_ABOUT, ID_APP_ABOUT, Route::Always,
     [](DispatchCommandTarget& t, UINT) { t.ShowAbout(); }},
    {ID_REMOVE_SELECTED, ID_REMOVE_SELECTED, Route::PlainOnly,
     [](DispatchCommandTarget& t, UINT) { P(t).RemoveSelected(); }},
    {ID_REMOVE_ALL, ID_REMOVE_ALL, Route::PlainOnly,
     [](DispatchCommandTarget& t, UINT) { P(t).RemoveAll(); }},
    {ID_PLAY, ID_PLAY, Route::PlainOnly, [](DispatchCommandTarget& t, UINT) { P(t).Play(); }},
    {ID_PAUSE, ID_PAUSE, Route::PlainOnly,
     [](DispatchCommandTarget& t, UINT) { P(t).TogglePause(); }},
    {ID_NEXT, ID_NEXT, Route::PlainOnly, [](DispatchCommandTarget& t, UINT) { P(t).PlayNext(); }},
    {ID_STOP, ID_STOP, Route::PlainOnly, [](DispatchCommandTarget& t, UINT) { P(t).Stop(); }},
    {ID_PREVIOUS, ID_PREVIOUS, Route::PlainOnly,
     [](DispatchCommandTarget& t, UINT) { P(t).PlayPrevious(); }},
    {ID_MUTE, ID_MUTE, Route::PlainOnly, [](DispatchCommandTarget& t, UINT) { P(t).Mute(); }},
    {ID_UNMUTE, ID_UNMUTE, Route::PlainOnly, [](DispatchCommandTarget& t, UINT) { P(t).Unmute(); }},
    {ID_PLAY_PAUSE_UNUSED, ID_PLAY_PAUSE, Route::PlainOnly,
     [](DispatchCommandTarget& t, UINT) { P(t).TogglePlayPause(); }},
    {ID_OPEN_FOLDER, ID_OPEN_FOLDER, Route::PlainOnly,
     [](DispatchCommandTarget& t, UINT) { P(t).OpenContainingFolder(); }},
    {ID_NAVIGATE_FIRST, ID_NAVIGATE_LAST, Route::PlainOnly,
     [](DispatchCommandTarget& t, UINT id) {
         // Passes the offset in the range: ID_NAVIGATE_FIRST gives 0 and the id after it 1. The
         // ids must stay consecutive and in the order of the navigation values.
         P(t).SetNavigation(static_cast<int>(id - ID_NAVIGATE_FIRST));
     }},
    // The panel relays the other three level icons as this one.
    {ID_VOLUME_ICON_LAST, ID_VOLUME_ICON_LAST, Route::PlainOnly,
     [](DispatchCommandTarget& t, UINT) { P(t).ToggleMute(); }},
    {ID_PLAY_SELECTED, ID_PLAY_SELECTED, Route::PlainOnly,
     [](DispatchCommandTarget& t, UINT) { P(t).PlaySelected(); }},
    {kPlayerReservedFirst, kSubtitleSeparator, Route::PlainOnly,
     [](DispatchCommandTarget& t, UINT id) { P(t).PlayerMenuCommand(id); }},
    {ID_HELP_ONLINE, ID_HELP_ONLINE, Route::Always,
     [](DispatchCommandTarget& t, UINT) { t.OpenOnlineHelp(); }},
    {ID_CHECK_UPDATES, ID_CHECK_UPDATES, Route::Always,
     [](DispatchCommandTarget& t, UINT) { t.CheckForUpdates(); }},
    {ID_SHOW_LOG, ID_SHOW_LOG, Route::Always, [](DispatchCommandTarget& t, UINT) { t.ShowLog(); }},
    {ID_OPTIONS, ID_OPTIONS, Route::Always,
     [](DispatchCommandTarget& t, UINT) { t.ShowOptions(); }},
    {ID_ADD_FILES, ID_ADD_FILES, Route::Always,
     [](DispatchCommandTarget& t, UINT) { t.AddFiles(); }},
    {ID_ADD_DIRECTORY, ID_ADD_DIRECTORY, Route::Always,
     [](DispatchCommandTarget& t, UINT) { t.AddDirectory(); }},
    {ID_APP_EXIT, ID_APP_EXIT, Route::Always,
     [](DispatchCommandTarget& t, UINT) { t.RequestClose(); }},
    {ID_CLOSE_DIALOG, ID_CLOSE_DIALOG, Route::HostedOnly,
     [](DispatchCommandTarget& t, UINT) { t.RequestClose(); }},
    {ID_PRODUCT_FIRST, ID_PRODUCT_LAST, Route::Always,
     [](DispatchCommandTarget& t, UINT id) { t.RunProductCommand(id); }},
    {ID_LANGUAGE_FIRST, ID_LANGUAGE_LAST, Route::Always,
     [](DispatchCommandTarget& t, UINT id) { t.SelectLanguageCommand(id); }},
};

// plain tells whether the notification code was 0; source matters to HostedOnly rows alone.
// PlainOnly also serves as the mark of a track-list or playback command: playlistOnly admits just
// those rows, so giving another command this route would open it to DispatchPlaylistCommand as
// well.
bool RouteRows(DispatchCommandTarget& target, UINT id, bool plain, CommandSource source,
               bool playlistOnly) {
    for (const CommandRow& row : kCommands) {
        if (id < row.first || id > row.last) continue;
        if (playlistOnly && row.route != Route::PlainOnly) continue;
        // An accelerator arrives with the code 1, so ID_PLAY from a key matches its row, is
        // refused here and finally gets false.
        if (row.route == Route::PlainOnly && !plain) continue;
        if (row.route == Route::HostedOnly && source != CommandSource::HostedDialog) continue;
        row.handle(target, id);
        // True says that a handler ran, not that it succeeded, as handlers return nothing.
        return true;
    }
    return false;
}

}  // namespace

bool RouteDispatchCommand(DispatchCommandTarget& target, WPARAM wParam, CommandSource source) {
    // The low word of wParam is the command id, the high word the notification code.
    return RouteRows(target, LOWORD(wParam), HIWORD(wParam) == 0, source, /*playlistOnly=*/false);
}

bool DispatchPlaylistCommand(DispatchCommandTarget& target, UINT id) {
    // A bare id has no notification code, so it counts as plain. The source given has no effect,
    // because playlistOnly has already ruled out the HostedOnly rows.
    return RouteRows(target, id, /*plain=*/true, CommandSource::HostedDialog,
                     /*playlistOnly=*/true);
}
