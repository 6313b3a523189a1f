// The program's log: each line on stderr and at the log window's receiver, a component's line
// under its name.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/program_log.h"
#include "platform/registry.h"
#include "platform/wide_text.h"
#include "platform/win_sync.h"
#include "platform/win_window.h"
#include "tests/support/temp_dir.h"

// Logs lines and compares what the installed receiver got with what gtest captured from stderr,
// first through direct WriteProgramLog calls, then through failures raised inside the platform
// layer. The receiver is shared by the whole process and its lambdas hold references to locals, so
// it is replaced or set to null before those locals end. Each capture starts before the logging it
// checks and is read after it, because reading also ends the capture.
TEST(ProgramLogTest, AComponentsLineNamesItOnStderrAndAtTheReceiver) {
    std::vector<std::wstring> received;
    SetProgramLogReceiver([&](const std::wstring& line) { received.push_back(line); });
    testing::internal::CaptureStderr();
    WriteProgramLog(log_component::kDecoder, L"/videos/clip \u00e9.mp4: damaged picture");
    WriteProgramLog(L"Cannot open /videos: it does not exist");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[decoder] /videos/clip \xc3\xa9.mp4: damaged picture\nCannot open /videos: it does "
              "not exist\n");
    EXPECT_EQ(received,
              (std::vector<std::wstring>{L"[decoder] /videos/clip \u00e9.mp4: damaged picture",
                                         L"Cannot open /videos: it does not exist"}));

    // A receiver that fails loses no line: stderr has it.
    SetProgramLogReceiver([](const std::wstring&) { throw std::runtime_error("window gone"); });
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(WriteProgramLog(log_component::kAdding, L"the job failed"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[adding] the job failed\n");
    SetProgramLogReceiver(nullptr);
}

namespace {

// Throws on WM_APP alone, so creating and destroying the window log nothing and the route yields
// exactly one line.
LRESULT ThrowingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_APP) throw std::runtime_error("no such track");
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

// Failures caught where nothing may be thrown on reach the log window too, under their component.
TEST(ProgramLogTest, FailuresCaughtInTheLayerReachTheReceiverWithTheirComponent) {
    struct Route {
        const char* name;
        std::function<void()> fail;
        std::wstring line;  // the start of the line expected
    };
    test::TempDir dir;
    // Text that is no database, under the file name used for HKEY_CURRENT_USER, makes opening the
    // store fail.
    const std::string store = dir.Write("current-user.reg", "not a settings store").string();
    const std::vector<Route> routes{
        {"a damaged settings store",
         [&] {
             SetRegistryStorageFolder(dir.path().string());
             ReadOnlyRegistryFile(HKEY_CURRENT_USER);  // opens the store
             UseMemoryRegistry();
         },
         L"[settings] " + PlatformUtf8ToWide(store) + L" is not a readable settings store"},
        {"a window procedure that throws",
         [] {
             WNDCLASSEXW wc;
             wc.lpfnWndProc = ThrowingProc;
             wc.lpszClassName = L"ProgramLogThrowing";
             RegisterClassExW(&wc);
             HWND window = CreateWindowExW(0, L"ProgramLogThrowing", L"", 0, 0, 0, 0, 0, nullptr,
                                           nullptr, nullptr, nullptr);
             // WM_APP is 0x8000, the number in the expected line. The send returns only after the
             // procedure ran, so the failure is logged by then.
             SendMessageW(window, WM_APP, 0, 0);
             DestroyWindow(window);
         },
         L"[windows] the procedure of a \"ProgramLogThrowing\" window failed on message 0x8000: "
         L"no such track"},
        {"a thread that throws",
         [] {
             HANDLE thread = CreateThread(
                 nullptr, 0, [](void*) -> DWORD { throw std::runtime_error("worker broke"); },
                 nullptr, 0, nullptr);
             // The worker must have ended before the capture is read and the receiver's locals go.
             WaitForSingleObject(thread, INFINITE);
             CloseHandle(thread);
         },
         L"[threads] thread "},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        // The thread route may call the receiver from its worker.
        std::mutex mutex;
        std::vector<std::wstring> received;
        SetProgramLogReceiver([&](const std::wstring& line) {
            std::lock_guard lock(mutex);
            received.push_back(line);
        });
        testing::internal::CaptureStderr();
        route.fail();
        const std::string stderrText = testing::internal::GetCapturedStderr();
        SetProgramLogReceiver(nullptr);
        EXPECT_EQ(received.size(), 1u);
        // Goes on to the next route, and keeps received[0] from being read when nothing arrived.
        if (received.size() != 1u) continue;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(received[0].rfind(route.line, 0), 0u) << PlatformWideToUtf8(received[0]);
        // stderr keeps the line.
        EXPECT_EQ(stderrText, PlatformWideToUtf8(received[0]) + "\n");
    }
}
