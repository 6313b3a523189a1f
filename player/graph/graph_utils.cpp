/*
 * Finds, counts and inspects the pins and filters of a graph, and registers, saves and times the
 * graph itself. Pin searches walk the list from PinsOf and read directions through HasDirection.
 * The upstream searches build on one another: from an input pin to its peer, then to the filter
 * that owns the peer. Nothing is kept between calls, so a result describes the graph only at the
 * moment of the call.
 */
#include "player/graph/graph_utils.h"

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/graph/c_unknown.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph/graph_enumeration.h"
#include "platform/graph/running_object_table.h"
#include "platform/wide_path.h"
#include "platform/win_sync.h"

namespace {

// Collects what IPersistStream::Save writes, for SaveGraphFile to commit in one piece.
class MemoryStream final : public CUnknown, public IStream {
public:
    MemoryStream() : CUnknown(L"graph file stream", nullptr) {}
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IStream) {
            return GetInterface(static_cast<IStream*>(this), out);
        }
        return CUnknown::NonDelegatingQueryInterface(iid, out);
    }
    HRESULT Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    // Appends at the end, since the stream keeps no position, so bytes holds the data in the order
    // Save wrote it. The count pointer may be null.
    HRESULT Write(const void* data, ULONG size, ULONG* written) override
    {
        bytes.append(static_cast<const char*>(data), size);
        if (written) {
            *written = size;
        }
        return S_OK;
    }
    std::string bytes;
};

// A failed query matches neither direction, and d is read only once the query has set it.
bool HasDirection(IPin* pin, PIN_DIRECTION direction)
{
    PIN_DIRECTION d;
    return SUCCEEDED(pin->QueryDirection(&d)) && d == direction;
}

}  // namespace

HRESULT AddGraphToRot(IUnknown* graph, DWORD* cookie, const wchar_t* suffix)
{
    if (!cookie) {
        return E_POINTER;
    }
    *cookie = 0;
    // The cookie is already 0 here, so a null graph leaves nothing for RemoveGraphFromRot to
    // revoke.
    if (!graph) {
        return E_POINTER;
    }
    // The pointer takes at least eight hex digits, more for larger addresses: a graph at 0x1A2B in
    // process 4660 without a suffix becomes "FilterGraph 00001A2B pid 00001234".
    wchar_t name[1024];
    std::swprintf(name, 1024, L"FilterGraph %08llX pid %08x%ls",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(graph)),
                  static_cast<unsigned>(GetCurrentProcessId()), suffix ? suffix : L"");
    return RotRegister(name, graph, cookie);
}

HRESULT RemoveGraphFromRot(DWORD* cookie)
{
    if (!cookie) {
        return E_POINTER;
    }
    if (*cookie == 0) {
        return S_FALSE;
    }
    // The result is kept while the cookie is cleared, so a repeated call ends at S_FALSE instead
    // of revoking the same entry twice.
    HRESULT hr = RotRevoke(*cookie);
    *cookie = 0;
    return hr;
}

HRESULT SaveGraphFile(IFilterGraph2* graph, const wchar_t* path)
{
    if (!graph || !path) {
        return E_POINTER;
    }
    ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(graph);
    if (!persist) {
        return E_NOINTERFACE;
    }
    // The holder keeps the stream alive; the raw pointer is kept beside it because bytes cannot be
    // reached through IStream.
    auto* stream = new MemoryStream;
    ComPtr<IStream> holder(static_cast<IStream*>(stream));
    HRESULT hr = persist->Save(holder.Get(), TRUE);
    if (FAILED(hr)) {
        return hr;
    }
    // Written beside the target and renamed over it, so a failed save leaves the old file whole.
    std::filesystem::path target = PathFromWide(path);
    std::filesystem::path temporary = target;
    temporary += ".part";
    {
        // The inner block ends before the rename, so the file is closed by the time it takes the
        // target's name.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(stream->bytes.data(), static_cast<std::streamsize>(stream->bytes.size()));
        if (!file.good()) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return E_FAIL;
        }
    }
    std::error_code error;
    // The temporary lies in the target's folder, so the rename replaces an existing target without
    // copying data.
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT GetPin(IBaseFilter* filter, PIN_DIRECTION direction, IPin** out)
{
    if (!filter || !out) {
        return E_POINTER;
    }
    *out = nullptr;
    // Detach moves the reference from the list to the caller; the other pins are released when the
    // list goes.
    for (ComPtr<IPin>& pin : PinsOf(filter)) {
        if (HasDirection(pin.Get(), direction)) {
            *out = pin.Detach();
            return S_OK;
        }
    }
    return E_FAIL;
}

