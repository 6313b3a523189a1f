/*
 * Defines the process-wide FFmpeg tables, their pointers null until a library load.
 */
#include "engine/ff_api.h"

FfFormatApi g_ffFormat;
FfCodecApi g_ffCodec;
FfUtilApi g_ffUtil;
FfResampleApi g_ffResample;
FfScaleApi g_ffScale;
FfFilterApi g_ffFilter;
FfPostprocApi g_ffPostproc;

bool FfmpegVersionTooOld = false;
