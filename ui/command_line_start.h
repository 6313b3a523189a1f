#pragma once
// How a start with files on the command line differs from a plain one: the list of those files is
// neither loaded from nor saved to the playlists file, the active preset is neither restored nor
// stored, the files are opened and the named preset becomes current. Main thread.

#include "app/i_zo_query_interface.h"
#include "ui/command_line_request.h"

class IZoRsPresets;

// With paths, tells the playlist and preset components not to keep their state; without paths
// nothing changes. Called by the registration sequence, before anything can ask for either.
void PrepareCommandLineStart(IZoQueryInterface* registry, const CommandLineRequest& request);

// After the main window is built: opens the paths in the current list and, when a preset name came
// with them, makes it current. Without paths nothing happens, whatever the name.
void ApplyCommandLineStart(IZoQueryInterface* registry, const CommandLineRequest& request);

// Makes the last catalogue preset whose name equals the given one, ignoring case, current. False
// and no change when none matches.
bool SelectPresetByName(IZoRsPresets& presets, const std::wstring& name);
