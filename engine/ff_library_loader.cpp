#include "engine/ff_library_loader.h"

#include "engine/ff_api.h"
#include "platform/dynamic_library.h"

#include <cstdio>

#define FF_WIDE2(text) L##text
#define FF_WIDE(text) FF_WIDE2(text)
#define FF_LIBRARY_NAME(base, major) FF_WIDE(base) FF_WIDE(AV_STRINGIFY(major))

const wchar_t* const kAvformatLibraryName = FF_LIBRARY_NAME("libavformat.so.",
                                                            LIBAVFORMAT_VERSION_MAJOR);
const wchar_t* const kAvcodecLibraryName = FF_LIBRARY_NAME("libavcodec.so.",
                                                           LIBAVCODEC_VERSION_MAJOR);
const wchar_t* const kAvutilLibraryName = FF_LIBRARY_NAME("libavutil.so.", LIBAVUTIL_VERSION_MAJOR);
const wchar_t* const kSwresampleLibraryName = FF_LIBRARY_NAME("libswresample.so.",
                                                              LIBSWRESAMPLE_VERSION_MAJOR);
const wchar_t* const kSwscaleLibraryName = FF_LIBRARY_NAME("libswscale.so.",
                                                           LIBSWSCALE_VERSION_MAJOR);
const wchar_t* const kAvfilterLibraryName = FF_LIBRARY_NAME("libavfilter.so.",
                                                            LIBAVFILTER_VERSION_MAJOR);
const wchar_t* const kPostprocLibraryName = FF_LIBRARY_NAME("libpostproc.so.",
                                                            LIBPOSTPROC_VERSION_MAJOR);

namespace {

bool g_tried = false;
bool g_result = false;

template <class Fn>
bool BindExport(HMODULE module, const char* name, Fn& slot) {
    slot = reinterpret_cast<Fn>(GetProcAddress(module, name));
    return slot != nullptr;
}

// The engine reads structure fields directly, so a library of another major version is refused
// outright; within the major, anything older than the headers the engine was built with is too
// old (it may lack behaviour the bound calls rely on).
template <class Api, class BindAll, class VersionFn>
bool LoadTable(Api& api, const std::wstring& path, BindAll bindAll, VersionFn Api::*version,
               unsigned builtVersion) {
    if (api.module) return true;
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module) return false;
    bool complete = bindAll(module);
    bool sameMajor = false;
    FfmpegVersionTooOld = false;
    if (api.*version) {
        unsigned found = (api.*version)();
        FfmpegVersionTooOld = found < builtVersion;
        sameMajor = AV_VERSION_MAJOR(found) == AV_VERSION_MAJOR(builtVersion);
    }
    if (!complete || !sameMajor) {
        FreeLibrary(module);
        api = Api{};
        return false;
    }
    api.module = module;
    return true;
}

template <class Api>
void UnloadTable(Api& api) {
    if (api.module) FreeLibrary(api.module);
    api = Api{};
}

}  // namespace

#define FF_BIND(name) complete = BindExport(module, #name, api.name) && complete;

