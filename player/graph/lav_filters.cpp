/*
 * Makes the LAV splitter and decoders by handing a library path and class id to
 * CreateFilterFromDll. The path is found anew on each call, relative to the companion player's
 * program.
 */
#include "player/graph/lav_filters.h"

#include "app/component_accessor.h"
#include "app/i_zo_our_products.h"
#include "app/path_utils.h"
#include "platform/graph/graph_types.h"
#include "platform/graph_runtime/filter_library_registration.h"
#include "player/graph/filter_dll_entry.h"

namespace {

// The filter libraries of this platform carry no settings interfaces, so a created filter is used
// as it comes.
bool CreateLavFilter(const wchar_t* library, REFCLSID clsid, IBaseFilter** out) {
    // The output is read only after success, and a success without a filter still counts as
    // failure.
    return SUCCEEDED(CreateFilterFromDll(LavLibraryPath(library), clsid, out)) && *out;
}

}  // namespace

// Without the companion the path is empty, and CreateLavFilter passes it on so.
std::wstring LavLibraryPath(const wchar_t* library) {
    std::wstring player;
    if (!GetComponent<IZoOurProducts>()->GetProductExePath("TSP", player)) return {};
    return MakeAbsolutePath(library, player);
}

bool CreateLavDecoder(bool video, IBaseFilter** out) {
    return video ? CreateLavFilter(kVideoDecoderLibrary, CLSID_LAVVideo, out)
                 : CreateLavFilter(kAudioDecoderLibrary, CLSID_LAVAudio, out);
}

bool CreateLavSplitter(bool source, IBaseFilter** out) {
    return CreateLavFilter(kSplitterLibrary, source ? CLSID_LAVSplitterSource : CLSID_LAVSplitter,
                           out);
}
