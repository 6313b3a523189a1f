/*
 * Keeps a loaded file's name for callers on other threads, who get their own copy, and turns a
 * failed open into an HRESULT.
 */
#include "platform/graph/source_file.h"

#include <cerrno>

#include "platform/graph/c_media_type.h"
#include "platform/graph/com_runtime.h"
#include "platform/win_error.h"

HRESULT SourceFileOpenFailure(int error) {
    return error == ENOENT ? HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
                           : VFW_E_CANNOT_LOAD_SOURCE_FILTER;
}

void SourceFileName::Set(const std::wstring& file) {
    CAutoLock lock(&lock_);
    file_ = file;
}

HRESULT SourceFileName::Answer(LPWSTR* out, AM_MEDIA_TYPE* mt) const {
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    {
        // Held over both the test and the copy, so that a Set in between cannot change the string.
        CAutoLock lock(&lock_);
        if (file_.empty()) {
            return E_FAIL;
        }
        *out = TaskMemString(file_);
    }
    if (!*out) {
        return E_OUTOFMEMORY;
    }
    if (mt) {
        CMediaType stream(&MEDIATYPE_Stream);
        return CopyMediaType(mt, &stream);
    }
    return S_OK;
}
