#pragma once
// The preview graph's stream switcher for audio: takes integer PCM only.

#include "player/filters/c_stream_switcher_filter.h"

class DsAudioSwitcherFilter : public CStreamSwitcherFilter {
public:
    // *result is E_FAIL when the first input could not be made.
    explicit DsAudioSwitcherFilter(HRESULT* result);

    HRESULT CheckMediaType(const CMediaType* mt) override;
};