#define FF_DEFINE_LOAD(Function, Table, Api, EXPORTS, versionFn, builtVersion)    \
    bool Function(const std::wstring& path) {                                     \
        Api& api = Table;                                                         \
        auto bindAll = [&api](HMODULE module) {                                   \
            bool complete = true;                                                 \
            EXPORTS(FF_BIND)                                                      \
            complete = BindExport(module, #versionFn, api.versionFn) && complete; \
            return complete;                                                      \
        };                                                                        \
        return LoadTable(api, path, bindAll, &Api::versionFn, builtVersion);      \
    }

FF_DEFINE_LOAD(LoadAvformatLibrary, g_ffFormat, FfFormatApi, FF_FORMAT_EXPORTS, avformat_version,
               LIBAVFORMAT_VERSION_INT)
FF_DEFINE_LOAD(LoadAvcodecLibrary, g_ffCodec, FfCodecApi, FF_CODEC_EXPORTS, avcodec_version,
               LIBAVCODEC_VERSION_INT)
FF_DEFINE_LOAD(LoadAvutilLibrary, g_ffUtil, FfUtilApi, FF_UTIL_EXPORTS, avutil_version,
               LIBAVUTIL_VERSION_INT)
FF_DEFINE_LOAD(LoadSwresampleLibrary, g_ffResample, FfResampleApi, FF_RESAMPLE_EXPORTS,
               swresample_version, LIBSWRESAMPLE_VERSION_INT)
FF_DEFINE_LOAD(LoadSwscaleLibrary, g_ffScale, FfScaleApi, FF_SCALE_EXPORTS, swscale_version,
               LIBSWSCALE_VERSION_INT)
FF_DEFINE_LOAD(LoadAvfilterLibrary, g_ffFilter, FfFilterApi, FF_FILTER_EXPORTS, avfilter_version,
               LIBAVFILTER_VERSION_INT)
FF_DEFINE_LOAD(LoadPostprocLibrary, g_ffPostproc, FfPostprocApi, FF_POSTPROC_EXPORTS,
               postproc_version, LIBPOSTPROC_VERSION_INT)

void UnloadAvformatLibrary() { UnloadTable(g_ffFormat); }
void UnloadAvcodecLibrary() { UnloadTable(g_ffCodec); }
void UnloadAvutilLibrary() { UnloadTable(g_ffUtil); }
void UnloadSwresampleLibrary() { UnloadTable(g_ffResample); }
void UnloadSwscaleLibrary() { UnloadTable(g_ffScale); }
void UnloadAvfilterLibrary() { UnloadTable(g_ffFilter); }
void UnloadPostprocLibrary() { UnloadTable(g_ffPostproc); }

namespace {

void UnloadAll() {
    UnloadAvfilterLibrary();
    UnloadPostprocLibrary();
    UnloadSwscaleLibrary();
    UnloadAvformatLibrary();
    UnloadAvcodecLibrary();
    UnloadSwresampleLibrary();
    UnloadAvutilLibrary();
}

bool AcceptedSet(bool format, bool codec, bool util, bool resample, bool scale, bool filter,
                 bool postproc) {
    if (util && !resample && !codec && !format && !scale && !filter && !postproc) return true;
    if (util && resample && !codec && !format && !scale && !filter && !postproc) return true;
    if (util && resample && codec && format && !filter && !postproc)
        return true;  // with or without swscale
    if (util && resample && codec && format && scale && filter && postproc) return true;
    // With no name at all the load goes on and fails at libavutil.
    return !format && !codec && !util && !resample && !scale && !filter && !postproc;
}

}  // namespace

bool LoadFfmpegLibraries(const std::wstring& folder, const std::wstring& avformat,
                         const std::wstring& avcodec, const std::wstring& avutil,
                         const std::wstring& swresample, const std::wstring& swscale,
                         const std::wstring& avfilter, const std::wstring& postproc) {
    if (g_tried) return g_result;
    g_tried = true;

    if (!AcceptedSet(!avformat.empty(), !avcodec.empty(), !avutil.empty(), !swresample.empty(),
                     !swscale.empty(), !avfilter.empty(), !postproc.empty())) {
        return g_result = false;
    }

    struct Step {
        const std::wstring& name;
        bool (*load)(const std::wstring&);
    };
    const Step steps[] = {
        {avutil, LoadAvutilLibrary},     {swresample, LoadSwresampleLibrary},
        {avcodec, LoadAvcodecLibrary},   {avformat, LoadAvformatLibrary},
        {swscale, LoadSwscaleLibrary},   {postproc, LoadPostprocLibrary},
        {avfilter, LoadAvfilterLibrary},
    };
    // All from one place or none: a folder that lacks one library leaves nothing bound.
    auto loadFrom = [&steps](const std::wstring& base) {
        bool first = true;
        for (const Step& step : steps) {
            // libavutil is always attempted, so a call without names fails there.
            if (step.name.empty() && !first) continue;
            first = false;
            if (!step.load(base + step.name) || FfmpegVersionTooOld) {
                UnloadAll();
                return false;
            }
        }
        return true;
    };
    std::wstring base = folder;
    if (!base.empty() && base.back() != L'/') base += L'/';
    // The caller's folder first; when it does not give every library, the system's.
    if (!loadFrom(base) && (base.empty() || !loadFrom(L""))) return g_result = false;

    // Formats, codecs and filters register themselves since FFmpeg 4; only the network layer
    // still wants its start-up call.
    // The program reads and writes local files only, so a failing network layer is reported and
    // the libraries stay usable.
    if (g_ffFormat.IsLoaded() && g_ffFormat.avformat_network_init() < 0)
        std::fprintf(stderr, "FFmpeg: the network layer did not start\n");
    // The libraries stay mapped until the process ends: unmapping them from an exit handler
    // would pull code from under codec threads and late destructors that may still run.
    return g_result = true;
}
