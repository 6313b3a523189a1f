#pragma once
// The graph helpers that need the object runtime, the running object table or files: for the
// program's graph stages and tools, not for the filter libraries (graph_utils.h holds theirs).

#include "platform/graph/graph_interfaces.h"

// Registers graph in the running object table under "FilterGraph <pointer> pid <pid><suffix>".
// *cookie is 0 on failure.
HRESULT AddGraphToRot(IUnknown* graph, DWORD* cookie, const wchar_t* suffix);
// S_FALSE for cookie 0; otherwise revokes it and sets it to 0 whatever the result.
HRESULT RemoveGraphFromRot(DWORD* cookie);
// Writes the graph's IPersistStream listing to path, replacing the file only once the listing is
// complete. E_NOINTERFACE when the graph cannot save itself.
HRESULT SaveGraphFile(IFilterGraph2* graph, const wchar_t* path);
// A filter of a registered class (the filter libraries' or the system's).
HRESULT CreateRegisteredFilter(REFCLSID clsid, IBaseFilter** out);
