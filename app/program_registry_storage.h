#pragma once

#include "app/i_zo_program_info.h"

// Keeps the registry's hives in the program's roaming data folder (<config>/<maker>/<product>), so
// that settings survive the run. Called once by the entry point before the components exist;
// without it the registry lives in memory for the run.
void UseProgramRegistryStorage(const IZoProgramInfo& info);
