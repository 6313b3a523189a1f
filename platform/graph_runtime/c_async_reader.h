#pragma once
// The file source of byte streams (CLSID_AsyncReader): Load opens a regular file and makes one
// output pin of MEDIATYPE_Stream, from which the connected filter pulls bytes (IAsyncReader).

#include <memory>
#include <string>

#include "platform/graph/c_base_filter.h"
#include "platform/graph/c_media_type.h"
#include "platform/graph/source_file.h"

class CAsyncOutputPin;

class CAsyncReader final : public CBaseFilter, public IFileSourceFilter {
public:
    CAsyncReader(const wchar_t* name, IUnknown* outer);
    ~CAsyncReader() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out);

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;

    // Only a regular file is opened (a FIFO or a device never blocks the caller): another kind,
    // a missing file or a second Load fail. VFW_E_CANNOT_LOAD_SOURCE_FILTER, or the system's error.
    HRESULT Load(LPCWSTR file, const AM_MEDIA_TYPE* mt) override;
    HRESULT GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* mt) override;

private:
    CCritSec lock_;
    SourceFileName file_;                   // set by Load
    std::unique_ptr<CAsyncOutputPin> pin_;  // made by Load
};
