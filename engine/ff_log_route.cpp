#include "engine/ff_log_route.h"

#include "engine/ff_api.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <utility>

namespace {

constexpr int kMostVerboseRouted = 16;  // AV_LOG_ERROR
constexpr size_t kLineBytes = 10240;

std::atomic<FfLogSink> g_sink{nullptr};
// The file the current thread's FFmpeg calls are about; empty when none is named.
thread_local std::string t_subject;

void LogCallback(void*, int level, const char* format, va_list args) {
    // FFmpeg calls this through its own C frames, from codec threads as well: nothing thrown by
    // the receiver may travel on from here.
    try {
        FfLogSink sink = g_sink.load();
        if (!sink || level > kMostVerboseRouted || !format) return;
        char buffer[kLineBytes] = {};
        // A longer message is cut; the bounded formatter never writes past the buffer.
        std::vsnprintf(buffer, sizeof buffer, format, args);
        sink(level, t_subject.empty() ? std::string(buffer) : t_subject + ": " + buffer);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "FFmpeg message lost: %s\n", error.what());
    } catch (...) {
        std::fputs("FFmpeg message lost\n", stderr);
    }
}

}  // namespace

bool RouteFfmpegLog(FfLogSink sink) {
    if (!g_ffUtil.IsLoaded()) return false;
    g_sink.store(sink);
    g_ffUtil.av_log_set_callback(sink ? LogCallback : nullptr);
    return true;
}

FfLogSubject::FfLogSubject(std::string name) : previous_(std::exchange(t_subject, std::move(name))) {}

FfLogSubject::~FfLogSubject() { t_subject = std::move(previous_); }
