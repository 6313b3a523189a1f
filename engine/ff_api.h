#pragma once
// The process-wide tables of FFmpeg functions, one per library, filled by LoadFfmpegLibraries
// (engine/ff_library_loader.h). A table's non-null module is its library's loaded state: every
// caller tests IsLoaded() of the owning table before a call and uses a neutral value otherwise.
// The tables are written once on the main thread at start-up and only read afterwards.

#include "engine/ff_exports.h"
#include "engine/ff_libav.h"
#include "platform/win_types.h"

#define FF_API_MEMBER(name) decltype(&::name) name = nullptr;

struct FfFormatApi {
    HMODULE module = nullptr;
    FF_FORMAT_EXPORTS(FF_API_MEMBER)
    decltype(&::avformat_version) avformat_version = nullptr;
    bool IsLoaded() const { return module != nullptr; }
};

struct FfCodecApi {
    HMODULE module = nullptr;
    FF_CODEC_EXPORTS(FF_API_MEMBER)
    decltype(&::avcodec_version) avcodec_version = nullptr;
    bool IsLoaded() const { return module != nullptr; }
};

struct FfUtilApi {
    HMODULE module = nullptr;
    FF_UTIL_EXPORTS(FF_API_MEMBER)
    decltype(&::avutil_version) avutil_version = nullptr;
    bool IsLoaded() const { return module != nullptr; }
};

struct FfResampleApi {
    HMODULE module = nullptr;
    FF_RESAMPLE_EXPORTS(FF_API_MEMBER)
    decltype(&::swresample_version) swresample_version = nullptr;
    bool IsLoaded() const { return module != nullptr; }
};

struct FfScaleApi {
    HMODULE module = nullptr;
    FF_SCALE_EXPORTS(FF_API_MEMBER)
    decltype(&::swscale_version) swscale_version = nullptr;
    bool IsLoaded() const { return module != nullptr; }
};

struct FfFilterApi {
    HMODULE module = nullptr;
    FF_FILTER_EXPORTS(FF_API_MEMBER)
    decltype(&::avfilter_version) avfilter_version = nullptr;
    bool IsLoaded() const { return module != nullptr; }
};

struct FfPostprocApi {
    HMODULE module = nullptr;
    decltype(&::postproc_version) postproc_version = nullptr;
    bool IsLoaded() const { return module != nullptr; }
};

#undef FF_API_MEMBER

extern FfFormatApi g_ffFormat;
extern FfCodecApi g_ffCodec;
extern FfUtilApi g_ffUtil;
extern FfResampleApi g_ffResample;
extern FfScaleApi g_ffScale;
extern FfFilterApi g_ffFilter;
extern FfPostprocApi g_ffPostproc;

// Set by each library load: the library's version is below the one the engine was built for.
// Shared by all libraries; the load operation reads it after every step.
extern bool FfmpegVersionTooOld;
