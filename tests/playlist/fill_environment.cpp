#include "tests/playlist/fill_environment.h"

#include "platform/wide_path.h"
#include "platform/win_user.h"

#include <algorithm>
#include <chrono>

namespace test {

namespace {

using Clock = std::chrono::steady_clock;

struct Ticker {
    Clock::time_point last{};
    double longestMs = 0;
};

LRESULT TickerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    if (msg == WM_TIMER) {
        if (auto* ticker = reinterpret_cast<Ticker*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
            const Clock::time_point now = Clock::now();
            ticker->longestMs =
                std::max(ticker->longestMs, std::chrono::duration<double, std::milli>(now - ticker->last).count());
            ticker->last = now;
        }
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

const wchar_t* TickerClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.lpfnWndProc = TickerProc;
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

bool PumpUntil(const std::function<bool()>& done, int timeoutMs, double* longestGapMs) {
    Ticker ticker;
    ticker.last = Clock::now();
    HWND window = CreateWindowExW(0, TickerClass(), L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, &ticker);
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
    if (longestGapMs) *longestGapMs = ticker.longestMs;
    return finished;
}

}  // namespace test
