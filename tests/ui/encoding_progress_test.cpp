/*
 * Checks how reported progress becomes display texts and a bar position, also while another thread
 * reports it. The tests feed in track counts, amounts and times, then compare what Snapshot
 * returns.
 */
#include "ui/encoding/encoding_progress.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(EncodingProgressTest, DisplayOfARunWithAKnownTotal) {
    EncodingProgress progress;
    progress.BeginRun(5);
    progress.ResetFigures();
    EncodingProgress::Display start = progress.Snapshot();
    // Finished tracks, not the track in work; no total known yet.
    EXPECT_EQ(start.countText, L"0 / 5");
    EXPECT_TRUE(start.indeterminate);
    EXPECT_EQ(start.barPosition, 0);
    EXPECT_EQ(start.elapsedText, L"00:00");
    EXPECT_EQ(start.remainingText, L"-");

    progress.OnTrackFinished();
    progress.OnTrackFinished();
    progress.OnProgress(25.0f, 60.0f);
    progress.OnTime(61.4f, 3599.6f);
    EncodingProgress::Display display = progress.Snapshot();
    // 25 of 60 is 41.67 percent: the text rounds it to 41.7%, while the bar position drops the
    // fraction of 4166.67.
    EXPECT_EQ(display.countText, L"2 / 5\n41.7%");
    EXPECT_EQ(display.barPosition, 4166);
    EXPECT_FALSE(display.indeterminate);
    EXPECT_EQ(display.taskbarDone, 25u);
    EXPECT_EQ(display.taskbarTotal, 60u);
    EXPECT_EQ(display.elapsedText, L"01:01");
    // 3599.6 seconds round up to 3600, which brings in the hours field.
    EXPECT_EQ(display.remainingText, L"01:00:00");

    progress.BeginRun(3);
    // A new run sets the finished count back to 0; the rest of the text is not compared.
    EXPECT_EQ(progress.Snapshot().countText.substr(0, 5), L"0 / 3");
}

TEST(EncodingProgressTest, ValuesReportedOnAnotherThreadAreReadWhole) {
    EncodingProgress progress;
    progress.BeginRun(1);
    std::thread worker([&] {
        for (int i = 1; i <= 2000; ++i) {
            progress.OnProgress(static_cast<float>(i), 2000.0f);
            progress.OnTime(static_cast<float>(i), 2000.0f - static_cast<float>(i));
        }
    });
    int last = 0;
    for (int i = 0; i < 2000; ++i) {
        int position = progress.Snapshot().barPosition;
        ASSERT_GE(position, 0);
        ASSERT_LE(position, EncodingProgress::kBarRange);
        last = position;
    }
    // Only after the join is the last report, 2000 of 2000 with 0 seconds left, certain to be in
    // place.
    worker.join();
    EXPECT_LE(last, EncodingProgress::kBarRange);
    EXPECT_EQ(progress.Snapshot().barPosition, EncodingProgress::kBarRange);
    EXPECT_EQ(progress.Snapshot().remainingText, L"-");
}

}  // namespace
