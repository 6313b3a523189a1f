#include "platform/regular_file.h"

#include "platform/wide_text.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

TEST(ReadRegularFile, ReadsWholeFilesUpToTheLimit) {
    test::TempDir folder;
    folder.Write("four", "abcd");
    folder.Write("empty", "");
    struct Case {
        const char* name;
        std::size_t limit;
        bool ok;
        std::string text;
    } cases[] = {
        {"four", 4, true, "abcd"},
        {"four", 100, true, "abcd"},
        {"empty", 0, true, ""},
        // A file whose size says it is too long is refused unread.
        {"four", 3, false, ""},
        {"missing", 100, false, ""},
        {"", 100, false, ""},  // the folder itself
    };
    for (const Case& c : cases) {
        std::string text = "left over";
        EXPECT_EQ(ReadRegularFile(folder.Wide(c.name), c.limit, &text), c.ok)
            << c.name << " " << c.limit;
        EXPECT_EQ(text, c.text) << c.name << " " << c.limit;
    }
}

TEST(ReadRegularFile, AFileWithoutASizeGivesItsStartWhenTooLong) {
    // Files under /proc tell no size: the limit shows only while reading.
    const std::wstring path = PlatformUtf8ToWide("/proc/self/status");
    std::string whole;
    ASSERT_TRUE(ReadRegularFile(path, 1 << 20, &whole));
    ASSERT_GT(whole.size(), 10u);
    std::string start;
    EXPECT_FALSE(ReadRegularFile(path, 10, &start));
    EXPECT_EQ(start, whole.substr(0, 10));
}
