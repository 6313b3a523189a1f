#pragma once
// The application module that the program publishes for its run, so that dialogs and menus are
// taken from its resource module.

#include "platform/app_module.h"

// The published module, or null outside the program's run. Not owned.
CAppModule* GetAppModule();
void SetAppModule(CAppModule* module);
// The resource module of the published module; null (the program itself) when none is published.
HINSTANCE GetResourceInstance();
