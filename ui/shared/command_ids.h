#pragma once
// WM_COMMAND ids of the menus, tool bars, accelerators and player buttons, and the private window
// messages of the main window family. Every id that reaches the dispatch window is routed by the
// table in ui/dispatch_command_router.cpp.

#include "app_ui/zo_base_logic.h"  // WM_APP_NOTIFY, WM_APP_GET_DIALOG_ID, WM_APP_SHOW_ON_START (0x8114, 0x8150, 0x8151)
#include "platform/win_types.h"

// Menu 101 (Tools, Help).
inline constexpr UINT ID_HELP_ONLINE = 42781;
inline constexpr UINT ID_CHECK_UPDATES = 42788;
inline constexpr UINT ID_SHOW_LOG = 42789;
inline constexpr UINT ID_OPTIONS = 42790;
inline constexpr UINT ID_LANGUAGE_FIRST = 42791;
inline constexpr UINT ID_LANGUAGE_LAST = 43100;
inline constexpr UINT ID_PRODUCT_FIRST = 43101;
inline constexpr UINT ID_PRODUCT_LAST = 43150;

// Track list, main tool bar and player panel.
inline constexpr UINT ID_ADD_FILES = 43151;
inline constexpr UINT ID_ADD_DIRECTORY = 43152;
inline constexpr UINT ID_REMOVE_SELECTED = 43153;
inline constexpr UINT ID_REMOVE_ALL = 43154;
inline constexpr UINT ID_PLAY = 43160;
inline constexpr UINT ID_PAUSE = 43161;
inline constexpr UINT ID_NEXT = 43162;
inline constexpr UINT ID_STOP = 43163;
inline constexpr UINT ID_PREVIOUS = 43164;
inline constexpr UINT ID_MUTE = 43165;
inline constexpr UINT ID_UNMUTE = 43166;
inline constexpr UINT ID_PLAY_PAUSE_UNUSED = 43168;  // has a state, nothing sends it
inline constexpr UINT ID_PLAY_PAUSE = 43169;
inline constexpr UINT ID_SELECT_ALL = 43170;
inline constexpr UINT ID_STATE_ONLY_FIRST = 43171;  // 43171..43173: state rows only
inline constexpr UINT ID_STATE_ONLY_LAST = 43173;
inline constexpr UINT ID_OPEN_FOLDER = 43181;
inline constexpr UINT ID_CONVERT_CHECKED = 43184;
inline constexpr UINT ID_CONVERT_ALL = 43185;
inline constexpr UINT ID_NAVIGATE_FIRST = 43186;  // + play mode 0..3
inline constexpr UINT ID_NAVIGATE_LAST = 43189;
inline constexpr UINT ID_VOLUME_ICON_FIRST = 43194;  // + level 0..3
inline constexpr UINT ID_VOLUME_ICON_LAST = 43197;
inline constexpr UINT ID_PLAY_SELECTED = 43201;
inline constexpr UINT ID_APP_ABOUT = 57664;
inline constexpr UINT ID_APP_EXIT = 57665;
inline constexpr UINT ID_CLOSE_DIALOG = 8;  // IDCLOSE, sent to the main dialog

// Private window messages.
inline constexpr UINT WM_APP_LINK = 0x8000;
inline constexpr UINT WM_APP_GRAPH_NOTIFY = 0x8140;
// wParam: address of the asker's exit-pending flag (a bool), carried at full pointer width.
inline constexpr UINT WM_APP_CLOSE_QUERY = 0x8159;
inline constexpr UINT WM_APP_DEFERRED_START = 0x815C;
inline constexpr UINT WM_APP_REINIT_RESIZE = 0x81B4;

// The notification code a splitter posts with its bar's id after the split moved.
inline constexpr WORD kSplitterMovedCode = 0x400;
