/*
 * Keeps the list of display monitors and places windows and rectangles on them. The list is filled
 * in the constructor and again whenever the hidden window receives WM_DISPLAYCHANGE; each rebuild
 * ends by firing the change signal. Index queries answer from this list, while the calls that take
 * a device name enumerate the monitors afresh and so see the present layout even without the
 * hidden window. An index is therefore good only until the next rebuild; the device name is what
 * identifies a monitor across calls.
 */
#include "app/zo_multi_monitor.h"

#include "platform/contained_window.h"
#include "platform/monitors.h"
#include "platform/window_geometry.h"

#include <vector>

namespace {

struct MonitorEntry {
    std::wstring device;
    bool primary = false;
};

// Calls fn(handle, info) for each monitor whose information can be read, until fn answers false.
template <class Fn>
void ForEachMonitor(Fn fn) {
    // The enumeration callback has to be a plain function pointer, so its lambda can capture
    // nothing; the functor travels through the LPARAM instead. The context lives on this stack
    // frame, which suffices because EnumDisplayMonitors returns only after the last callback.
    struct Context {
        Fn* fn;
    } context{&fn};
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, RECT*, LPARAM data) -> BOOL {
            MONITORINFOEXW info;
            if (!GetMonitorInfoW(monitor, &info)) return TRUE;
            return (*reinterpret_cast<Context*>(data)->fn)(monitor, info) ? TRUE : FALSE;
        },
        reinterpret_cast<LPARAM>(&context));
}

}  // namespace

struct ZoMultiMonitor::Impl : CMessageMap {
    explicit Impl(ZoMultiMonitor* o) : owner(o), window(this) {}

    // The list is complete before the signal fires, so a slot that queries the monitors sees the
    // new ones. It fires on every display change, even when the names come out the same, since a
    // resolution or work area may have changed.
    void Rebuild() {
        monitors.clear();
        ForEachMonitor([this](HMONITOR, const MONITORINFOEXW& info) {
            monitors.push_back({info.szDevice, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
            return true;
        });
        owner->monitorsChanged_();
    }

    LRESULT OnDisplayChange(UINT, WPARAM, LPARAM, BOOL&) {
        Rebuild();
        return 0;
    }

    BEGIN_MSG_MAP(Impl)
    MESSAGE_HANDLER(WM_DISPLAYCHANGE, OnDisplayChange)
    END_MSG_MAP()

    std::vector<MonitorEntry> monitors;
    IZoQueryInterface* registry = nullptr;
    ZoMultiMonitor* owner;
    CContainedWindow window;
};

// The signal member is declared ahead of impl_, so it already exists when this first Rebuild fires
// it; no slot can be connected that early.
ZoMultiMonitor::ZoMultiMonitor(IZoQueryInterface* registry) : impl_(std::make_unique<Impl>(this)) {
    impl_->registry = registry;
    impl_->Rebuild();
    const int useMessageWindow =
        registry ? registry->GetInitParam("ZoMultiMonitor")->GetInt("UseMessageWnd", 1) : 1;
    // Display changes are told to top-level windows only, so the window is neither a child nor
    // message-only.
    if (useMessageWindow)
        impl_->window.Create(L"STATIC", nullptr, RECT{}, L"", WS_OVERLAPPEDWINDOW);
}

// The window goes first, while the Impl that handles its messages still exists.
ZoMultiMonitor::~ZoMultiMonitor() {
    if (impl_->window.m_hWnd) impl_->window.DestroyWindow();
}

boost::signals2::connection ZoMultiMonitor::ConnectMonitorsChanged(
    const MonitorsChangedSignal::slot_type& slot, boost::signals2::connect_position position) {
    return monitorsChanged_.connect(slot, position);
}

int ZoMultiMonitor::GetMonitorCount() { return static_cast<int>(impl_->monitors.size()); }

// The pointer leads into the list and dangles after the next Rebuild; copy the name to keep it. An
// index out of range gives null.
const wchar_t* ZoMultiMonitor::GetMonitorName(int index) {
    if (index < 0 || index >= GetMonitorCount()) return nullptr;
    return impl_->monitors[static_cast<size_t>(index)].device.c_str();
}

bool ZoMultiMonitor::IsPrimaryMonitor(int index) {
    if (index < 0 || index >= GetMonitorCount()) return false;
    return impl_->monitors[static_cast<size_t>(index)].primary;
}

// Shifts the window by the least distance that brings it into the work area, without resizing it.
// With a work area from 0 to 1920 and a window from 1800 to 2200, dx is 1920 - 2200 = -280, so the
// left edge lands on 1520. An unknown name leaves the window where it is.
void ZoMultiMonitor::MoveWindowToMonitor(const std::wstring& name, HWND window) {
    bool found = false;
    RECT work{};
    ForEachMonitor([&](HMONITOR, const MONITORINFOEXW& info) {
        if (name != info.szDevice) return true;
        found = true;
        work = info.rcWork;
        return false;
    });
    RECT rect;
    if (!found || !GetWindowRect(window, &rect)) return;
    // One edge per axis: the left (top) one first, so a window larger than the work area shows its
    // left (top) part when that edge was outside.
    LONG dx = 0, dy = 0;
    if (rect.left < work.left) dx = work.left - rect.left;
    else if (rect.right > work.right) dx = work.right - rect.right;
    if (rect.top < work.top) dy = work.top - rect.top;
    else if (rect.bottom > work.bottom) dy = work.bottom - rect.bottom;
    if (dx == 0 && dy == 0) return;
    SetWindowPos(window, nullptr, rect.left + dx, rect.top + dy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ZoMultiMonitor::GetMonitorRect(const std::wstring& name, RECT& rect) {
    // This screen size at the origin stays as the answer when no monitor bears the name.
    rect = {0, 0, GetScreenMetric(SM_CXSCREEN), GetScreenMetric(SM_CYSCREEN)};
    ForEachMonitor([&](HMONITOR, const MONITORINFOEXW& info) {
        if (name != info.szDevice) return true;
        rect = info.rcMonitor;
        return false;
    });
}

void ZoMultiMonitor::EnsureWindowOnMonitor(HWND window) {
    // Null comes back only when the window touches no monitor at all; a window that is partly
    // visible stays put.
    if (MonitorFromWindow(window, MONITOR_DEFAULTTONULL)) return;
    // The first monitor enumerated is the target, whether or not it is the primary one.
    if (!impl_->monitors.empty()) MoveWindowToMonitor(impl_->monitors.front().device, window);
}

// Only the size of rect is read; its position is replaced. It goes above and to the right of the
// anchor, or to the left if it would pass the right edge: width 200 at an anchor from 1900 to 1920
// would end at 2120, so on a 1920 wide work area it spans 1700 to 1900. The left and bottom edges
// are not checked.
void ZoMultiMonitor::PlaceRectNear(HMONITOR monitor, const RECT& anchor, RECT& rect) {
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    RECT placed{anchor.right, anchor.top - height, anchor.right + width, anchor.top};
    MONITORINFO info;
    if (monitor && GetMonitorInfoW(monitor, &info)) {
        if (placed.right > info.rcWork.right)
            placed = {anchor.left - width, anchor.top - height, anchor.left, anchor.top};
        if (placed.top < info.rcWork.top) {
            // The bottom must move before the top, because the shift is computed from the old top.
            placed.bottom += info.rcWork.top - placed.top;
            placed.top = info.rcWork.top;
        }
    }
    rect = placed;
}
