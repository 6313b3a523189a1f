#pragma once
// Folds repeats of one line about one file, as FFmpeg gives them for a damaged stretch (one line
// per 64 KiB it skips): the first is written at once, the others are only counted, and one line
// with their count is written when a different line about the file comes or the work on the file
// ends. Safe from any thread; the caller writes the lines handed back, in their order.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class LogRepeats {
public:
    struct Line {
        int level;
        std::string component;
        std::string text;
    };

    // The lines to write for this one from the component about the file: none when it repeats
    // the last one, else the count of those repeats, if any, and the line.
    std::vector<Line> Take(int level, const std::string& component, const std::string& file,
                           const std::string& text);
    // The count lines of the repeats of every file, of the file from every component, or of the
    // file from the component; those files are forgotten.
    std::vector<Line> End();
    std::vector<Line> End(const std::string& file);
    std::vector<Line> End(const std::string& component, const std::string& file);

private:
    struct Last {
        int level;
        std::string text;
        std::uint64_t repeats;
    };
    using Key = std::pair<std::string, std::string>;  // the file, the component

    void EndEntry(std::map<Key, Last>::iterator entry, std::vector<Line>& lines);

    std::mutex mutex_;
    std::map<Key, Last> last_;  // guarded by mutex_
};
