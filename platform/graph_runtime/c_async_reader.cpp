/*
 * Turns one regular file into a source filter whose single output pin serves the file's bytes.
 * Load opens the file, measures it and makes the pin; until that succeeds the pin count is 0 and
 * GetPin gives null.
 */
#include "platform/graph_runtime/c_async_reader.h"

#include <unistd.h>

#include <cerrno>

#include "platform/graph/source_file.h"
#include "platform/graph_runtime/c_async_output_pin.h"
#include "platform/regular_file.h"

CAsyncReader::CAsyncReader(const wchar_t* name, IUnknown* outer)
    : CBaseFilter(name, outer, &lock_, CLSID_AsyncReader) {}

CAsyncReader::~CAsyncReader() { pin_.reset(); }

HRESULT CAsyncReader::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
    return CreateObject(outer, iid, out,
                        [outer] { return new CAsyncReader(L"File Source (Async.)", outer); });
}

HRESULT CAsyncReader::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (iid == IID_IFileSourceFilter) {
        return GetInterface(static_cast<IFileSourceFilter*>(this), out);
    }
    return CBaseFilter::NonDelegatingQueryInterface(iid, out);
}

int CAsyncReader::GetPinCount() {
    CAutoLock lock(&lock_);
    return pin_ ? 1 : 0;
}

CBasePin* CAsyncReader::GetPin(int n) {
    CAutoLock lock(&lock_);
    return n == 0 ? pin_.get() : nullptr;
}

HRESULT CAsyncReader::Load(LPCWSTR file, const AM_MEDIA_TYPE*) {
    if (!file) {
        return E_POINTER;
    }
    CAutoLock lock(&lock_);
    // The pin doubles as the mark of a loaded file: a failed open leaves it empty, so Load can be
    // tried again.
    if (pin_) {
        return E_UNEXPECTED;
    }
    const int fd = OpenRegularFileForReading(file);
    if (fd < 0) {
        return SourceFileOpenFailure(errno);
    }
    const LONGLONG size = ::lseek(fd, 0, SEEK_END);
    // From here the pin owns fd and closes it; it also shares the filter's lock.
    pin_ = std::make_unique<CAsyncOutputPin>(this, &lock_, fd, size);
    file_.Set(file);
    IncrementPinVersion();
    return S_OK;
}

HRESULT CAsyncReader::GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* mt) { return file_.Answer(file, mt); }
