#include "engine/ff_log_route.h"

#include "engine/ff_api.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>
#include <utility>

namespace {

constexpr int kMostVerboseRouted = 16;  // AV_LOG_ERROR
constexpr size_t kLineBytes = 10240;

std::atomic<FfLogSink> g_sink{nullptr};
// The file the current thread's FFmpeg calls are about; empty when none is named.
thread_local std::string t_subject;

// The file a message is about: the one the thread names, else the one a format context reads or
// writes (its URL without the file scheme), as on the preview's demuxing threads.
std::string SubjectOf(void* context) {
    if (!t_subject.empty() || !context) return t_subject;
    const AVClass* kind = *static_cast<const AVClass* const*>(context);
    if (!kind || !kind->class_name || std::strcmp(kind->class_name, "AVFormatContext") != 0) return {};
    const char* url = static_cast<const AVFormatContext*>(context)->url;
    if (!url) return {};
    constexpr std::string_view kFileScheme = "file:";
    std::string_view name(url);
    if (name.substr(0, kFileScheme.size()) == kFileScheme) name.remove_prefix(kFileScheme.size());
    return std::string(name);
}

void LogCallback(void* context, int level, const char* format, va_list args) {
    // FFmpeg calls this through its own C frames, from codec threads as well: nothing thrown by
    // the receiver may travel on from here.
    try {
        FfLogSink sink = g_sink.load();
        if (!sink || level > kMostVerboseRouted || !format) return;
        char buffer[kLineBytes] = {};
        // A longer message is cut; the bounded formatter never writes past the buffer.
        std::vsnprintf(buffer, sizeof buffer, format, args);
        // A line that names its file already (the preview's filters write such) keeps its one name.
        const std::string subject = SubjectOf(context);
        const std::string prefix = subject.empty() ? std::string() : subject + ": ";
        const bool named = std::string_view(buffer).substr(0, prefix.size()) == prefix;
        sink(level, named ? std::string(buffer) : prefix + buffer);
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
