#pragma once
// The adding-progress dialog ("Adding in progress..."): a moving progress bar, a line of text for
// the last file found, and "Cancel". Created hidden; it shows itself when the work lasts.

#include "platform/resource_module.h"

constexpr int IDD_PLAYLIST_FILL = 11201;
constexpr int IDC_PLAYLIST_FILL_PROGRESS = 11211;
constexpr int IDC_PLAYLIST_FILL_TEXT = 11212;

const DialogTemplate& PlaylistFillDialogTemplate();
