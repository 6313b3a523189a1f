#include "engine/ff_log_route.h"

#include "engine/ff_api.h"
#include "engine/ff_log_repeats.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// FFmpeg's own messages less severe than errors are not routed.
constexpr int kMostVerboseRouted = kFfLogError;
constexpr size_t kLineBytes = 10240;
static_assert(LogRepeats::kCountLevel == kFfLogInfo);

std::atomic<FfLogSink> g_sink{nullptr};
std::atomic<FfComponentLogSink> g_componentSink{nullptr};
// The file the current thread's FFmpeg calls are about; empty when none is named.
thread_local std::string t_subject;

// Contexts of the filter libraries, by their tag: the component and the file their messages are
// from. The tags are keys only, never followed.
struct Named {
    std::string component;
    std::string file;
};
std::mutex g_namedMutex;
std::unordered_map<const void*, Named> g_named;  // guarded by g_namedMutex

// The file a message is about: the one the thread names, else the one a format context reads or
// writes (its URL without the file scheme), as on the preview's demuxing threads.
std::string SubjectOf(const void* context) {
    if (!t_subject.empty() || !context) return t_subject;
    const AVClass* kind = *static_cast<const AVClass* const*>(context);
    if (!kind || !kind->class_name || std::strcmp(kind->class_name, "AVFormatContext") != 0)
        return {};
    return FfLogFileOf(static_cast<const AVFormatContext*>(context));
}

// The component and file a filter library named the context for: a format context by itself, a
// codec context (and its threads' copies) by its opaque field.
bool NamedOf(void* context, Named* named) {
    if (!context) return false;
    const AVClass* kind = *static_cast<const AVClass* const*>(context);
    if (!kind || !kind->class_name) return false;
    const void* tag = nullptr;
    if (std::strcmp(kind->class_name, "AVFormatContext") == 0) {
        tag = context;
    } else if (std::strcmp(kind->class_name, "AVCodecContext") == 0) {
        tag = static_cast<const AVCodecContext*>(context)->opaque;
    }
    if (!tag) return false;
    std::lock_guard lock(g_namedMutex);
    auto found = g_named.find(tag);
    if (found == g_named.end()) return false;
    *named = found->second;
    return true;
}

// To the sink installed; with none (the callback was installed by a filter library for its own
// FFmpeg) to stderr.
void Deliver(int level, const std::string& component, const std::string& line) {
    if (FfComponentLogSink sink = g_componentSink.load()) {
        sink(level, component, line);
    } else if (FfLogSink plain = g_sink.load()) {
        plain(level, line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

LogRepeats g_repeats;

void DeliverAll(const std::vector<LogRepeats::Line>& lines) {
    for (const LogRepeats::Line& line : lines) Deliver(line.level, line.component, line.text);
}

// A line about a file goes through the repeats of that file. One that names no file has no end of
// work at which its count would be written, so it is written as it is.
void Write(int level, const std::string& component, const std::string& file,
           const std::string& line, FfLogBound bound = FfLogBound::kKept) {
    if (file.empty()) Deliver(level, component, line);
    else
        DeliverAll(g_repeats.Take(level, component, file, line,
                                  /*bounded=*/bound == FfLogBound::kKept));
}

// Writes the count lines of the file's repeats; nothing is thrown.
template <class... File>
void EndRepeats(const File&... file) {
    try {
        DeliverAll(g_repeats.End(file...));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "FFmpeg message count lost: %s\n", error.what());
    } catch (...) {
        std::fputs("FFmpeg message count lost\n", stderr);
    }
}

// FFmpeg ends most messages with a line end, which the receivers' lines do not carry.
std::string WithoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

std::string Prefixed(const std::string& subject, const std::string& text) {
    // A line that names its file already keeps its one name.
    const std::string prefix = subject.empty() ? std::string() : subject + ": ";
    const bool named = std::string_view(text).substr(0, prefix.size()) == prefix;
    return named ? text : prefix + text;
}

void LogCallback(void* context, int level, const char* format, va_list args) {
    // FFmpeg calls this through its own C frames, from codec threads as well: nothing thrown by
    // the receiver may travel on from here.
    try {
        if (level > kMostVerboseRouted || !format) return;
        char buffer[kLineBytes] = {};
        // A longer message is cut; the bounded formatter never writes past the buffer.
        std::vsnprintf(buffer, sizeof buffer, format, args);
        const std::string text = WithoutLineEnd(buffer);
        Named named;
        if (!NamedOf(context, &named)) named.file = SubjectOf(context);
        Write(level, named.component, named.file, Prefixed(named.file, text));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "FFmpeg message lost: %s\n", error.what());
    } catch (...) {
        std::fputs("FFmpeg message lost\n", stderr);
    }
}

// The route's calls come from the filter libraries' C frames: nothing is thrown back.
void RouteWrite(const char* component, const char* file, const char* text) {
    try {
        const std::string subject = file && *file ? std::string(file) : t_subject;
        const std::string line = Prefixed(subject, WithoutLineEnd(text ? text : ""));
        Write(kMostVerboseRouted, component ? component : "", subject, line);
    } catch (...) {
        std::fputs("filter library message lost\n", stderr);
    }
}

void RouteName(const void* tag, const char* component, const char* file) {
    try {
        std::lock_guard lock(g_namedMutex);
        g_named[tag] = Named{component ? component : "", file ? file : ""};
    } catch (...) {
        // Its messages go unnamed.
    }
}

void RouteForget(const void* tag) {
    Named named;
    try {
        std::lock_guard lock(g_namedMutex);
        auto found = g_named.find(tag);
        if (found == g_named.end()) return;
        named = std::move(found->second);
        g_named.erase(found);
    } catch (...) {
        // A context at the same address later is named anew.
        return;
    }
    // The context is freed: the component's work on its file has ended.
    EndRepeats(named.component, named.file);
}

const FilterLogRoute kFilterRoute{&RouteWrite, &RouteName, &RouteForget, &LogCallback};

// What a codec context named by the program holds in its opaque field: an address of its own, so
// that no other context freed and made anew at the same place takes the name before it is
// forgotten.
struct CodecTag {};

bool Install(FfLogSink sink, FfComponentLogSink componentSink) {
    if (!g_ffUtil.IsLoaded()) return false;
    // The counts held back belong to the receiver that has their first lines.
    EndRepeats();
    g_sink.store(sink);
    g_componentSink.store(componentSink);
    g_ffUtil.av_log_set_callback(sink || componentSink ? LogCallback : nullptr);
    return true;
}

// The engine's own lines go without a receiver to stderr as FFmpeg's own lines do, unless
// FFmpeg's level keeps errors quiet.
bool EngineLinesHeard() {
    return g_sink.load() || g_componentSink.load() ||
           (g_ffUtil.IsLoaded() && g_ffUtil.av_log_get_level() >= kMostVerboseRouted);
}

}  // namespace

