/*
 * Registers graphs in the running object table, saves a graph to disk and creates filters by class
 * id. A save runs in two steps: the graph's IPersistStream writes into a stream held in memory,
 * then the collected bytes go to the file in one call. The cookie filled in by AddGraphToRot is
 * the one RemoveGraphFromRot needs, which sets it to 0 so that a repeated removal does nothing.
 */
#include "platform/graph_runtime/graph_runtime_utils.h"

#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/graph/c_unknown.h"
#include "platform/graph/com_ptr.h"
#include "platform/graph/com_runtime.h"
#include "platform/graph_runtime/running_object_table.h"
#include "platform/whole_file.h"
#include "platform/win_sync.h"

namespace {

// Collects what IPersistStream::Save writes, for SaveGraphFile to commit in one piece.
class MemoryStream final : public CUnknown, public IStream {
public:
    MemoryStream() : CUnknown(L"graph file stream", nullptr) {}
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IStream) {
            return GetInterface(static_cast<IStream*>(this), out);
        }
        return CUnknown::NonDelegatingQueryInterface(iid, out);
    }
    HRESULT Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT Write(const void* data, ULONG size, ULONG* written) override {
        // Appends at the end each time; the stream has no position to move.
        bytes.append(static_cast<const char*>(data), size);
        // IStream lets the caller pass null when it does not want the count.
        if (written) {
            *written = size;
        }
        return S_OK;
    }
    std::string bytes;
};

}  // namespace

HRESULT AddGraphToRot(IUnknown* graph, DWORD* cookie, const wchar_t* suffix) {
    if (!cookie) {
        return E_POINTER;
    }
    *cookie = 0;
    if (!graph) {
        return E_POINTER;
    }
    wchar_t name[1024];
    // The process id is padded to eight hex digits, so 4660 appears as 00001234. The pointer has
    // at least eight digits and more when the address needs them.
    std::swprintf(name, 1024, L"FilterGraph %08llX pid %08x%ls",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(graph)),
                  static_cast<unsigned>(GetCurrentProcessId()), suffix ? suffix : L"");
    return RotRegister(name, graph, cookie);
}

HRESULT RemoveGraphFromRot(DWORD* cookie) {
    if (!cookie) {
        return E_POINTER;
    }
    if (*cookie == 0) {
        return S_FALSE;
    }
    HRESULT hr = RotRevoke(*cookie);
    *cookie = 0;
    return hr;
}

HRESULT SaveGraphFile(IFilterGraph2* graph, const wchar_t* path) {
    if (!graph || !path) {
        return E_POINTER;
    }
    ComPtr<IPersistStream> persist = QueryAs<IPersistStream>(graph);
    if (!persist) {
        return E_NOINTERFACE;
    }
    auto* stream = new MemoryStream;
    // Keeps the stream alive until the function returns. The raw pointer stays in use beside it
    // because bytes cannot be reached through IStream.
    ComPtr<IStream> holder(static_cast<IStream*>(stream));
    // TRUE asks the graph to clear its changed flag as it saves.
    HRESULT hr = persist->Save(holder.Get(), TRUE);
    if (FAILED(hr)) {
        return hr;
    }
    // Replaces the file only once written whole, so a failed save leaves the old file whole.
    return WriteWholeFile(stream->bytes, path) ? S_OK : E_FAIL;
}

HRESULT CreateRegisteredFilter(REFCLSID clsid, IBaseFilter** out) {
    return CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IBaseFilter,
                            reinterpret_cast<void**>(out));
}
