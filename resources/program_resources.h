#pragma once
// The program's own dialogs, menus and strings (built-in English), compiled from reelsmith.zrc.

#include "platform/resource_module.h"

const ResourceTable* GetProgramResourceTable();
