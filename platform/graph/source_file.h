#pragma once
// What the file sources (the async reader, the splitter source) answer alike about their file.

#include <string>

#include "platform/graph/graph_types.h"

// Load's failure for a file that did not open, given errno: the system's "file not found" for a
// missing file, VFW_E_CANNOT_LOAD_SOURCE_FILTER for anything else.
HRESULT SourceFileOpenFailure(int error);
// GetCurFile with out checked: the loaded file's name in task memory and, when mt is given, the
// byte-stream type; E_FAIL (out null) when nothing is loaded.
HRESULT AnswerCurFile(bool loaded, const std::wstring& file, LPWSTR* out, AM_MEDIA_TYPE* mt);
