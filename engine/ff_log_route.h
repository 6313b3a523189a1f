#pragma once
// Routes FFmpeg's error messages (AV_LOG_ERROR and more severe) to one receiver of the program.

#include <string>

#include "platform/graph/filter_log_route.h"

struct AVFormatContext;

// level is FFmpeg's (8 fatal, 16 error...); line is the formatted message in UTF-8, cut at
// 10,239 bytes, without FFmpeg's trailing line end, and with "<file>: " in front while an
// FfLogSubject names the file on the logging thread, else for a message of a format context with
// a URL (the file it reads or writes). Repeats of a line about a file are not passed on: the first
// is, then "<line> (repeated N more times)" once a different line about the file comes or the
// work on it ends (FlushFfmpegLogRepeats, the end of its FfLogSubject, a filter library's
// forget). Called on whichever thread FFmpeg logs from; an exception it throws is caught there
// (and reported on stderr).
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

// The engine's own error line about the file a demuxer reads, delivered as FFmpeg's messages
// about it are: "<file>: " in front, its repeats folded, to the sink installed; with none, to
// stderr unless FFmpeg's level keeps errors quiet. Any thread; nothing is thrown.
void FfLogFileError(const AVFormatContext* format, const std::string& text);

// The route the graph hands to the filter libraries (SetFilterLibraryLogRoute): their lines and
// FFmpeg's messages from them reach the sink installed above, or stderr while none is.
const FilterLogRoute* FfmpegFilterLogRoute();

// The work on the file has ended: the count of its repeated lines held back is passed on now.
// Any thread.
void FlushFfmpegLogRepeats(const std::string& file);

// Names the file that FFmpeg's messages from this thread are about while it lives (a probe names
// the file it opens). Scopes nest; the innermost one names the file. Its end ends the work on the
// file (FlushFfmpegLogRepeats) unless the work goes on past it, as a conversion's past the opening
// of its source (its caller flushes when the conversion ends).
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
