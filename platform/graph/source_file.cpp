#include "platform/graph/source_file.h"

#include <cerrno>

#include "platform/graph/c_media_type.h"
#include "platform/graph/com_runtime.h"
#include "platform/win_error.h"

HRESULT SourceFileOpenFailure(int error) {
    return error == ENOENT ? HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
                           : VFW_E_CANNOT_LOAD_SOURCE_FILTER;
}

HRESULT AnswerCurFile(bool loaded, const std::wstring& file, LPWSTR* out, AM_MEDIA_TYPE* mt) {
    *out = nullptr;
    if (!loaded) {
        return E_FAIL;
    }
    *out = TaskMemString(file);
    if (!*out) {
        return E_OUTOFMEMORY;
    }
    if (mt) {
        CMediaType stream(&MEDIATYPE_Stream);
        return CopyMediaType(mt, &stream);
    }
    return S_OK;
}
