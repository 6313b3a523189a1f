/*
 * Fetches the skin manager as a raw pointer, which callers must test for null.
 */
#include "ui/shared/skin_manager.h"

#include "app/component_accessor.h"
#include "app/i_zo_ui_mgr.h"

IZoUiMgr* GetSkinManager(IZoQueryInterface* registry) {
    return ComponentAccessor<IZoUiMgr>(registry, kGlobalUseKey).GetRaw();
}
