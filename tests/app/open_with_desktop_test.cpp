#include "app/open_with_desktop.h"

#include "platform/program_log.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Collects the program log's lines, from whichever thread writes them.
class LogLines {
public:
    LogLines() {
        SetProgramLogReceiver([this](const std::wstring& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~LogLines() { SetProgramLogReceiver(nullptr); }

    std::vector<std::wstring> Wait(std::size_t count) {
        test::WaitUntil([&] { return Take().size() >= count; },
                        [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
        return Take();
    }
    std::vector<std::wstring> Take() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::wstring> lines_;
};

}  // namespace

// What the opener cannot open reaches the log with the target and the reason, once the opener
// has said so; targets it must never be given are refused before it starts.
TEST(OpenWithDesktop, FailuresReachTheProgramLogWithTheirReason) {
    LogLines log;
    EXPECT_FALSE(OpenWithDesktop(L"relative/folder"));
    EXPECT_FALSE(OpenWithDesktop(L"--version://x"));
    ASSERT_EQ(log.Take().size(), 2u);
    EXPECT_EQ(log.Take()[0],
              L"Cannot open relative/folder: it is neither an absolute path nor an address");

    // The opener is a package of the set-up (xdg-utils); it says that the folder does not exist.
    ASSERT_TRUE(OpenWithDesktop(L"/nonexistent folder/of the test"));
    const std::vector<std::wstring> lines = log.Wait(3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], L"Cannot open /nonexistent folder/of the test: it does not exist");
}
