#pragma once
// The decoder stage: a decoder behind every compressed video and audio pin; uncompressed pins pass.

#include "player/graph/ds_player_base.h"

class DsPlayerDecoders final : public DsPlayerBase {
public:
    explicit DsPlayerDecoders(DsPlayerBase* inner) : DsPlayerBase(inner) {}

    // VFW_E_CANNOT_LOAD_SOURCE_FILTER without any pin, VFW_E_NO_DECOMPRESSOR when nothing decodes.
    HRESULT AddDecoders() override;
    void DecodePins(bool video);

    // Video with fixed-size samples and no temporal compression in a VideoInfo format, or integer
    // PCM in a WAVEFORMATEX.
    static bool IsUncompressed(IPin* pin, bool video);
};
