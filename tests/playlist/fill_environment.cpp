#include "tests/playlist/fill_environment.h"

#include "platform/wide_path.h"
#include "platform/win_user.h"

#include <chrono>

namespace test {

namespace {

using Clock = std::chrono::steady_clock;

const wchar_t* TickerClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"ZoFillTestTicker";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    return L"ZoFillTestTicker";
}

}  // namespace

std::wstring LinkClip(const std::filesystem::path& folder, const std::string& name, const std::string& clip) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path link = folder / name;
    std::filesystem::create_symlink(Media::Get(clip), link);
    return WideFromPath(link);
}

std::vector<std::wstring> ItemPaths(const std::vector<PlaylistItemPtr>& items) {
    std::vector<std::wstring> paths;
    for (const PlaylistItemPtr& item : items) {
        std::wstring path;
        item->GetMeta(MetaType::ItemPath, path);
        paths.push_back(path);
    }
    return paths;
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    HWND window = CreateWindowExW(0, TickerClass(), L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    SetTimer(window, 1, 10, nullptr);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool finished = done();
    while (!finished && Clock::now() < deadline) {
        MSG msg;
        if (!GetMessageW(&msg, nullptr, 0, 0)) break;
        DispatchMessageW(&msg);
        finished = done();
    }
    DestroyWindow(window);
    return finished;
}

}  // namespace test
