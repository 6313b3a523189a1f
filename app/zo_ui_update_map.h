#pragma once

#include "app/component_accessor.h"
#include "app/i_zo_ui_update.h"

// Mixin of a window class that owns commands: registers the table that Owner::GetUiUpdateMap()
// returns (ended by a row whose first id is 0) with the command-state component for the lifetime of
// the object. Main thread.
template <class Owner>
class ZoUiUpdateMap {
public:
    ZoUiUpdateMap() {
        auto update = GetComponent<IZoUiUpdate>();
        for (const UiUpdateRange* row = Owner::GetUiUpdateMap(); row->first != 0; ++row) {
            const WORD type = static_cast<WORD>(row->flags & 0xFFFF);
            for (UINT id = row->first; id <= row->last; ++id) {
                update->AddUpdateElement(id, type);
                if (row->flags & 0x100) update->Enable(id, /*enable=*/false, /*force=*/false);
            }
        }
    }
    ~ZoUiUpdateMap() {
        auto update = GetComponent<IZoUiUpdate>();
        for (const UiUpdateRange* row = Owner::GetUiUpdateMap(); row->first != 0; ++row)
            for (UINT id = row->first; id <= row->last; ++id) update->RemoveUpdateElement(id);
    }
    ZoUiUpdateMap(const ZoUiUpdateMap&) = delete;
    ZoUiUpdateMap& operator=(const ZoUiUpdateMap&) = delete;
};
