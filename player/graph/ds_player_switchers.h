#pragma once
// The switcher stage: one video pin, and one audio pin (several join in the audio switcher).

#include "player/graph/ds_player_base.h"

class DsPlayerSwitchers final : public DsPlayerBase {
public:
    explicit DsPlayerSwitchers(DsPlayerBase* inner) : DsPlayerBase(inner) {}

    // E_FAIL when neither kind has a pin.
    HRESULT AddSwitchers() override;
    ComPtr<IPin> ReducePins(bool video);
};
