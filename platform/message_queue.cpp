// Per-thread message queues: sending, posting, retrieving and dispatching, timers and hooks.

#include "platform/win_user.h"

#include "platform/kernel_object.h"
#include "platform/win_error.h"
#include "platform/win_sync.h"
#include "platform/window_core_state.h"
#include "platform/window_sharing_internal.h"
#include "platform/window_view.h"

#include <algorithm>

namespace wincore {
namespace {

std::mutex g_factoryLock;
// Read when a thread's queue is created, so a new factory affects later queues only; existing ones
// keep their waiter.
MessageWaiterFactory g_factory;

// Ends the thread's queue with the thread: its windows die and callers waiting on it are freed.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder() {
        if (!queue) return;
        std::deque<std::shared_ptr<SendRequest>> sends;
        {
            std::lock_guard lock(queue->mutex);
            // Set under the same lock that takes the pending sends. A sender therefore either got
            // its request in and is released below, or sees dead and gives up; none is left
            // waiting.
            queue->dead = true;
            sends.swap(queue->sends);
        }
        for (auto& request : sends) {
            // The window procedure is not run for these requests; the sender wakes and returns the
            // result the request already held.
            request->done = true;
            request->sender->waiter->Wake();
        }
        AbandonThreadWindows(queue->threadId);
        CoreState& state = State();
        std::lock_guard lock(state.lock);
        state.queues.erase(queue->threadId);
    }
};
// Its destructor runs at thread exit and does the teardown above. The shared registry holds only
// weak references, so it does not keep a queue alive.
thread_local QueueHolder t_queue;

bool MatchesFilter(const MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    // A window handle of -1 selects only messages that belong to no window.
    if (hwnd == reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1))) {
        if (msg.hwnd) return false;
    } else if (hwnd && msg.hwnd != hwnd) {
        return false;
    }
    // Both limits 0 means no filter; otherwise the range includes both ends.
    if (filterMin == 0 && filterMax == 0) return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

// Milliseconds cut to 32 bits, so the value wraps about every 49.7 days. Compare two ticks by
// unsigned subtraction.
DWORD TickNow() {
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
            .count());
}

bool IsKeyboard(UINT msg) { return msg >= WM_KEYFIRST && msg <= WM_KEYLAST; }
bool IsMouse(UINT msg) { return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST; }

// Handles the messages other threads sent to this one, in the order they came.
void ProcessSends(ThreadQueue& queue) {
    for (;;) {
        std::shared_ptr<SendRequest> request;
        {
            std::lock_guard lock(queue.mutex);
            if (queue.sends.empty()) return;
            // The request leaves the queue before its procedure runs, and the lock is dropped. The
            // procedure may then send or post itself, and a nested ProcessSends does not run the
            // same request twice.
            request = queue.sends.front();
            queue.sends.pop_front();
        }
        // If the window has gone meanwhile, the call is skipped but the sender is still released.
        if (auto record = Lookup(request->hwnd))
            request->result = CallCurrentProc(record, request->msg, request->wParam,
                                              request->lParam);
        // Comes after the result is stored, because the sender reads the result as soon as it sees
        // done.
        request->done = true;
        request->sender->waiter->Wake();
    }
}

// Under queue.mutex.
TimerRecord* DueTimer(ThreadQueue& queue, Clock::time_point now, HWND hwnd, UINT filterMin,
                      UINT filterMax) {
    TimerRecord* best = nullptr;
    for (auto& timer : queue.timers) {
        MSG probe;
        probe.hwnd = timer.hwnd;
        probe.message = WM_TIMER;
        if (timer.due > now || !MatchesFilter(probe, hwnd, filterMin, filterMax)) continue;
        if (!best || timer.due < best->due) best = &timer;
    }
    return best;
}

MSG MakeMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    MSG out;
    out.hwnd = hwnd;
    out.message = msg;
    out.wParam = wParam;
    out.lParam = lParam;
    out.time = TickNow();
    return out;
}

