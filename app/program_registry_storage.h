#pragma once

#include "app/i_zo_program_info.h"

#include <string>

// Keeps the registry's hives in the program's roaming data folder (<config>/<maker>/<product>), so
// that settings survive the run. Called once by the entry point before the components exist;
// without it the registry lives in memory for the run.
void UseProgramRegistryStorage(const IZoProgramInfo& info);

// Why the user's settings will not outlast this run, as a line for the log window, or empty when
// they will: no configuration folder, a settings file that can only be read, or one that is not
// used at all. Said at start on stderr already, before the log window listens. Opens the
// current user's hive when it is not open yet. Main thread.
std::wstring SettingsStorageNotice();
