/*
 * Sorts each case by which of the two outcomes passes, and keeps the tallies and lines until the
 * tests end. JudgeAgainstFloor adds to one record for the whole process, which TearDown then
 * prints. The record has no lock, so cases must be judged one at a time.
 */
#include "tests/support/timing_verdict.h"

#include <cstdio>
#include <string>
#include <vector>

namespace test {

namespace {

struct Judged {
    int run = 0, ours = 0, floor = 0;
    // The lines of the cases that both fail, and of those that only one fails.
    std::vector<std::string> both, oursOnly, floorOnly;
};

Judged& Record() {
    static Judged judged;
    return judged;
}

std::string FaultNames(const TimingCase& c) {
    std::string names;
    for (TimingFault f : c.faults)
        names += (names.empty() ? "" : ",") + std::string(TimingFaultName(f));
    // A case without faults still gets a word, so its column in the line is not left blank.
    return names.empty() ? "Clean" : names;
}

}  // namespace

void JudgeAgainstFloor(const TimingCase& c, const TimingOutcome& ours, const TimingOutcome& floor) {
    Judged& judged = Record();
    ++judged.run;
    // Shared failures count here too: with 3 for ours and 2 cases in both, oursOnly holds 1.
    judged.ours += ours.Passes() ? 0 : 1;
    judged.floor += floor.Passes() ? 0 : 1;
    // A case that passes on both sides leaves nothing but its count in run.
    if (ours.Passes() && floor.Passes()) return;
    const std::string line = c.Name() + " | " + FaultNames(c) + " | ours: " + ours.Worst() +
                             " | ffmpeg: " + floor.Worst() + " | " + c.Describe();
    if (ours.Passes()) {
        judged.floorOnly.push_back(line);
    } else if (floor.Passes()) {
        judged.oursOnly.push_back(line);
        ADD_FAILURE() << c.Describe() << "\nours:" << ours.Text()
                      << "\nthe ffmpeg program's output passes every check";
        // The failure message already holds the details, so the print below is skipped.
        return;
    } else {
        judged.both.push_back(line);
    }
    // The details for reading the run's output.
    std::printf("%s\nours:%s\nffmpeg:%s\n", c.Describe().c_str(),
                ours.Passes() ? " passes" : ours.Text().c_str(), floor.Text().c_str());
}

void TimingSummary::TearDown() {
    const Judged& judged = Record();
    if (judged.run == 0) return;
    std::printf("timing-table counts: run %d, ours %d, ffmpeg %d, ours-only %zu, both %zu\n",
                judged.run, judged.ours, judged.floor, judged.oursOnly.size(), judged.both.size());
    for (const std::string& line : judged.both)
        std::printf("timing-table both: %s\n", line.c_str());
    for (const std::string& line : judged.oursOnly)
        std::printf("timing-table ours-only: %s\n", line.c_str());
    for (const std::string& line : judged.floorOnly)
        std::printf("timing-table ffmpeg-only: %s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace test
