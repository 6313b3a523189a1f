#pragma once
// Folds the lines about one file, as FFmpeg gives them for a damaged stretch (one line per 64 KiB
// it skips, one or more per packet a decoder refuses), so that they never bury the rest of the
// log. Lines come per file and component, within one work on the file (a probe, a conversion, a
// filter's context), which ends with End:
// - A line that repeats the last one written is only counted; one line with that count is written
//   when a different line about the file comes or the work ends.
// - Past kMostLines lines written, a different line is only counted too; one line with that count
//   ("<file>: N more messages left out", at kCountLevel) is written when the work ends. A line
//   taken as unbounded is written past it all the same.
// Safe from any thread; the caller writes the lines handed back, in their order.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class LogRepeats {
public:
    // Lines about one file from one component written in one work, count lines included; the
    // work's end may add the last line's count and the count of those left out.
    static constexpr std::uint64_t kMostLines = 20;
    // FFmpeg's AV_LOG_INFO: the count of the lines left out is an account, not a fault, whatever
    // the lines it counts were.
    static constexpr int kCountLevel = 32;

    struct Line {
        int level;
        std::string component;
        std::string text;
    };

    // The lines to write for this one from the component about the file (text names the file
    // already): none when it repeats the last one or is left out, else the count of the last
    // one's repeats, if any, and the line. An unbounded line is never left out; it counts towards
    // the bound as any other.
    std::vector<Line> Take(int level, const std::string& component, const std::string& file,
                           const std::string& text, bool bounded = true);
    // The count lines of every file, of the file from every component, or of the file from the
    // component; those files are forgotten and start afresh.
    std::vector<Line> End();
    std::vector<Line> End(const std::string& file);
    std::vector<Line> End(const std::string& component, const std::string& file);

private:
    struct Last {
        int level;
        std::string text;
        std::uint64_t repeats;
        // Lines written in this work, count lines included.
        std::uint64_t written;
        // Different lines past the bound.
        std::uint64_t leftOut;
    };
    using Key = std::pair<std::string, std::string>;  // the file, the component

    void EndEntry(std::map<Key, Last>::iterator entry, std::vector<Line>& lines);

    std::mutex mutex_;
    std::map<Key, Last> last_;  // guarded by mutex_
};
