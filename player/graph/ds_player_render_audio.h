#pragma once
// The audio renderer stage: renders the one audio pin and keeps the renderer's volume in step with
// the preview volume and mute.

#include "player/graph/ds_player_base.h"

class DsPlayerRenderAudio final : public DsPlayerBase {
public:
    explicit DsPlayerRenderAudio(DsPlayerBase* inner) : DsPlayerBase(inner) {}

    // S_FALSE without an audio pin.
    HRESULT AddRenderers() override;
    HRESULT FinishGraph() override;
    void ApplyVolume();

    // The renderer's volume in hundredths of a decibel for a level of 0 to 100.
    static long VolumeToHundredthsOfDecibel(int level);
};
