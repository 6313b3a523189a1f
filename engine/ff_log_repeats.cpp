#include "engine/ff_log_repeats.h"

namespace {

// Files whose last line is kept at once. Their work ends with a flush; one whose end nobody
// reports has its count written early once this many are kept.
constexpr std::size_t kMostFiles = 64;

std::string Times(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + (count == 1 ? one : many);
}

}  // namespace

std::vector<LogRepeats::Line> LogRepeats::Take(int level, const std::string& component,
                                               const std::string& file, const std::string& text,
                                               bool bounded) {
    std::vector<Line> lines;
    std::lock_guard lock(mutex_);
    auto entry = last_.find(Key(file, component));
    if (entry == last_.end()) {
        if (last_.size() >= kMostFiles) {
            while (!last_.empty()) EndEntry(last_.begin(), lines);
        }
        last_.emplace(Key(file, component), Last{level, text, 0, 1, 0});
        lines.push_back({level, component, text});
        return lines;
    }
    Last& last = entry->second;
    if (last.level == level && last.text == text) {
        ++last.repeats;
        return lines;
    }
    // The line and, before it, the count of the last one's repeats.
    const std::uint64_t needed = last.repeats > 0 ? 2 : 1;
    if (bounded && last.written + needed > kMostLines) {
        // FFmpeg's lines about a damaged file differ from packet to packet; past the bound they
        // would push the runs' own lines out of the log.
        ++last.leftOut;
        return lines;
    }
    if (last.repeats > 0) {
        lines.push_back(
            {last.level, component,
             last.text + " (repeated " + Times(last.repeats, " more time)", " more times)")});
    }
    lines.push_back({level, component, text});
    last.level = level;
    last.text = text;
    last.repeats = 0;
    last.written += needed;
    return lines;
}

std::vector<LogRepeats::Line> LogRepeats::End(const std::string& file) {
    std::vector<Line> lines;
    std::lock_guard lock(mutex_);
    for (auto entry = last_.lower_bound(Key(file, {}));
         entry != last_.end() && entry->first.first == file;)
        EndEntry(entry++, lines);
    return lines;
}

std::vector<LogRepeats::Line> LogRepeats::End(const std::string& component,
                                              const std::string& file) {
    std::vector<Line> lines;
    std::lock_guard lock(mutex_);
    if (auto entry = last_.find(Key(file, component)); entry != last_.end()) EndEntry(entry, lines);
    return lines;
}

std::vector<LogRepeats::Line> LogRepeats::End() {
    std::vector<Line> lines;
    std::lock_guard lock(mutex_);
    while (!last_.empty()) EndEntry(last_.begin(), lines);
    return lines;
}

void LogRepeats::EndEntry(std::map<Key, Last>::iterator entry, std::vector<Line>& lines) {
    const Last& last = entry->second;
    const std::string& file = entry->first.first;
    const std::string& component = entry->first.second;
    if (last.repeats > 0) {
        lines.push_back(
            {last.level, component,
             last.text + " (repeated " + Times(last.repeats, " more time)", " more times)")});
    }
    if (last.leftOut > 0) {
        lines.push_back(
            {kCountLevel, component,
             (file.empty() ? std::string() : file + ": ") +
                 Times(last.leftOut, " more message left out", " more messages left out")});
    }
    last_.erase(entry);
}
