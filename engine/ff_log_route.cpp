#include "engine/ff_log_route.h"

#include "engine/ff_api.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr int kMostVerboseRouted = 16;  // AV_LOG_ERROR
constexpr size_t kLineBytes = 10240;

std::atomic<FfLogSink> g_sink{nullptr};

void LogCallback(void*, int level, const char* format, va_list args) {
    FfLogSink sink = g_sink.load();
    if (!sink || level > kMostVerboseRouted || !format) return;
    char buffer[kLineBytes] = {};
    // A longer message is cut; the bounded formatter never writes past the buffer.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    sink(level, buffer);
}

}  // namespace

bool RouteFfmpegLog(FfLogSink sink) {
    if (!g_ffUtil.IsLoaded()) return false;
    g_sink.store(sink);
    g_ffUtil.av_log_set_callback(sink ? LogCallback : nullptr);
    return true;
}
