#pragma once
// The program's log as the filter libraries reach it. A library loaded by path may export
// SetFilterLogRoute (kSetFilterLogRouteExport); the graph calls it with the program's route each
// time it loads the library, before objects of it are made, so that what the library and the
// FFmpeg inside it report reaches the program's log with the component and the file it is about.
// Plain C across the boundary: the functions never throw and keep no pointer they are given.

#include <cstdarg>

#include "platform/dynamic_library.h"

extern "C" {

struct FilterLogRoute {
    // One line of the log: the component ("splitter", "decoder"), the file it is about ("" when
    // none) and the text, all UTF-8. Any thread.
    void (*write)(const char* component, const char* file, const char* text);
    // FFmpeg's messages about the context tag (a format context, or a codec context and its
    // threads' copies whose opaque field is tag) come from the component and are about the file,
    // until forget(tag), which follows only once the context is freed. Any thread.
    void (*name)(const void* tag, const char* component, const char* file);
    void (*forget)(const void* tag);
    // The program's handler of FFmpeg's messages, for the FFmpeg the library links, which need
    // not be the copy the program binds.
    void (*ffmpegLog)(void* context, int level, const char* format, va_list args);
};

typedef void (*SetFilterLogRouteFn)(const FilterLogRoute* route);

}  // extern "C"

inline constexpr char kSetFilterLogRouteExport[] = "SetFilterLogRoute";

// The route handed to the filter libraries loaded from now on; null hands none. It must live as
// long as the libraries may log. Any thread.
void SetFilterLibraryLogRoute(const FilterLogRoute* route);
// Hands the route set above to a library that exports the setter; nothing for one that does not.
void HandLogRouteTo(HMODULE library);
