#pragma once
// Routes FFmpeg's error messages (AV_LOG_ERROR and more severe) to one receiver of the program.

#include <string>

#include "platform/graph/filter_log_route.h"

struct AVCodecContext;
struct AVFormatContext;

// level is FFmpeg's (8 fatal, 16 error...); line is the formatted message in UTF-8, cut at
// 10,239 bytes, without FFmpeg's trailing line end, and with "<file>: " in front for a message of a
// context named for a file (FfLogNameCodec, a filter library's name), else while an FfLogSubject
// names the file on the logging thread, else for a message of a format context with a URL (the
// file it reads or writes). The lines about a file are folded (engine/ff_log_repeats.h): repeats
// of a line come once, then "<line> (repeated N more times)", and past a bound further lines come
// as one count (an ordinary line, kFfLogInfo), once a different line about the file comes or the
// work on it ends
// (FlushFfmpegLogRepeats, the end of its FfLogSubject, a named context's forgetting). Called on
// whichever thread FFmpeg logs from; an exception it throws is caught there (and reported on
// stderr).
using FfLogSink = void (*)(int level, const std::string& line);

// The same with the component a line comes from: "splitter" or "decoder" for the filter
// libraries (their own lines and FFmpeg's messages about the contexts they named), "" for the
// program's own calls.
using FfComponentLogSink = void (*)(int level, const std::string& component,
                                    const std::string& line);

// Installs the sink, or with null removes the program's callback; one sink of either kind at a
// time. False when libavutil is not bound (nothing is installed then). Main thread.
bool RouteFfmpegLog(FfLogSink sink);
bool RouteFfmpegLogByComponent(FfComponentLogSink sink);

// Whether the bound on the lines about a file may hold an engine line back. The first line of its
// kind about a stream (its first damaged packet, its first sound frame that could not be
// converted) passes it, so that the user hears of that damage however many lines FFmpeg wrote
// about the file before; the lines of later damaged stretches keep to it, as FFmpeg's lines do.
enum class FfLogBound { kKept, kPassed };

// The engine's own error line about the file a demuxer reads, delivered as FFmpeg's messages
// about it are: "<file>: " in front, its repeats folded, to the sink installed; with none, to
// stderr unless FFmpeg's level keeps errors quiet. Any thread; nothing is thrown.
void FfLogFileError(const AVFormatContext* format, const std::string& text,
                    FfLogBound bound = FfLogBound::kKept);

// FFmpeg's levels of the engine's own lines: a fault in the source or the work, and an ordinary
// account of it.
constexpr int kFfLogError = 16;  // AV_LOG_ERROR
constexpr int kFfLogInfo = 32;   // AV_LOG_INFO

// The engine's account of what a work on the file left out (a sound stream it could not decode,
// and, once the work has ended, the tallies of damaged packets dropped and pictures left out):
// delivered at once as it is, at that level, as no fold or bound of the work's lines holds it
// back; with no sink installed, as FfLogFileError's lines are. Any thread; nothing is thrown.
void FfLogFileAccount(const std::string& file, const std::string& text, int level = kFfLogError);

// The route the graph hands to the filter libraries (SetFilterLibraryLogRoute): their lines and
// FFmpeg's messages from them reach the sink installed above, or stderr while none is.
const FilterLogRoute* FfmpegFilterLogRoute();

// The work on the file has ended: the count of its repeated lines held back is passed on now.
// Any thread.
void FlushFfmpegLogRepeats(const std::string& file);

// The file that FFmpeg's messages about the format context name: the one it reads or writes (its
// URL without the file scheme); "" when it has no URL. Any thread.
std::string FfLogFileOf(const AVFormatContext* format);

// A text about the file a format context reads or writes, for failures and the log: its name
// (FfLogFileOf), ": ", then what is said; what alone when the context has no name. Any thread.
std::string FfAboutFile(const AVFormatContext* format, const std::string& what);

// FFmpeg's messages about the codec context name the file, also those from the codec's own
// threads, which log with copies of the context: the context's opaque field becomes a tag of the
// name, as the filter libraries name their decoders. After the context is freed,
// FfLogForgetCodec(the opaque value it had) forgets the name and ends the work on the file. Any
// thread.
void FfLogNameCodec(AVCodecContext* context, const std::string& file);
void FfLogForgetCodec(void* opaque);

// Names the file that FFmpeg's messages from this thread are about while it lives (a probe names
// the file it opens). Scopes nest; the innermost one names the file. Its end ends the work on the
// file (FlushFfmpegLogRepeats) unless the work goes on past it, as a conversion's past the opening
// of its source and on its reading threads (the transcoder's Finish ends it).
class FfLogSubject {
public:
    explicit FfLogSubject(std::string name, bool endsWork = true);
    ~FfLogSubject();
    FfLogSubject(const FfLogSubject&) = delete;
    FfLogSubject& operator=(const FfLogSubject&) = delete;

private:
    std::string previous_;
    bool endsWork_;
};