bool RouteFfmpegLog(FfLogSink sink) { return Install(sink, nullptr); }

bool RouteFfmpegLogByComponent(FfComponentLogSink sink) { return Install(nullptr, sink); }

void FfLogFileError(const AVFormatContext* format, const std::string& text, FfLogBound bound) {
    try {
        if (!EngineLinesHeard()) return;
        const std::string file = SubjectOf(format);
        Write(kMostVerboseRouted, {}, file, Prefixed(file, text), bound);
    } catch (...) {
        std::fputs("engine message lost\n", stderr);
    }
}

void FfLogFileAccount(const std::string& file, const std::string& text, int level) {
    try {
        if (EngineLinesHeard()) Deliver(level, {}, Prefixed(file, text));
    } catch (...) {
        std::fputs("engine message lost\n", stderr);
    }
}

const FilterLogRoute* FfmpegFilterLogRoute() { return &kFilterRoute; }

void FlushFfmpegLogRepeats(const std::string& file) { EndRepeats(file); }

std::string FfLogFileOf(const AVFormatContext* format) {
    if (!format || !format->url) return {};
    constexpr std::string_view kFileScheme = "file:";
    std::string_view name(format->url);
    if (name.substr(0, kFileScheme.size()) == kFileScheme) name.remove_prefix(kFileScheme.size());
    return std::string(name);
}

std::string FfAboutFile(const AVFormatContext* format, const std::string& what) {
    const std::string name = FfLogFileOf(format);
    return name.empty() ? what : name + ": " + what;
}

void FfLogNameCodec(AVCodecContext* context, const std::string& file) {
    if (!context || context->opaque) return;
    auto* tag = new (std::nothrow) CodecTag;
    if (!tag) return;  // its messages go unnamed
    context->opaque = tag;
    RouteName(tag, "", file.c_str());
}

void FfLogForgetCodec(void* opaque) {
    if (!opaque) return;
    RouteForget(opaque);
    delete static_cast<CodecTag*>(opaque);
}

FfLogSubject::FfLogSubject(std::string name, bool endsWork)
    : previous_(std::exchange(t_subject, std::move(name))), endsWork_(endsWork) {}

FfLogSubject::~FfLogSubject() {
    const std::string ended = std::exchange(t_subject, std::move(previous_));
    if (endsWork_ && ended != t_subject) EndRepeats(ended);
}
