#pragma once
// The graph's builder callback: keeps filters that must not play previews out of intelligent
// connect.

#include "platform/graph/c_unknown.h"
#include "platform/graph/graph_interfaces.h"

// The system's DTV-DVD audio decoder, refused whenever the graph picks filters itself.
REELSMITH_GUID(CLSID_DtvDvdAudioDecoder, 0xE1F1A0B8, 0xBEEE, 0x490D, 0xBA, 0x7C, 0x06, 0x6C, 0x40,
               0xB5, 0xE2, 0xB9);

class DsFilterExceptions final : public CUnknown, public IAMGraphBuilderCallback {
public:
    DsFilterExceptions();

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    HRESULT SelectedFilter(void* moniker) override;
    // E_FAIL for the refused decoder; S_OK otherwise, also when the class cannot be read.
    HRESULT CreatedFilter(IBaseFilter* filter) override;
};
