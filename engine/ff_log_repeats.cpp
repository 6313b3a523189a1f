#include "engine/ff_log_repeats.h"

namespace {

// Files whose last line is kept at once. Their work ends with a flush; one whose end nobody
// reports has its count written early once this many are kept.
constexpr std::size_t kMostFiles = 64;

}  // namespace

std::vector<LogRepeats::Line> LogRepeats::Take(int level, const std::string& component,
                                               const std::string& file, const std::string& text) {
    std::vector<Line> lines;
    std::lock_guard lock(mutex_);
    auto entry = last_.find(Key(file, component));
    if (entry != last_.end() && entry->second.level == level && entry->second.text == text) {
        ++entry->second.repeats;
        return lines;
    }
    if (entry != last_.end()) {
        EndEntry(entry, lines);
    } else if (last_.size() >= kMostFiles) {
        while (!last_.empty()) EndEntry(last_.begin(), lines);
    }
    last_.emplace(Key(file, component), Last{level, text, 0});
    lines.push_back({level, component, text});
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
    if (last.repeats > 0)
        lines.push_back({last.level, entry->first.second,
                         last.text + " (repeated " + std::to_string(last.repeats) +
                             (last.repeats == 1 ? " more time)" : " more times)")});
    last_.erase(entry);
}
