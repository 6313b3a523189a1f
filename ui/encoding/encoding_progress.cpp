/*
 * Holds the latest figures of a run and turns them into texts and bar positions. The signal side
 * overwrites atomics, and Snapshot reads them when the display is refreshed, so figures arriving
 * between two reads are simply skipped.
 */
#include "ui/encoding/encoding_progress.h"

#include "playlist/media_value_format.h"

#include <algorithm>
#include <cwchar>

namespace {

std::wstring RoundedDuration(float seconds) {
    // Negative times count as 0, and adding 0.5 before the cast rounds: 59.4 gives 59, 59.5 gives
    // 60.
    return FormatDuration(static_cast<std::int64_t>(std::max(seconds, 0.0f) + 0.5f));
}

}  // namespace

void EncodingProgress::OnProgress(float doneSeconds, float totalSeconds) {
    done_.store(doneSeconds, std::memory_order_relaxed);
    total_.store(totalSeconds, std::memory_order_relaxed);
}

void EncodingProgress::OnTime(float elapsedSeconds, float remainingSeconds) {
    elapsed_.store(elapsedSeconds, std::memory_order_relaxed);
    remaining_.store(remainingSeconds, std::memory_order_relaxed);
}

void EncodingProgress::BeginRun(int trackCount) {
    trackCount_ = trackCount;
    finished_ = 0;
}

void EncodingProgress::ResetFigures() {
    OnProgress(0, 0);
    OnTime(0, 0);
}

EncodingProgress::Display EncodingProgress::Snapshot() const {
    Display display;
    float done = done_.load(std::memory_order_relaxed);
    float total = total_.load(std::memory_order_relaxed);
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%d / %d", finished_, trackCount_);
    display.countText = buffer;
    // Without a total there is nothing to divide by, and Display keeps its defaults.
    if (total > 0) {
        // With 30 of 120 seconds done the fraction is 0.25: a quarter of kBarRange and "25.0%".
        // The clamp covers a done figure read with an older total.
        float fraction = std::clamp(done / total, 0.0f, 1.0f);
        display.barPosition = static_cast<int>(fraction * kBarRange);
        display.indeterminate = false;
        display.taskbarDone = static_cast<std::uint64_t>(std::max(done, 0.0f));
        display.taskbarTotal = static_cast<std::uint64_t>(total);
        std::swprintf(buffer, 64, L"\n%.1f%%", static_cast<double>(fraction * 100.0f));
        display.countText += buffer;
    }
    float remaining = remaining_.load(std::memory_order_relaxed);
    // Exactly 0, as ResetFigures stores it, shows a dash; 0.3 is formatted as zero seconds.
    display.remainingText = remaining == 0.0f ? L"-" : RoundedDuration(remaining);
    display.elapsedText = RoundedDuration(elapsed_.load(std::memory_order_relaxed));
    return display;
}
