/*
 * Keeps scripted answers in one process-wide store with a first-in, first-out queue per kind.
 * Pushing, taking and Scripted each load the script file first, so its answers stand ahead of
 * pushed ones. The store has no lock.
 */
#include "platform/ui_script.h"

#include "platform/wide_text.h"

#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>

namespace uiscript {
namespace {

struct Answers {
    bool loaded = false;
    bool scripted = false;
    std::map<std::string, std::deque<std::wstring>> byKind;
};

Answers& State() {
    static Answers answers;
    return answers;
}

void LoadFile(Answers& answers) {
    if (answers.loaded) return;
    // Set before anything can fail, so a missing variable or file is not tried again until Reset.
    answers.loaded = true;
    const char* path = std::getenv("REELSMITH_UI_SCRIPT");
    if (!path || !*path) return;
    // Naming a script is enough: the run counts as scripted even if the file cannot be opened or
    // holds no answers.
    answers.scripted = true;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // Only the first blank splits, so "file /tmp/my clip.avi" keeps the blank in its path.
        // Without a blank the whole line is the kind and the value is empty.
        auto blank = line.find(' ');
        std::string kind = line.substr(0, blank);
        std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        answers.byKind[kind].push_back(PlatformUtf8ToWide(value));
    }
}

}  // namespace

void PushAnswer(const std::string& kind, const std::wstring& value) {
    Answers& answers = State();
    LoadFile(answers);
    answers.scripted = true;
    answers.byKind[kind].push_back(value);
}

std::optional<std::wstring> TakeAnswer(const std::string& kind) {
    Answers& answers = State();
    LoadFile(answers);
    auto& queue = answers.byKind[kind];
    // No answer is nullopt, distinct from an empty answer, which means cancel for the choosers.
    if (queue.empty()) return std::nullopt;
    std::wstring value = queue.front();
    queue.pop_front();
    return value;
}

bool TakeMatching(const std::string& kind, const std::wstring& value) {
    Answers& answers = State();
    LoadFile(answers);
    auto& queue = answers.byKind[kind];
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (*it != value) continue;
        // Answers ahead of the match stay queued in their order. The erase invalidates the
        // iterator, so the loop must end here.
        queue.erase(it);
        return true;
    }
    return false;
}

bool Scripted() {
    Answers& answers = State();
    LoadFile(answers);
    return answers.scripted;
}

void LogQuestion(const std::string& kind, const std::wstring& text) {
    const char* path = std::getenv("REELSMITH_UI_LOG");
    if (!path || !*path) return;
    std::ofstream out(path, std::ios::app);
    out << kind << ": " << PlatformWideToUtf8(text) << '\n';
}

void Reset() { State() = Answers{}; }

}  // namespace uiscript
