#pragma once
// What the file sources (the async reader, the splitter source) answer alike about their file.

#include <string>

#include "platform/graph/c_crit_sec.h"
#include "platform/graph/graph_types.h"

// Load's failure for a file that did not open, given errno: the system's "file not found" for a
// missing file, VFW_E_CANNOT_LOAD_SOURCE_FILTER for anything else.
HRESULT SourceFileOpenFailure(int error);
// The loaded file's name, which GetCurFile answers. Its lock is a leaf: other filters ask for the
// name while holding their own locks (a decoder names its source while connecting), so it must not
// wait for the source's state lock, which the source holds while it connects downstream.
class SourceFileName {
public:
    // Once the file has loaded.
    void Set(const std::wstring& file);
    // GetCurFile with out checked: the name in task memory and, when mt is given, the byte-stream
    // type; E_FAIL (out null) when nothing is loaded.
    HRESULT Answer(LPWSTR* out, AM_MEDIA_TYPE* mt) const;

private:
    mutable CCritSec lock_;
    std::wstring file_;  // empty until loaded; guarded by lock_
};
