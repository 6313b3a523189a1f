#pragma once
// The preview graph's stream switcher for audio: takes integer PCM only.

#include "platform/graph/graph_utils.h"
#include "player/filters/c_stream_switcher_filter.h"

REELSMITH_GUID(CLSID_DsAudioSwitcherFilter, 0x02DB0DB6, 0x7256, 0x4572, 0x89, 0x53, 0x17, 0xD9,
               0xDF, 0x18, 0x75, 0xB1);

class DsAudioSwitcherFilter : public CStreamSwitcherFilter {
public:
    // *result is E_FAIL when the first input could not be made.
    explicit DsAudioSwitcherFilter(HRESULT* result);

    HRESULT CheckMediaType(const CMediaType* mt) override;
};

// The graph's audio switcher; empty when it has none.
inline ComPtr<IBaseFilter> FindAudioSwitcher(IFilterGraph2* graph) {
    return FindFilterOfClass(graph, CLSID_DsAudioSwitcherFilter);
}
