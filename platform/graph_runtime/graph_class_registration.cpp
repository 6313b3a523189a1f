/*
 * Fills the class table with the built-in classes' creator functions and gives the reader a
 * registry entry without input types, so only the file lookup can return it.
 */
#include "platform/graph_runtime/graph_class_registration.h"

#include "platform/graph/com_runtime.h"
#include "platform/graph_runtime/c_async_reader.h"
#include "platform/graph_runtime/c_audio_renderer.h"
#include "platform/graph_runtime/c_filter_graph.h"
#include "platform/graph_runtime/c_system_clock.h"
#include "platform/graph_runtime/c_video_renderer.h"
#include "platform/graph_runtime/filter_registry.h"

// The caller must not hold the class table's lock, which every CoRegisterClass takes. A library
// registered earlier under one of these ids is replaced.
void RegisterBuiltInGraphClasses() {
    CoRegisterClass(CLSID_FilterGraph, &CFilterGraph::CreateInstance);
    CoRegisterClass(CLSID_SystemClock, &CSystemClock::CreateInstance);
    CoRegisterClass(CLSID_AsyncReader, &CAsyncReader::CreateInstance);
    CoRegisterClass(CLSID_DSoundRender, &CAudioRenderer::CreateInstance);
    CoRegisterClass(CLSID_VideoMixingRenderer9, &CVideoRenderer::CreateInstance);
    // Any file the other sources do not name by extension opens as a byte stream.
    FilterRegistry::Instance().Register(
        {CLSID_AsyncReader, L"File Source (Async.)", MERIT_UNLIKELY, {}, {L"*"}});
}