ComPtr<IPin> GetInputPin(IBaseFilter* filter)
{
    ComPtr<IPin> pin;
    // The result code can be dropped because a failure leaves the pin empty, which is what callers
    // test.
    GetPin(filter, PINDIR_INPUT, pin.Out());
    return pin;
}

ComPtr<IPin> GetOutputPin(IBaseFilter* filter)
{
    ComPtr<IPin> pin;
    GetPin(filter, PINDIR_OUTPUT, pin.Out());
    return pin;
}

// The four counters are inputs, outputs, connected inputs and connected outputs. One connected
// input and two outputs, one of them connected, give 1, 2, 1, 1 and a return value of 3.
int CountFilterPins(IBaseFilter* filter, int* inputs, int* outputs, int* connectedInputs, int* connectedOutputs)
{
    int counts[4] = {};
    for (const ComPtr<IPin>& pin : PinsOf(filter)) {
        bool isInput = HasDirection(pin.Get(), PINDIR_INPUT);
        ComPtr<IPin> peer;
        bool connected = SUCCEEDED(pin->ConnectedTo(peer.Out()));
        ++counts[isInput ? 0 : 1];
        if (connected) {
            ++counts[isInput ? 2 : 3];
        }
    }
    int* targets[4] = {inputs, outputs, connectedInputs, connectedOutputs};
    for (int i = 0; i < 4; ++i) {
        if (targets[i]) {
            *targets[i] = counts[i];
        }
    }
    return counts[0] + counts[1];
}

void RemoveIfUnconnected(IFilterGraph2* graph, IBaseFilter* filter)
{
    int connectedInputs = 0;
    int connectedOutputs = 0;
    CountFilterPins(filter, nullptr, nullptr, &connectedInputs, &connectedOutputs);
    // Both directions count, since a source is connected only by its outputs and a renderer only
    // by its inputs.
    if (connectedInputs == 0 && connectedOutputs == 0) {
        graph->RemoveFilter(filter);
    }
}

// With an input given, the filter is not touched and may be null. An output pin passed as input is
// skipped by the direction test and gives an empty result.
ComPtr<IPin> UpstreamPinOf(IBaseFilter* filter, IPin* input)
{
    std::vector<ComPtr<IPin>> pins;
    if (input) {
        pins.emplace_back(input);
    } else {
        pins = PinsOf(filter);
    }
    for (const ComPtr<IPin>& pin : pins) {
        if (!HasDirection(pin.Get(), PINDIR_INPUT)) {
            continue;
        }
        ComPtr<IPin> peer;
        if (SUCCEEDED(pin->ConnectedTo(peer.Out())) && peer) {
            return peer;
        }
    }
    return {};
}

ComPtr<IBaseFilter> UpstreamFilterOf(IBaseFilter* filter, IPin* input)
{
    // The temporary pin lives until the whole expression is done, so its reference covers the call
    // to FilterOfPin.
    return FilterOfPin(UpstreamPinOf(filter, input).Get());
}

ComPtr<IBaseFilter> FilterOfPin(IPin* pin)
{
    PIN_INFO info{};
    if (!pin || FAILED(pin->QueryPinInfo(&info))) {
        return {};
    }
    // QueryPinInfo hands over a reference with pFilter. Attach takes it as it is; adding another
    // would leak the filter.
    return ComPtr<IBaseFilter>::Attach(info.pFilter);
}

std::wstring PinName(IPin* pin)
{
    PIN_INFO info{};
    if (!pin || FAILED(pin->QueryPinInfo(&info))) {
        return {};
    }
    // Only the name is wanted, so the filter reference that came with the pin info is given back
    // here.
    if (info.pFilter) {
        info.pFilter->Release();
    }
    // Ends the text inside the array even when a filter filled all of it without a terminator.
    info.achName[MAX_PIN_NAME - 1] = L'\0';
    return info.achName;
}

