/*
 * Answers questions about a filter graph by walking snapshots of its filters and pins and asking
 * each one over COM. The direction and connection tests at the top are the base for pin lookup,
 * counting and the upstream search, and the renderer search builds on pin lookup. Found objects
 * are handed out with a reference the receiver owns, and a search without a match gives null or
 * E_FAIL. The media type and seeking helpers also clean up what they borrow: type blocks are freed
 * and the time format is put back.
 */
#include "platform/graph/graph_utils.h"

#include "platform/graph/com_runtime.h"
#include "platform/graph/graph_enumeration.h"

// A failed query matches neither direction, and the short circuit keeps d from being read unset.
bool PinHasDirection(IPin* pin, PIN_DIRECTION direction) {
    PIN_DIRECTION d;
    return SUCCEEDED(pin->QueryDirection(&d)) && d == direction;
}

// An unconnected pin makes ConnectedTo fail. The peer's reference is dropped on return.
bool PinIsConnected(IPin* pin) {
    ComPtr<IPin> peer;
    return SUCCEEDED(pin->ConnectedTo(peer.Out()));
}

// Takes the first pin in enumeration order, connected or not.
HRESULT GetPin(IBaseFilter* filter, PIN_DIRECTION direction, IPin** out) {
    if (!filter || !out) {
        return E_POINTER;
    }
    *out = nullptr;
    for (ComPtr<IPin>& pin : PinsOf(filter)) {
        if (PinHasDirection(pin.Get(), direction)) {
            *out = pin.Detach();
            return S_OK;
        }
    }
    return E_FAIL;
}

ComPtr<IPin> GetInputPin(IBaseFilter* filter) {
    ComPtr<IPin> pin;
    // The result can be ignored because a failure leaves pin null.
    GetPin(filter, PINDIR_INPUT, pin.Out());
    return pin;
}

ComPtr<IPin> GetOutputPin(IBaseFilter* filter) {
    ComPtr<IPin> pin;
    GetPin(filter, PINDIR_OUTPUT, pin.Out());
    return pin;
}

int CountFilterPins(IBaseFilter* filter, int* inputs, int* outputs, int* connectedInputs,
                    int* connectedOutputs) {
    // Slots: inputs, outputs, connected inputs, connected outputs. One connected input and two
    // outputs, one of them connected, give {1, 2, 1, 1} and a return value of 3.
    int counts[4] = {};
    for (const ComPtr<IPin>& pin : PinsOf(filter)) {
        bool isInput = PinHasDirection(pin.Get(), PINDIR_INPUT);
        bool connected = PinIsConnected(pin.Get());
        ++counts[isInput ? 0 : 1];
        if (connected) {
            ++counts[isInput ? 2 : 3];
        }
    }
    int* targets[4] = {inputs, outputs, connectedInputs, connectedOutputs};
    for (int i = 0; i < 4; ++i) {
        // Callers pass null for counts they don't need.
        if (targets[i]) {
            *targets[i] = counts[i];
        }
    }
    return counts[0] + counts[1];
}

void RemoveIfUnconnected(IFilterGraph2* graph, IBaseFilter* filter) {
    int connectedInputs = 0;
    int connectedOutputs = 0;
    CountFilterPins(filter, nullptr, nullptr, &connectedInputs, &connectedOutputs);
    // A filter without pins meets this condition too and is removed.
    if (connectedInputs == 0 && connectedOutputs == 0) {
        graph->RemoveFilter(filter);
    }
}

// With an input given, only that pin is examined; otherwise the first connected input wins.
// Passing an output pin gives null.
ComPtr<IPin> UpstreamPinOf(IBaseFilter* filter, IPin* input) {
    std::vector<ComPtr<IPin>> pins;
    if (input) {
        pins.emplace_back(input);
    } else {
        pins = PinsOf(filter);
    }
    for (const ComPtr<IPin>& pin : pins) {
        if (!PinHasDirection(pin.Get(), PINDIR_INPUT)) {
            continue;
        }
        ComPtr<IPin> peer;
        if (SUCCEEDED(pin->ConnectedTo(peer.Out())) && peer) {
            return peer;
        }
    }
    return {};
}

ComPtr<IBaseFilter> UpstreamFilterOf(IBaseFilter* filter, IPin* input) {
    return FilterOfPin(UpstreamPinOf(filter, input).Get());
}

ComPtr<IBaseFilter> FilterOfPin(IPin* pin) {
    PIN_INFO info{};
    if (!pin || FAILED(pin->QueryPinInfo(&info))) {
        return {};
    }
    // QueryPinInfo already added a reference, so Attach takes it over; adding another would leak
    // the filter.
    return ComPtr<IBaseFilter>::Attach(info.pFilter);
}

std::wstring PinName(IPin* pin) {
    PIN_INFO info{};
    if (!pin || FAILED(pin->QueryPinInfo(&info))) {
        return {};
    }
    // Only the name is wanted, but the query also returned a filter reference that must be given
    // back.
    if (info.pFilter) {
        info.pFilter->Release();
    }
    // Ends the text even if the pin filled the whole array.
    info.achName[MAX_PIN_NAME - 1] = L'\0';
    return info.achName;
}

