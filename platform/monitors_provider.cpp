/*
 * Answers the monitor calls from a provider that can be swapped at run time, with a single virtual
 * screen when none is set. Each query asks the provider for a fresh list and works on that copy
 * without holding the lock. A handle is the list position plus one, so it has a meaning only
 * against the current list, and null stays free for no monitor. Point lookup goes through
 * rectangle lookup, and the display-change message takes its size from the primary monitor.
 */
#include "platform/monitors.h"

#include "platform/win_user.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace {

class VirtualScreen final : public MonitorProvider {
public:
    std::vector<MonitorDescription> GetMonitors() override {
        // The mode fields stay 0, so EnumDisplaySettingsW answers FALSE for this screen.
        MonitorDescription screen;
        screen.device = L"\\\\.\\DISPLAY1";
        screen.monitor = {0, 0, 1920, 1080};
        screen.work = screen.monitor;
        screen.primary = true;
        return {screen};
    }
};

std::mutex g_mutex;
std::shared_ptr<MonitorProvider> g_provider;  // guarded by g_mutex

std::vector<MonitorDescription> Monitors() {
    std::shared_ptr<MonitorProvider> provider;
    {
        std::lock_guard lock(g_mutex);
        if (!g_provider) g_provider = MakeVirtualScreenProvider();
        // The copy keeps the provider alive if another thread replaces it. GetMonitors runs
        // outside the lock, so a provider may call SetMonitorProvider without a deadlock.
        provider = g_provider;
    }
    return provider->GetMonitors();
}

HMONITOR HandleAt(std::size_t index) {
    return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(index + 1));
}

long long Overlap(const RECT& a, const RECT& b) {
    const long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // Both sides must be positive, or two negative ones would multiply to a false overlap.
    // Rectangles that only touch give 0.
    return w > 0 && h > 0 ? w * h : 0;
}

// Gaps of 30 across and 40 down give 900 + 1600 = 2500; an axis on which the rectangles meet adds
// 0.
long long DistanceSquared(const RECT& a, const RECT& b) {
    const long long dx = std::max<long long>({0, b.left - a.right, a.left - b.right});
    const long long dy = std::max<long long>({0, b.top - a.bottom, a.top - b.bottom});
    return dx * dx + dy * dy;
}

}  // namespace

void SetMonitorProvider(std::shared_ptr<MonitorProvider> provider) {
    std::lock_guard lock(g_mutex);
    g_provider = std::move(provider);
}

std::shared_ptr<MonitorProvider> MakeVirtualScreenProvider() {
    return std::make_shared<VirtualScreen>();
}

BOOL EnumDisplayMonitors(HDC, const RECT* clip, MONITORENUMPROC proc, LPARAM data) {
    if (!proc) return FALSE;
    const auto monitors = Monitors();
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        RECT rect = monitors[i].monitor;
        if (clip && Overlap(*clip, rect) == 0) continue;
        // proc gets a copy of the rectangle. FALSE from it ends the loop, but the result is still
        // TRUE.
        if (!proc(HandleAt(i), nullptr, &rect, data)) break;
    }
    return TRUE;
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
    if (!info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW)))
        return FALSE;
    const auto monitors = Monitors();
    const auto index = reinterpret_cast<std::uintptr_t>(monitor);
    if (index == 0 || index > monitors.size()) return FALSE;
    const MonitorDescription& found = monitors[index - 1];
    info->rcMonitor = found.monitor;
    info->rcWork = found.work;
    info->dwFlags = found.primary ? MONITORINFOF_PRIMARY : 0;
    if (info->cbSize == sizeof(MONITORINFOEXW)) {
        // Only cbSize tells that the caller's structure has room for the name, which is cut to fit
        // with its NUL.
        auto* ex = static_cast<MONITORINFOEXW*>(info);
        const std::size_t n = std::min<std::size_t>(found.device.size(), CCHDEVICENAME - 1);
        std::copy_n(found.device.begin(), n, ex->szDevice);
        ex->szDevice[n] = L'\0';
    }
    return TRUE;
}

BOOL EnumDisplaySettingsW(const wchar_t* device, DWORD mode, DEVMODEW* devMode) {
    if (!devMode || mode != ENUM_CURRENT_SETTINGS) return FALSE;
    for (const MonitorDescription& monitor : Monitors()) {
        // Null picks the first primary monitor. The first match decides: an unknown mode there
        // ends the search.
        if (device ? monitor.device != device : !monitor.primary) continue;
        if (monitor.modeWidth <= 0 || monitor.modeHeight <= 0 || monitor.bitsPerPixel <= 0)
            return FALSE;
        devMode->dmPelsWidth = static_cast<DWORD>(monitor.modeWidth);
        devMode->dmPelsHeight = static_cast<DWORD>(monitor.modeHeight);
        devMode->dmBitsPerPel = static_cast<DWORD>(monitor.bitsPerPixel);
        return TRUE;
    }
    return FALSE;
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
    if (!rect) return nullptr;
    const auto monitors = Monitors();
    std::size_t best = monitors.size();
    long long bestOverlap = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const long long overlap = Overlap(*rect, monitors[i].monitor);
        // Strictly greater, so a tie keeps the earlier monitor and a rectangle without area never
        // matches here.
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = i;
        }
    }
    if (best < monitors.size()) return HandleAt(best);
    if (flags == MONITOR_DEFAULTTOPRIMARY) {
        for (std::size_t i = 0; i < monitors.size(); ++i)
            if (monitors[i].primary) return HandleAt(i);
    } else if (flags == MONITOR_DEFAULTTONEAREST && !monitors.empty()) {
        std::size_t nearest = 0;
        for (std::size_t i = 1; i < monitors.size(); ++i)
            if (DistanceSquared(*rect, monitors[i].monitor) <
                DistanceSquared(*rect, monitors[nearest].monitor))
                nearest = i;
        return HandleAt(nearest);
    }
    return nullptr;
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
    // Right and bottom are exclusive, so the point needs a one-pixel rectangle to have any area: x
    // = 1920 falls on a monitor that starts at 1920, not on one that ends there.
    const RECT pixel{point.x, point.y, point.x + 1, point.y + 1};
    return MonitorFromRect(&pixel, flags);
}

void AnnounceDisplayChange() {
    // 1920 x 1080 packs to 0x04380780, with the width in the low word.
    const LPARAM size = static_cast<LPARAM>(
        MAKELONG(static_cast<WORD>(GetScreenMetric(SM_CXSCREEN)),
                 static_cast<WORD>(GetScreenMetric(SM_CYSCREEN))));
    EnumWindows(
        [](HWND hwnd, LPARAM lParam) -> BOOL {
            PostMessageW(hwnd, WM_DISPLAYCHANGE, 32, lParam);
            return TRUE;
        },
        size);
}

int GetScreenMetric(int index) {
    for (const MonitorDescription& monitor : Monitors()) {
        if (!monitor.primary) continue;
        if (index == SM_CXSCREEN) return monitor.monitor.right - monitor.monitor.left;
        if (index == SM_CYSCREEN) return monitor.monitor.bottom - monitor.monitor.top;
    }
    return 0;
}