ComPtr<IPin> FirstFreeInputPin(IBaseFilter* filter)
{
    // A pin counts as free when ConnectedTo fails, so the order of PinsOf decides which free input
    // is chosen.
    for (const ComPtr<IPin>& pin : PinsOf(filter)) {
        ComPtr<IPin> peer;
        if (HasDirection(pin.Get(), PINDIR_INPUT) && FAILED(pin->ConnectedTo(peer.Out()))) {
            return pin;
        }
    }
    return {};
}

HRESULT FindVideoRenderer(IFilterGraph2* graph, IBaseFilter** out)
{
    if (!graph || !out) {
        return E_POINTER;
    }
    *out = nullptr;
    for (ComPtr<IBaseFilter>& filter : FiltersOf(graph)) {
        // A filter with an output passes data on, so it cannot be the end of the chain.
        if (GetOutputPin(filter.Get())) {
            continue;
        }
        ComPtr<IPin> input = GetInputPin(filter.Get());
        AM_MEDIA_TYPE mt{};
        // Asking for the connection's type fails on an unconnected pin, which passes over idle
        // renderers.
        if (!input || FAILED(input->ConnectionMediaType(&mt))) {
            continue;
        }
        bool video = mt.majortype == MEDIATYPE_Video;
        // The type's format block belongs to this function, so the answer is taken first and the
        // block freed on both outcomes.
        FreeMediaType(mt);
        if (video) {
            *out = filter.Detach();
            return S_OK;
        }
    }
    return E_FAIL;
}

ComPtr<IBaseFilter> FindAudioSwitcher(IFilterGraph2* graph)
{
    for (const ComPtr<IBaseFilter>& filter : FiltersOf(graph)) {
        CLSID clsid{};
        if (SUCCEEDED(filter->GetClassID(&clsid)) && clsid == CLSID_DsAudioSwitcherFilter) {
            return filter;
        }
    }
    return {};
}

HRESULT GetSeekingTime(IMediaSeeking* seeking, REFERENCE_TIME* out, bool duration)
{
    if (!seeking) {
        return E_NOINTERFACE;
    }
    if (!out) {
        return E_POINTER;
    }
    *out = 0;
    // Compared with S_OK because S_FALSE, the answer for an unsupported format, is also a success
    // code.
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
    HRESULT readResult = duration ? seeking->GetDuration(&value) : seeking->GetCurrentPosition(&value);
    // The old format is restored even after a failed read, as other users of the interface count
    // in it. The read's error is reported first, and the output stays 0 unless both steps succeed.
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

void DistinctMediaTypes(IPin* pin, std::vector<CMediaType>* types)
{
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
        // Format blocks are not compared, so two types of the same subtype that differ only in
        // picture size leave just the first in the list.
        bool seen = false;
        for (const CMediaType& t : *types) {
            seen = seen || (t.majortype == mt->majortype && t.subtype == mt->subtype);
        }
        if (!seen) {
            types->emplace_back(*mt);
        }
        // The enumerator allocates each type for its caller, so duplicates are freed as well as
        // those kept.
        DeleteMediaType(mt);
    }
}

HRESULT FirstMediaType(IPin* pin, CMediaType* out)
{
    std::vector<CMediaType> types;
    DistinctMediaTypes(pin, &types);
    for (const CMediaType& t : types) {
        // GUID_NULL as major type means that the pin names no particular kind, so the search goes
        // on. A null out only asks whether such a type exists.
        if (t.majortype != GUID_NULL) {
            if (out) {
                *out = t;
            }
            return S_OK;
        }
    }
    return E_FAIL;
}

std::wstring GuidToString(REFGUID guid)
{
    // The braces, digits and terminator take 39 characters, so the buffer has ample room.
    wchar_t text[127] = {};
    if (StringFromGUID2(guid, text, 127) == 0) {
        StringFromGUID2(GUID_NULL, text, 127);
    }
    return text;
}

HRESULT CreateRegisteredFilter(REFCLSID clsid, IBaseFilter** out)
{
    return CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IBaseFilter, reinterpret_cast<void**>(out));
}
