#pragma once
// The lines the FFmpeg log route hands to its sink, kept for a test to read. The sinks are plain
// functions (the route takes no context) and are called from any thread.

#include <mutex>
#include <string>
#include <vector>

namespace test {

inline std::mutex g_logLinesMutex;
inline std::vector<std::string> g_logLines;  // guarded by g_logLinesMutex

inline void CollectLogLine(int, const std::string& line) {
    std::lock_guard lock(g_logLinesMutex);
    g_logLines.push_back(line);
}

// As the program's log writes the lines of a component: "[splitter] clip.ts: ...".
inline void CollectNamedLogLine(int, const std::string& component, const std::string& line) {
    std::lock_guard lock(g_logLinesMutex);
    g_logLines.push_back("[" + component + "] " + line);
}

}  // namespace test
