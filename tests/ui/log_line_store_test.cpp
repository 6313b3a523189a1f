/*
 * Checks the log's line store without a window: the line format, the limit that drops the oldest
 * line, and where selection and view go after an add. The inbox that hands lines from one thread
 * to another is checked beside it. Times, positions and texts are literals, so each expected
 * number can be worked out by hand.
 */
#include "ui/log_line_store.h"
#include "ui/log_line_inbox.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

TEST(LogLineStoreTest, LinesFormatAndTheOldestGoesBeyondTheLimit) {
    std::tm time{};
    time.tm_hour = 14;
    time.tm_min = 5;
    time.tm_sec = 9;
    EXPECT_EQ(LogLineStore::FormatLine(time, L"go", true), L"14:05:09. go");
    EXPECT_EQ(LogLineStore::FormatLine(time, L"done", false), L"14:05:09.     done");

    LogLineStore store;
    // Fills the store exactly to its limit, which must not drop a line yet.
    for (std::size_t i = 0; i < LogLineStore::kMaxLines; ++i) {
        LogLineStore::Removal removal = store.Add(L"line " + std::to_wstring(i));
        ASSERT_EQ(removal.removedChars, 0u);
    }
    LogLineStore::Removal removal = store.Add(L"newest");
    EXPECT_EQ(removal.removedChars, std::wstring(L"line 0").size() + 2);
    EXPECT_EQ(removal.firstLineShift, -1);
    EXPECT_EQ(store.Count(), LogLineStore::kMaxLines);
    std::wstring text = store.Text();
    EXPECT_EQ(text.substr(0, 8), L"line 1\r\n");
    EXPECT_EQ(text.substr(text.size() - 8), L"newest\r\n");
    store.Clear();
    EXPECT_EQ(store.Text(), L"");
}

TEST(LogLineStoreTest, CaretAtTheEndFollowsTheNewestLineAlsoWhenTheStoreIsFull) {
    LogLineStore::Removal full{8, -1};
    LogLineStore::Removal none{};
    // At the end: follows, whether or not a line was dropped at the top.
    EXPECT_TRUE(LogLineStore::PlaceAfterAdd({400, 400, 30}, 400, full).followEnd);
    EXPECT_TRUE(LogLineStore::PlaceAfterAdd({400, 400, 30}, 400, none).followEnd);

    // Elsewhere: the selection stays on its text and the view moves up with the dropped line.
    LogLineStore::Placement kept = LogLineStore::PlaceAfterAdd({100, 120, 30}, 400, full);
    EXPECT_FALSE(kept.followEnd);
    EXPECT_EQ(kept.selectionStart, 92u);
    EXPECT_EQ(kept.selectionEnd, 112u);
    EXPECT_EQ(kept.firstVisibleLine, 29);
    LogLineStore::Placement top = LogLineStore::PlaceAfterAdd({3, 3, 0}, 400, full);
    // 3 - 8 would fall below zero, so the position stops at 0, as does the first visible line.
    EXPECT_EQ(top.selectionStart, 0u);
    EXPECT_EQ(top.firstVisibleLine, 0);
}

TEST(LogLineStoreTest, InboxKeepsTheArrivalOrderAcrossThreads) {
    LogLineInbox inbox;
    // True tells that the inbox was empty before; after TakeAll it is so again.
    EXPECT_TRUE(inbox.Post(L"a"));
    EXPECT_FALSE(inbox.Post(L"b"));
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) inbox.Post(std::to_wstring(i));
    });
    worker.join();
    std::vector<std::wstring> lines = inbox.TakeAll();
    ASSERT_EQ(lines.size(), 102u);
    EXPECT_EQ(lines[0], L"a");
    EXPECT_EQ(lines[1], L"b");
    for (int i = 0; i < 100; ++i) EXPECT_EQ(lines[2 + i], std::to_wstring(i));
    EXPECT_TRUE(inbox.TakeAll().empty());
    EXPECT_TRUE(inbox.Post(L"again"));
}

}  // namespace
