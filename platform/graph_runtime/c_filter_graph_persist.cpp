// The graph manager's IPersistStream: a text listing of its filters and connections.

#include "platform/graph_runtime/c_filter_graph.h"

#include <string>

#include "platform/graph/graph_enumeration.h"
#include "platform/graph/graph_utils.h"

// Writes one line per filter, then one per connection in the form "A" "Out" -> "B" "In". The lock
// is held throughout, so both sections describe the same graph.
HRESULT CFilterGraph::Save(IStream* stream, BOOL) {
    if (!stream) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    std::wstring text = L"FILTERS\n";
    for (const NamedFilter& e : filters_) {
        // Starts as zeros, which is what gets listed when the filter gives no class ID.
        CLSID clsid{};
        ComPtr<IPersist> persist = e.filter.As<IPersist>();
        if (persist) {
            persist->GetClassID(&clsid);
        }
        text += L"\"" + e.name + L"\" " + GuidToString(clsid) + L"\n";
    }
    text += L"CONNECTIONS\n";
    for (const NamedFilter& e : filters_) {
        for (const ComPtr<IPin>& pin : PinsOf(e.filter.Get())) {
            ComPtr<IPin> peer;
            // Only connected output pins are listed, so a connection appears once, not again from
            // its input side.
            if (!PinHasDirection(pin.Get(), PINDIR_OUTPUT) ||
                FAILED(pin->ConnectedTo(peer.Out()))) {
                continue;
            }
            ComPtr<IBaseFilter> toFilter = FilterOfPin(peer.Get());
            std::wstring toName;
            // The peer's pin knows only its filter, so the name is looked up in the list; it stays
            // empty if that filter is not in this graph.
            for (const NamedFilter& other : filters_) {
                if (other.filter == toFilter) {
                    toName = other.name;
                }
            }
            text += L"\"" + e.name + L"\" \"" + PinName(pin.Get()) + L"\" -> \"" + toName +
                    L"\" \"" + PinName(peer.Get()) + L"\"\n";
        }
    }
    std::string bytes;
    for (wchar_t c : text) {
        // The listing is for people; names outside ASCII are marked rather than encoded.
        bytes.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    ULONG written = 0;
    return stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
}