ComPtr<IPin> FirstFreeInputPin(IBaseFilter* filter) {
    for (const ComPtr<IPin>& pin : PinsOf(filter)) {
        if (PinHasDirection(pin.Get(), PINDIR_INPUT) && !PinIsConnected(pin.Get())) {
            return pin;
        }
    }
    return {};
}

// Recognises the renderer by its place, not its class: no output pins, and a first input connected
// with a video type. In a source, decoder, renderer chain the first two are skipped for having
// outputs.
HRESULT FindVideoRenderer(IFilterGraph2* graph, IBaseFilter** out) {
    if (!graph || !out) {
        return E_POINTER;
    }
    *out = nullptr;
    for (ComPtr<IBaseFilter>& filter : FiltersOf(graph)) {
        if (GetOutputPin(filter.Get())) {
            continue;
        }
        ComPtr<IPin> input = GetInputPin(filter.Get());
        AM_MEDIA_TYPE mt{};
        if (!input || FAILED(input->ConnectionMediaType(&mt))) {
            continue;
        }
        bool video = mt.majortype == MEDIATYPE_Video;
        // The major type is read first, then the format block is freed on both outcomes.
        FreeMediaType(mt);
        if (video) {
            *out = filter.Detach();
            return S_OK;
        }
    }
    return E_FAIL;
}

ComPtr<IBaseFilter> FindFilterOfClass(IFilterGraph2* graph, REFCLSID clsid) {
    for (const ComPtr<IBaseFilter>& filter : FiltersOf(graph)) {
        CLSID own{};
        // Several instances of a class may be present; the first one enumerated is returned.
        if (SUCCEEDED(filter->GetClassID(&own)) && own == clsid) {
            return filter;
        }
    }
    return {};
}

HRESULT GetSeekingTime(IMediaSeeking* seeking, REFERENCE_TIME* out, bool duration) {
    if (!seeking) {
        return E_NOINTERFACE;
    }
    if (!out) {
        return E_POINTER;
    }
    *out = 0;
    // Compares with S_OK because an unsupported format is reported as S_FALSE, which SUCCEEDED
    // would accept.
    if (seeking->IsFormatSupported(&TIME_FORMAT_MEDIA_TIME) != S_OK) {
        return E_NOINTERFACE;
    }
    GUID previous{};
    HRESULT hr = seeking->GetTimeFormat(&previous);
    if (FAILED(hr)) {
        return hr;
    }
    bool switched = previous != TIME_FORMAT_MEDIA_TIME;
    if (switched) {
        hr = seeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
        if (FAILED(hr)) {
            return hr;
        }
    }
    LONGLONG value = 0;
    HRESULT readResult = duration ? seeking->GetDuration(&value)
                                  : seeking->GetCurrentPosition(&value);
    // Restored before the reading is checked, so a failed read doesn't leave the caller's format
    // changed. If both fail, the read error is reported.
    HRESULT restoreResult = switched ? seeking->SetTimeFormat(&previous) : S_OK;
    if (FAILED(readResult)) {
        return readResult;
    }
    if (FAILED(restoreResult)) {
        return restoreResult;
    }
    *out = value;
    return S_OK;
}

// Types count as equal when major type and subtype match, whatever their format blocks say. Offers
// of RGB32, I420 and RGB32 in another size leave two entries, the first of each.
void DistinctMediaTypes(IPin* pin, std::vector<CMediaType>* types) {
    types->clear();
    ComPtr<IEnumMediaTypes> e;
    if (!pin || FAILED(pin->EnumMediaTypes(e.Out())) || !e) {
        return;
    }
    for (;;) {
        AM_MEDIA_TYPE* mt = nullptr;
        ULONG fetched = 0;
        if (e->Next(1, &mt, &fetched) != S_OK || fetched != 1 || !mt) {
            break;
        }
        bool seen = false;
        for (const CMediaType& t : *types) {
            seen = seen || (t.majortype == mt->majortype && t.subtype == mt->subtype);
        }
        if (!seen) {
            types->emplace_back(*mt);
        }
        // Each fetched structure belongs to the caller, so duplicates are freed as well.
        DeleteMediaType(mt);
    }
}

// A null out turns this into a test for whether the pin offers a specific type.
HRESULT FirstMediaType(IPin* pin, CMediaType* out) {
    std::vector<CMediaType> types;
    DistinctMediaTypes(pin, &types);
    for (const CMediaType& t : types) {
        if (t.majortype != GUID_NULL) {
            if (out) {
                *out = t;
            }
            return S_OK;
        }
    }
    return E_FAIL;
}

std::wstring GuidToString(REFGUID guid) {
    // A GUID in text takes 39 characters with braces and terminator, so the buffer has ample room.
    wchar_t text[127] = {};
    if (StringFromGUID2(guid, text, 127) == 0) {
        StringFromGUID2(GUID_NULL, text, 127);
    }
    return text;
}
