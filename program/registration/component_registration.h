#pragma once

#include "platform/win_types.h"

// Registers every component of the program with the process-wide registry, in one fixed order, and
// sets the initialisation parameters decided at start-up. Called once, on the main thread, before
// the run routine.
void RegisterComponents(HINSTANCE instance);
