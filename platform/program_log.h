#pragma once
// The program's log, shown in the log window and written to stderr: what fails where the user
// would otherwise see nothing (a track that does not play, a filter that fails, a program or
// folder that does not open) is written here with the file or address it is about. A line of a
// component names it first: "[decoder] /videos/clip.mp4: <message>".

#include <functional>
#include <string>
#include <string_view>

// The components that write to the log.
namespace log_component {
inline constexpr std::string_view kGraph = "graph";
inline constexpr std::string_view kSplitter = "splitter";
inline constexpr std::string_view kDecoder = "decoder";
inline constexpr std::string_view kRenderer = "renderer";
inline constexpr std::string_view kQueue = "queue";
inline constexpr std::string_view kAdding = "adding";
inline constexpr std::string_view kSettings = "settings";
inline constexpr std::string_view kWindows = "windows";
inline constexpr std::string_view kThreads = "threads";
inline constexpr std::string_view kFiles = "files";
}  // namespace log_component

// Any thread; the receiver is called on the writing thread.
void WriteProgramLog(const std::wstring& line);
// "[component] line". Any thread.
void WriteProgramLog(std::string_view component, const std::wstring& line);
// The same from where nothing may be thrown (catch blocks, thread barriers, destructors, also
// those of statics at exit): the line is formatted as printf does, from UTF-8, and cut at 8,191
// bytes; when the log cannot take it, stderr still has it. Any thread.
void ReportToProgramLog(std::string_view component, const char* format, ...) noexcept
    __attribute__((format(printf, 2, 3)));

// The one receiver of the lines besides stderr, or an empty function to have none. Returns only
// once no call of the previous receiver runs any more. Main thread.
using ProgramLogReceiver = std::function<void(const std::wstring& line)>;
void SetProgramLogReceiver(ProgramLogReceiver receiver);