// One pass of PeekMessageW: sent messages, then posted ones, then WM_QUIT, then a due timer.
bool Retrieve(ThreadQueue& queue, MSG* out, HWND hwnd, UINT filterMin, UINT filterMax,
              bool remove) {
    for (;;) {
        // Sent messages run on every pass, whatever the filter and even for a peek that removes
        // nothing, so window procedures can run inside PeekMessageW.
        ProcessSends(queue);
        MSG msg;
        bool found = false;
        {
            std::lock_guard lock(queue.mutex);
            // Takes the oldest matching message; those the filter passes over keep their place.
            auto it = std::find_if(queue.posted.begin(), queue.posted.end(), [&](const MSG& m) {
                return MatchesFilter(m, hwnd, filterMin, filterMax);
            });
            if (it != queue.posted.end()) {
                msg = *it;
                if (remove) queue.posted.erase(it);
                found = true;
            } else if (queue.quit) {
                // Quit is a flag rather than a queued message, so it surfaces only when no posted
                // message matches. It ignores the window and range filters, and removing it clears
                // the flag so that one request ends one loop.
                msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0);
                if (remove) queue.quit = false;
                *out = msg;
                return true;
            } else if (TimerRecord* timer = DueTimer(queue, Clock::now(), hwnd, filterMin,
                                                     filterMax)) {
                msg = MakeMessage(timer->hwnd, WM_TIMER, timer->id,
                                  reinterpret_cast<LPARAM>(timer->proc));
                // Counts from now and not from the missed time, so a late reader gets no burst: a
                // 10 ms timer due at 100 and fetched at 135 is next due at 145, not 110.
                if (remove) timer->due = Clock::now() + timer->interval;
                *out = msg;
                return true;
            }
        }
        if (!found) return false;
        if (remove) {
            bool hooked = false;
            // Hooks run after the lock is released, so they may post or set timers. A nonzero
            // answer from a keyboard or mouse hook swallows the message, which is already off the
            // queue, and the loop looks for the next one.
            if (IsKeyboard(msg.message) &&
                CallHooks(WH_KEYBOARD, HC_ACTION, msg.wParam, msg.lParam, &hooked) && hooked)
                continue;
            if (IsMouse(msg.message)) {
                MOUSEHOOKSTRUCT info;
                info.pt = msg.pt;
                info.hwnd = msg.hwnd;
                if (CallHooks(WH_MOUSE, HC_ACTION, msg.message, reinterpret_cast<LPARAM>(&info),
                              &hooked) &&
                    hooked)
                    continue;
            }
            // The hook receives the address of the local copy, so its changes reach the caller.
            // Its answer is ignored.
            CallHooks(WH_GETMESSAGE, HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&msg), &hooked);
        }
        *out = msg;
        return true;
    }
}

// Whether Retrieve would find something, and when the next timer falls due.
bool HasInput(ThreadQueue& queue, IMessageWaiter::Deadline* wakeAt) {
    std::lock_guard lock(queue.mutex);
    // Takes no account of any filter, so it can answer true when a filtered Retrieve has just
    // found nothing.
    if (!queue.posted.empty() || !queue.sends.empty() || queue.quit) return true;
    auto now = Clock::now();
    for (auto& timer : queue.timers) {
        if (timer.due <= now) return true;
        // Only ever moves the deadline earlier, keeping a sooner one that the caller already set.
        if (wakeAt && (!*wakeAt || timer.due < **wakeAt)) *wakeAt = timer.due;
    }
    return false;
}

bool Post(const std::shared_ptr<ThreadQueue>& queue, const MSG& msg) {
    {
        std::lock_guard lock(queue->mutex);
        // Checked under the lock that teardown uses, so nothing is added to a queue whose thread
        // has ended.
        if (queue->dead) return false;
        queue->posted.push_back(msg);
    }
    // Wakes after unlocking, so the woken thread does not run straight into the held mutex.
    queue->waiter->Wake();
    return true;
}

}  // namespace

// Creates the queue on a thread's first use. The waiter is set before the queue enters the
// registry, because from then on other threads may post to it and wake it.
std::shared_ptr<ThreadQueue> CurrentQueue() {
    if (t_queue.queue) return t_queue.queue;
    auto queue = std::make_shared<ThreadQueue>();
    queue->threadId = GetCurrentThreadId();
    {
        std::lock_guard lock(g_factoryLock);
        queue->waiter = g_factory ? g_factory() : MakeHeadlessMessageWaiter();
    }
    CoreState& state = State();
    {
        std::lock_guard lock(state.lock);
        state.queues[queue->threadId] = queue;
    }
    t_queue.queue = queue;
    return queue;
}

std::shared_ptr<ThreadQueue> FindQueue(DWORD threadId) {
    CoreState& state = State();
    std::lock_guard lock(state.lock);
    auto it = state.queues.find(threadId);
    // The lock call gives null if the queue is already being destroyed though its entry is still
    // listed.
    return it == state.queues.end() ? nullptr : it->second.lock();
}

// Drops a window's posted messages and timers so that none is retrieved for it later. Requests
// sent from other threads stay; ProcessSends answers them when Lookup fails.
void ForgetWindow(ThreadQueue& queue, HWND hwnd) {
    std::lock_guard lock(queue.mutex);
    auto& posted = queue.posted;
    posted.erase(std::remove_if(posted.begin(), posted.end(),
                                [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
                 posted.end());
    auto& timers = queue.timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [hwnd](const TimerRecord& t) { return t.hwnd == hwnd; }),
                 timers.end());
}

