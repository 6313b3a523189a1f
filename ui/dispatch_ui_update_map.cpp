/*
 * Pairs the dispatch window's command ids with the elements that carry their state, in one
 * constant table. Callers get a pointer to the first row and no length, so they must walk to the
 * closing zero row.
 */
#include "ui/dispatch_ui_update_map.h"

#include "ui/shared/command_ids.h"

namespace {

// Separate bits, so one row can name several elements: kMenu | kToolBar is 9, all three together
// 13.
constexpr std::uint32_t kMenu = 1;
constexpr std::uint32_t kControl = 4;
constexpr std::uint32_t kToolBar = 8;

constexpr UiUpdateRange Row(UINT id, std::uint32_t flags) { return {id, id, flags}; }

// New rows go above the zero row; a walk that stops at id 0 would not reach any placed after it.
constexpr UiUpdateRange kRows[] = {
    Row(ID_ADD_FILES, kMenu | kToolBar),
    Row(ID_ADD_DIRECTORY, kMenu | kToolBar),
    Row(ID_SELECT_ALL, kMenu),
    Row(ID_REMOVE_SELECTED, kMenu | kToolBar),
    Row(ID_REMOVE_ALL, kMenu | kToolBar),
    Row(ID_CONVERT_CHECKED, kToolBar),
    Row(ID_CONVERT_ALL, kToolBar),
    Row(ID_MUTE, kToolBar),
    Row(ID_UNMUTE, kToolBar),
    Row(ID_VOLUME_ICON_FIRST, kControl),
    Row(ID_VOLUME_ICON_FIRST + 1, kControl),
    Row(ID_VOLUME_ICON_FIRST + 2, kControl),
    Row(ID_VOLUME_ICON_LAST, kControl),
    Row(ID_PREVIOUS, kMenu | kControl | kToolBar),
    Row(ID_NEXT, kMenu | kControl | kToolBar),
    Row(ID_PLAY, kToolBar),
    Row(ID_PLAY_PAUSE, kControl | kToolBar),
    Row(ID_PAUSE, kToolBar),
    Row(ID_STOP, kControl | kToolBar),
    Row(ID_NAVIGATE_FIRST + 1, kControl),
    Row(ID_NAVIGATE_LAST, kControl),
    Row(ID_STATE_ONLY_FIRST, kMenu),
    Row(ID_STATE_ONLY_FIRST + 1, kMenu),
    Row(ID_STATE_ONLY_LAST, kMenu),
    Row(ID_PLAY_SELECTED, kMenu),
    Row(ID_OPEN_FOLDER, kMenu),
    {0, 0, 0},
};

}  // namespace

const UiUpdateRange* GetDispatchUiUpdateMap() { return kRows; }
