#pragma once
// Binds the system's FFmpeg libraries for a test program; true when they are bound.

#include "engine/ff_library_loader.h"

namespace test {

inline bool BindSystemFfmpeg() {
    return LoadFfmpegLibraries(L"", kAvformatLibraryName, kAvcodecLibraryName, kAvutilLibraryName,
                               kSwresampleLibraryName, kSwscaleLibraryName, kAvfilterLibraryName,
                               kPostprocLibraryName);
}

}  // namespace test
