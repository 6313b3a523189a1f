#pragma once
// Internal to the window core: the records behind window handles, per-thread message queues and
// the one lock that guards the tables. User code (procedures, hooks) is never called under a lock.

#include "platform/handle_table.h"
#include "platform/message_waiter.h"
#include "platform/owned_mutex.h"
#include "platform/win_user.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace wincore {

using Clock = std::chrono::steady_clock;

struct ClassRecord {
    std::wstring name;
    std::wstring menuName;
    ATOM atom = 0;
    WNDCLASSEXW wc;
    int windows = 0;
};

struct ThreadQueue;

struct WindowRecord {
    HWND hwnd = nullptr;
    std::shared_ptr<ClassRecord> cls;
    std::shared_ptr<ThreadQueue> queue;
    DWORD threadId = 0;
    std::uint64_t serial = 0;
    LONG_PTR proc = 0;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::wstring text;
    HICON icons[2] = {};  // ICON_SMALL, ICON_BIG; not owned
    HWND parent = nullptr;
    HWND owner = nullptr;
    bool messageOnly = false;
    bool minimized = false;
    bool maximized = false;
    RECT rect;  // screen coordinates for top-level windows, the parent's client area for children
    RECT normalRect;  // where the window goes back to from maximised
    // What a scrolling control's frame and shown scroll bars take of its size: the client area is
    // the rest.
    SIZE nonClient{0, 0};
    std::vector<HWND> children;
    std::vector<unsigned char> extra;
    bool destroying = false;
    bool alive = true;
};

// A message sent from another thread, waiting for the owning thread to handle it.
struct SendRequest {
    HWND hwnd = nullptr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    std::atomic<bool> done{false};
    std::shared_ptr<ThreadQueue> sender;
};

struct TimerRecord {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    std::chrono::milliseconds interval{0};
    Clock::time_point due;
    TIMERPROC proc = nullptr;
};

struct HookRecord {
    std::uintptr_t id = 0;
    int type = 0;
    HOOKPROC proc = nullptr;
};

// One per thread that uses windows or messages. posted, sends, quit and timers are guarded by
// mutex (other threads post and send); hooks are touched only by the owning thread.
struct ThreadQueue {
    DWORD threadId = 0;
    std::unique_ptr<IMessageWaiter> waiter;
    std::mutex mutex;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SendRequest>> sends;
    bool quit = false;
    int quitCode = 0;
    bool dead = false;
    std::vector<TimerRecord> timers;
    std::vector<HookRecord> hooks;  // newest first
};

struct CoreState {
    OwnedMutex lock;
    HandleTable<std::shared_ptr<WindowRecord>> windows;
    std::uint64_t nextSerial = 1;
    std::map<std::wstring, std::shared_ptr<ClassRecord>> classes;  // by lower-case name
    ATOM nextAtom = 0xC000;
    std::map<DWORD, std::weak_ptr<ThreadQueue>> queues;
    HWND foreground = nullptr;
};

CoreState& State();
std::shared_ptr<ThreadQueue> CurrentQueue();
std::shared_ptr<ThreadQueue> FindQueue(DWORD threadId);
// Null for a null, stale or destroyed handle (and sets ERROR_INVALID_WINDOW_HANDLE).
std::shared_ptr<WindowRecord> Lookup(HWND hwnd);
// Runs the window's current procedure on the calling thread.
LRESULT CallCurrentProc(const std::shared_ptr<WindowRecord>& record, UINT msg, WPARAM wParam,
                        LPARAM lParam);
// Drops what the queue holds for a window that is gone: posted messages and timers.
void ForgetWindow(ThreadQueue& queue, HWND hwnd);
// Runs the hooks of a type on the calling thread; *called is false when none is installed.
LRESULT CallHooks(int type, int code, WPARAM wParam, LPARAM lParam, bool* called);
// The rectangle of a new window; CW_USEDEFAULT places it at 0 with no size.
RECT PlacedRect(int x, int y, int width, int height);
// Keeps the normal rectangle and covers the work area of the window's monitor (top-level windows).
void MaximizeLocked(WindowRecord& record);
// Called when a thread that used windows ends: its windows die without messages.
void AbandonThreadWindows(DWORD threadId);
// The default answer to WM_SETCURSOR (cursor.cpp).
LRESULT DefaultSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam);

}  // namespace wincore