LRESULT CallHooks(int type, int code, WPARAM wParam, LPARAM lParam, bool* called) {
    *called = false;
    // Reads the thread's slot directly, so that asking for hooks does not create a queue on a
    // thread without one.
    auto queue = t_queue.queue;
    if (!queue) return 0;
    for (auto& hook : queue->hooks) {
        if (hook.type != type) continue;
        *called = true;
        // Only the newest hook of the type is called; it passes the event on through
        // CallNextHookEx. The list is not touched after the call, so the hook may remove itself.
        HOOKPROC proc = hook.proc;
        return proc(code, wParam, lParam);
    }
    return 0;
}

}  // namespace wincore

using namespace wincore;

void SetMessageWaiterFactory(MessageWaiterFactory factory) {
    std::lock_guard lock(g_factoryLock);
    g_factory = std::move(factory);
}

bool InputQueued() {
    auto queue = t_queue.queue;
    if (!queue) return false;
    std::lock_guard lock(queue->mutex);
    // Looks for keyboard messages and WM_HELDINPUT only; mouse messages, timers and pending sends
    // do not count.
    return std::any_of(queue->posted.begin(), queue->posted.end(), [](const MSG& m) {
        return IsKeyboard(m.message) || m.message == WM_HELDINPUT;
    });
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (IsRemoteWindow(hwnd)) return SendRemoteMessage(hwnd, msg, wParam, lParam);
    auto record = Lookup(hwnd);
    if (!record) return 0;
    // A window of the calling thread is called directly, ahead of anything waiting in the queue.
    if (record->threadId == GetCurrentThreadId())
        return CallCurrentProc(record, msg, wParam, lParam);
    auto self = CurrentQueue();
    // Shared between the sender and the receiving queue, so it outlives whichever side lets go
    // first.
    auto request = std::make_shared<SendRequest>();
    request->hwnd = hwnd;
    request->msg = msg;
    request->wParam = wParam;
    request->lParam = lParam;
    request->sender = self;
    {
        std::lock_guard lock(record->queue->mutex);
        if (record->queue->dead) return 0;
        record->queue->sends.push_back(request);
    }
    record->queue->waiter->Wake();
    // While waiting, messages sent to this thread are still answered, so two threads sending to
    // each other do not lock up.
    while (!request->done) {
        ProcessSends(*self);
        // Answering other sends may take long enough for this one to finish, so done is checked
        // again before sleeping.
        if (request->done) break;
        // No deadline is needed: the receiver wakes this thread when it finishes or when its queue
        // is torn down. Other wakes only lead to another round.
        self->waiter->Wait(std::nullopt);
    }
    return request->result;
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!hwnd) return PostThreadMessageW(GetCurrentThreadId(), msg, wParam, lParam);
    auto record = Lookup(hwnd);
    if (!record) return FALSE;
    return Post(record->queue, MakeMessage(hwnd, msg, wParam, lParam)) ? TRUE : FALSE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Posting to one's own thread creates the queue if needed; another thread must already have
    // one, or the call fails.
    auto queue = threadId == GetCurrentThreadId() ? CurrentQueue() : FindQueue(threadId);
    if (!queue || !Post(queue, MakeMessage(nullptr, msg, wParam, lParam))) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return TRUE;
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg) return FALSE;
    auto queue = CurrentQueue();
    return Retrieve(*queue, msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0)
               ? TRUE
               : FALSE;
}

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg) return -1;
    auto queue = CurrentQueue();
    if (hwnd && hwnd != reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1))) {
        auto record = Lookup(hwnd);
        // Messages for another thread's window never enter this queue, so waiting for them would
        // not end.
        if (!record || record->threadId != queue->threadId) return -1;
    }
    for (;;) {
        if (Retrieve(*queue, msg, hwnd, filterMin, filterMax, true))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        // Still empty after HasInput answers false means no timer is pending, and the thread
        // sleeps until it is woken.
        IMessageWaiter::Deadline wakeAt;
        if (HasInput(*queue, &wakeAt)) {
            // Input that the filter does not take: sleep until something else may come.
            if (!wakeAt) wakeAt = Clock::now() + std::chrono::milliseconds(10);
        }
        queue->waiter->Wait(wakeAt);
    }
}

