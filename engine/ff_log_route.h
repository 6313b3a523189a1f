#pragma once
// Routes FFmpeg's error messages (AV_LOG_ERROR and more severe) to one receiver of the program.

#include <string>

// level is FFmpeg's (8 fatal, 16 error...); line is the formatted message in UTF-8, cut at
// 10,239 bytes, with FFmpeg's trailing line end kept. Called on whichever thread FFmpeg logs from.
using FfLogSink = void (*)(int level, const std::string& line);

// Installs the sink, or with null removes the program's callback. False when libavutil is not
// bound (nothing is installed then). Main thread.
bool RouteFfmpegLog(FfLogSink sink);
