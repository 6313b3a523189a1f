#pragma once
// The dispatch window's command-state rows: which ids the command-state component keeps, and on
// which elements (1 menu item, 4 dialog control, 8 tool-bar button). Ended by a row with id 0.

#include "app/i_zo_ui_update.h"

const UiUpdateRange* GetDispatchUiUpdateMap();