BOOL TranslateMessage(const MSG* msg) {
    // Character messages come from the input layer together with the key; nothing is made here.
    return msg && IsKeyboard(msg->message) ? TRUE : FALSE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg) return 0;
    // A timer set with a procedure carries it in lParam; it is called in place of the window
    // procedure.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        // The window may have been destroyed between retrieval and dispatch.
        if (msg->hwnd && !IsWindow(msg->hwnd)) return 0;
        proc(msg->hwnd, WM_TIMER, msg->wParam, TickNow());
        return 0;
    }
    // Thread messages have no procedure to go to; a loop must handle them before dispatching.
    if (!msg->hwnd) return 0;
    auto record = Lookup(msg->hwnd);
    if (!record) return 0;
    if (record->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    return CallCurrentProc(record, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
    auto queue = CurrentQueue();
    std::lock_guard lock(queue->mutex);
    // No wake is needed, since this is the calling thread's own queue and the thread is running. A
    // second call before the quit is retrieved replaces the exit code.
    queue->quit = true;
    queue->quitCode = exitCode;
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds,
                                  DWORD wakeMask, DWORD) {
    auto queue = CurrentQueue();
    kernel::InputProbe probe;
    // Any nonzero mask means all input, as the individual bits are not told apart. With 0 the
    // probe stays empty and only the objects are waited on.
    if (wakeMask != 0)
        probe = [&queue](IMessageWaiter::Deadline* wakeAt) { return HasInput(*queue, wakeAt); };
    return kernel::WaitForObjects(count, handles, false, milliseconds, *queue->waiter, probe);
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    auto queue = CurrentQueue();
    if (hwnd) {
        auto record = Lookup(hwnd);
        if (!record) return 0;
        if (record->threadId != queue->threadId) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    // Shorter intervals are raised to 10 ms, so a request for 0 or 1 also gives 10.
    auto interval = std::chrono::milliseconds(std::max<UINT>(elapseMs, 10));
    std::lock_guard lock(queue->mutex);
    if (!hwnd) {
        // A thread timer gets a fresh id unless an existing thread timer's id is given.
        bool known = id &&
                     std::any_of(queue->timers.begin(), queue->timers.end(),
                                 [id](const TimerRecord& t) { return !t.hwnd && t.id == id; });
        if (!known) {
            // Shared by all threads; the first id handed out is 0x7F01.
            static std::atomic<UINT_PTR> nextId{0x7F00};
            id = ++nextId;
        }
    }
    // The same window and id restart the existing timer with the new interval and procedure
    // instead of adding a second one.
    for (auto& timer : queue->timers) {
        if (timer.hwnd == hwnd && timer.id == id) {
            timer.interval = interval;
            timer.due = Clock::now() + interval;
            timer.proc = proc;
            return hwnd ? 1 : id;
        }
    }
    TimerRecord timer;
    timer.hwnd = hwnd;
    timer.id = id;
    timer.interval = interval;
    timer.due = Clock::now() + interval;
    timer.proc = proc;
    queue->timers.push_back(timer);
    // A window's timer answers just 1 for success, since the caller chose the id. For a thread
    // timer the answer is the id that KillTimer needs.
    return hwnd ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto queue = CurrentQueue();
    std::lock_guard lock(queue->mutex);
    auto& timers = queue->timers;
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const TimerRecord& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers.end()) return FALSE;
    timers.erase(it);
    // A WM_TIMER already made stays; none is made afterwards.
    return TRUE;
}

HHOOK SetWindowsHookExW(int type, HOOKPROC proc, HINSTANCE, DWORD threadId) {
    // Hooks can be set only for the calling thread. Thread 0, which asks for a hook on all
    // threads, is reported as not supported.
    if (!proc || threadId != GetCurrentThreadId()) {
        SetLastError(threadId == 0 ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    static std::atomic<std::uintptr_t> nextId{0x10};
    auto queue = CurrentQueue();
    HookRecord hook;
    // Ids go up in steps of 4, beginning with 0x14, so none is mistaken for the null handle.
    hook.id = nextId += 4;
    hook.type = type;
    hook.proc = proc;
    // Goes in front because CallHooks takes the first match, which makes the newest hook run
    // first. The hook list is used only by its own thread and is not locked.
    queue->hooks.insert(queue->hooks.begin(), hook);
    return reinterpret_cast<HHOOK>(hook.id);
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    auto queue = CurrentQueue();
    auto id = reinterpret_cast<std::uintptr_t>(hook);
    // Searches the calling thread's hooks only, so a hook must be removed on the thread that set
    // it.
    auto it = std::find_if(queue->hooks.begin(), queue->hooks.end(),
                           [id](const HookRecord& h) { return h.id == id; });
    if (it == queue->hooks.end()) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    queue->hooks.erase(it);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    auto queue = CurrentQueue();
    auto id = reinterpret_cast<std::uintptr_t>(hook);
    // Finds the calling hook's place in the list and continues behind it with the next older hook
    // of the same type. The answer is 0 when there is none, or when the handle is no longer in the
    // list.
    auto it = std::find_if(queue->hooks.begin(), queue->hooks.end(),
                           [id](const HookRecord& h) { return h.id == id; });
    if (it == queue->hooks.end()) return 0;
    int type = it->type;
    for (++it; it != queue->hooks.end(); ++it)
        if (it->type == type) return it->proc(code, wParam, lParam);
    return 0;
}
