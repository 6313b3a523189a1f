/*
 * Provides the Windows events, mutexes, threads, waits and critical sections on POSIX. A handle is
 * a number that the handle table maps to a shared KernelObject, and the state of local events,
 * mutexes and threads changes under the one StateLock. Whoever makes an object signalled then
 * calls NotifyStateChanged, which wakes the registered waiters; each goes round the loop in
 * WaitForObjects and checks its own objects again. Named objects come from OpenNamedEvent and
 * OpenNamedMutex and pass through the same table and loop. Critical sections stand apart and
 * simply lock their own mutex.
 */
#include "platform/win_sync.h"

#include "platform/kernel_object.h"
#include "platform/named_object.h"
#include "platform/program_log.h"
#include "platform/win_error.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace kernel {
namespace {

// Has a mutex of its own, apart from StateLock, held only while the map is read or changed.
// Numbers go 0x100, 0x104, 0x108 and so on and are not handed out again after a close, so a stale
// handle is not found rather than naming a newer object.
struct HandleTable {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
    std::uintptr_t next = 0x100;
};

HandleTable& Handles() {
    static HandleTable table;
    return table;
}

// The waiters of threads now inside WaitForObjects. Read and change it only with StateLock held.
std::set<IMessageWaiter*>& Waiting() {
    static std::set<IMessageWaiter*> waiting;
    return waiting;
}

// Made at a thread's first wait and kept until the thread ends, so repeated waits reuse it.
IMessageWaiter& ThreadWaiter() {
    thread_local std::unique_ptr<IMessageWaiter> waiter = MakeHeadlessMessageWaiter();
    return *waiter;
}

class LocalEvent final : public EventLike {
public:
    LocalEvent(bool manual, bool state) : manual_(manual), state_(state) {}
    bool IsSignalled(DWORD) override {
        assert(StateLock().HeldByThisThread());
        return state_;
    }
    void Acquire(DWORD) override {
        assert(StateLock().HeldByThisThread());
        // An auto-reset event is used up by the wait it satisfies, so one Set lets one waiter
        // through; a manual one stays set until Reset.
        if (!manual_) state_ = false;
    }
    void Set() override {
        assert(StateLock().HeldByThisThread());
        state_ = true;
    }
    void Reset() override {
        assert(StateLock().HeldByThisThread());
        state_ = false;
    }

private:
    bool manual_;
    bool state_;
};

class LocalMutex;
// Mutexes the current thread owns, so that they are marked abandoned when it ends.
struct OwnedMutexes {
    std::vector<std::weak_ptr<LocalMutex>> list;
    ~OwnedMutexes();
};
thread_local OwnedMutexes t_owned;

class LocalMutex final : public MutexLike, public std::enable_shared_from_this<LocalMutex> {
public:
    bool IsSignalled(DWORD tid) override {
        assert(StateLock().HeldByThisThread());
        // The owner may take the mutex again without blocking. Zero can mean "no owner" because no
        // thread has the id 0.
        return owner_ == 0 || owner_ == tid;
    }
    void Acquire(DWORD tid) override {
        assert(StateLock().HeldByThisThread());
        // Only the step from unowned to owned is recorded, in the calling thread's list, so tid
        // must be the caller's own id. Weak pointers keep the list from holding a closed mutex
        // alive.
        if (owner_ == 0) t_owned.list.push_back(weak_from_this());
        owner_ = tid;
        ++count_;
    }
    bool Release(DWORD tid) override {
        if (owner_ != tid || count_ == 0) return false;
        // Each Acquire needs its own Release: taken twice and released once, count_ is 1 and the
        // mutex is still owned.
        if (--count_ == 0) owner_ = 0;
        return true;
    }
    bool TakeAbandoned() override {
        // Reading clears the mark, so only the first wait to get the mutex after its owner ended
        // is told of it.
        bool was = abandoned_;
        abandoned_ = false;
        return was;
    }
    void Abandon(DWORD tid) {
        // The list may name a mutex that was since released, taken by another thread, or already
        // abandoned through an earlier entry; the owner check passes over all of these.
        if (owner_ != tid) return;
        owner_ = 0;
        count_ = 0;
        abandoned_ = true;
    }

private:
    DWORD owner_ = 0;
    unsigned count_ = 0;
    bool abandoned_ = false;
};

// Runs as the thread's locals are destroyed, so for a thread from CreateThread its object is
// already marked done by then. The notice at the end lets threads waiting for these mutexes take
// them.
OwnedMutexes::~OwnedMutexes() {
    DWORD tid = ::GetCurrentThreadId();
    std::lock_guard lock(StateLock());
    for (auto& weak : list)
        if (auto mutex = weak.lock()) mutex->Abandon(tid);
    NotifyStateChanged();
}

class ThreadObject final : public KernelObject {
public:
    // Once done is set it stays set, so every wait on an ended thread succeeds, however many there
    // are.
    bool IsSignalled(DWORD) override { return done; }
    bool done = false;
    DWORD exitCode = STILL_ACTIVE;
};

}  // namespace

OwnedMutex& StateLock() {
    static OwnedMutex lock;
    return lock;
}

// Call with StateLock held, since it walks the set of waiters. Waking decides nothing: each waiter
// checks its objects again and may go back to sleep.
void NotifyStateChanged() {
    for (IMessageWaiter* waiter : Waiting()) waiter->Wake();
}

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
    HandleTable& table = Handles();
    std::lock_guard lock(table.mutex);
    std::uintptr_t id = table.next;
    table.next += 4;
    table.objects.emplace(id, std::move(object));
    return reinterpret_cast<HANDLE>(id);
}

std::shared_ptr<KernelObject> GetObject(HANDLE handle) {
    HandleTable& table = Handles();
    std::lock_guard lock(table.mutex);
    auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == table.objects.end() ? nullptr : it->second;
}

// Waits for one or all of the objects, or for input when inputReady is given. Each round looks at
// the objects first, then the input, then the clock, so a timeout of 0 still makes one full check.
// Objects are acquired in the same hold of StateLock that found them signalled, so no other thread
// of the process can take them in between.
DWORD WaitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds,
                     IMessageWaiter& waiter, const InputProbe& inputReady) {
    if (count > MAXIMUM_WAIT_OBJECTS || (count > 0 && !handles) ||
        (count == 0 && !inputReady && waitAll)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // Holding the objects themselves keeps them alive through the wait, even if another thread
    // closes a handle meanwhile.
    std::vector<std::shared_ptr<KernelObject>> objects;
    bool shared = false;
    for (DWORD i = 0; i < count; ++i) {
        auto object = GetObject(handles[i]);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        shared = shared || object->IsShared();
        objects.push_back(std::move(object));
    }
    using Clock = std::chrono::steady_clock;
    IMessageWaiter::Deadline deadline;
    // INFINITE leaves the deadline unset, and the wait then never times out.
    if (milliseconds != INFINITE) deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    const DWORD tid = ::GetCurrentThreadId();
    for (;;) {
        {
            std::lock_guard lock(StateLock());
            if (waitAll && count > 0) {
                bool all = true;
                // The call stands before the && so that every object is probed, even after one was
                // not signalled; the Unprobe loop below goes over all of them too. Nothing is
                // acquired until all are ready.
                for (auto& object : objects) all = object->IsSignalled(tid) && all;
                if (all) {
                    bool abandoned = false;
                    for (auto& object : objects) {
                        object->Acquire(tid);
                        // TakeAbandoned comes first in the || so that it runs, and clears the
                        // mark, for each object.
                        abandoned = object->TakeAbandoned() || abandoned;
                    }
                    NotifyStateChanged();
                    return abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
                }
                for (auto& object : objects) object->Unprobe(tid);
            } else {
                // The lowest signalled index wins and the others are left untouched. An abandoned
                // mutex at index 2 gives WAIT_ABANDONED_0 + 2.
                for (DWORD i = 0; i < count; ++i) {
                    if (!objects[i]->IsSignalled(tid)) continue;
                    objects[i]->Acquire(tid);
                    bool abandoned = objects[i]->TakeAbandoned();
                    NotifyStateChanged();
                    return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
                }
            }
            // Registered in the same hold of the lock as the check: a change made after it already
            // finds this waiter in the set. Registering after unlocking could miss that change and
            // sleep on.
            Waiting().insert(&waiter);
        }
        auto leave = [&] {
            std::lock_guard lock(StateLock());
            Waiting().erase(&waiter);
        };
        IMessageWaiter::Deadline until = deadline;
        // The probe runs without StateLock and gets a copy of the deadline, so a time it sets
        // shapes this round's sleep but not the overall timeout. Input is reported as one past the
        // last object: with 3 objects, WAIT_OBJECT_0 + 3.
        if (inputReady && inputReady(&until)) {
            leave();
            return WAIT_OBJECT_0 + count;
        }
        auto now = Clock::now();
        if (deadline && now >= *deadline) {
            leave();
            return WAIT_TIMEOUT;
        }
        // Shared objects are looked at again at least every 10 ms instead of relying on a wake.
        // With a timeout of 25 ms the sleeps end near 10, 20 and 25 ms.
        if (shared) {
            auto poll = now + std::chrono::milliseconds(10);
            if (!until || poll < *until) until = poll;
        }
        waiter.Wait(until);
        leave();
    }
}

}  // namespace kernel

using namespace kernel;

DWORD GetCurrentThreadId() {
    // The kernel's id is asked for once in each thread and then kept, which spares a system call
    // on every lock and wait.
    thread_local DWORD id = static_cast<DWORD>(::syscall(SYS_gettid));
    return id;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

HANDLE CreateEventW(void*, BOOL manualReset, BOOL initialState, const wchar_t* name) {
    if (name && *name) {
        bool existed = false;
        auto object = OpenNamedEvent(name, manualReset, initialState, true, &existed);
        if (!object) return nullptr;
        HANDLE handle = AddHandle(std::move(object));
        // Set last, so that the caller can rely on it: a valid handle together with
        // ERROR_ALREADY_EXISTS means the name was already in use.
        SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        return handle;
    }
    HANDLE handle = AddHandle(
        std::make_shared<LocalEvent>(manualReset != FALSE, initialState != FALSE));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

HANDLE OpenEventW(DWORD, BOOL, const wchar_t* name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool existed = false;
    auto object = OpenNamedEvent(name, false, false, false, &existed);
    return object ? AddHandle(std::move(object)) : nullptr;
}

// A handle of another kind, such as a mutex or a thread, is refused just like an unknown one.
static std::shared_ptr<EventLike> GetEvent(HANDLE handle) {
    auto event = std::dynamic_pointer_cast<EventLike>(GetObject(handle));
    if (!event) SetLastError(ERROR_INVALID_HANDLE);
    return event;
}

BOOL SetEvent(HANDLE handle) {
    auto event = GetEvent(handle);
    if (!event) return FALSE;
    std::lock_guard lock(StateLock());
    event->Set();
    NotifyStateChanged();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
    auto event = GetEvent(handle);
    if (!event) return FALSE;
    // No notice is needed, as clearing an event cannot satisfy a waiter.
    std::lock_guard lock(StateLock());
    event->Reset();
    return TRUE;
}

HANDLE CreateMutexW(void*, BOOL initialOwner, const wchar_t* name) {
    std::shared_ptr<KernelObject> object;
    bool existed = false;
    if (name && *name) {
        object = OpenNamedMutex(name, &existed);
        if (!object) return nullptr;
    } else {
        object = std::make_shared<LocalMutex>();
    }
    if (initialOwner) {
        std::lock_guard lock(StateLock());
        // A named mutex may already belong to someone else; the call then still succeeds, but
        // without ownership. The check and the acquiring share one hold of the lock.
        if (object->IsSignalled(GetCurrentThreadId())) object->Acquire(GetCurrentThreadId());
    }
    HANDLE handle = AddHandle(std::move(object));
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReleaseMutex(HANDLE handle) {
    auto mutex = std::dynamic_pointer_cast<MutexLike>(GetObject(handle));
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Failing to release sets ERROR_NOT_OWNER, both for a mutex held by another thread and for one
    // that nobody holds.
    std::lock_guard lock(StateLock());
    if (!mutex->Release(GetCurrentThreadId())) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    NotifyStateChanged();
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    std::shared_ptr<KernelObject> object;
    {
        HandleTable& table = Handles();
        std::lock_guard lock(table.mutex);
        auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == table.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        object = std::move(it->second);
        table.objects.erase(it);
    }
    // The object goes with its last handle, outside the table's lock; a named one closes its files.
    std::lock_guard lock(StateLock());
    // Released by hand because locals go in reverse order: left to the end of the function, the
    // object would outlive the lock. A running thread or a wait may still hold it, and then it
    // lives on.
    object.reset();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    return WaitForObjects(1, &handle, false, milliseconds, ThreadWaiter(), nullptr);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    if (count == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    return WaitForObjects(count, handles, waitAll != FALSE, milliseconds, ThreadWaiter(), nullptr);
}

HANDLE CreateThread(void*, std::size_t, LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags,
                    DWORD* threadId) {
    // No creation flags are supported, so a thread cannot be started suspended.
    if (!start || flags != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = std::make_shared<ThreadObject>();
    struct Started {
        std::mutex mutex;
        std::condition_variable cv;
        DWORD id = 0;
    };
    // Shared by both threads, because the creator may see the id and return before the new thread
    // has reached notify_one.
    auto started = std::make_shared<Started>();
    // The thread keeps its object alive, so closing the handle early is fine.
    try {
        std::thread([object, start, parameter, started] {
            {
                std::lock_guard lock(started->mutex);
                started->id = ::GetCurrentThreadId();
            }
            started->cv.notify_one();
            // Stays the exit code unless start returns normally.
            DWORD code = ERROR_UNHANDLED_EXCEPTION;
            // Nothing thrown by the function may end the process: the thread ends, its handle is
            // signalled and whoever waits for it sees the failure in the exit code.
            try {
                code = start(parameter);
            } catch (const std::exception& error) {
                ReportToProgramLog(log_component::kThreads, "thread %lu ended by an exception: %s",
                                   static_cast<unsigned long>(::GetCurrentThreadId()),
                                   error.what());
            } catch (...) {
                ReportToProgramLog(log_component::kThreads, "thread %lu ended by an exception",
                                   static_cast<unsigned long>(::GetCurrentThreadId()));
            }
            std::lock_guard lock(StateLock());
            // Code and done change under one lock, so whoever sees the thread as ended also reads
            // its final exit code.
            object->exitCode = code;
            object->done = true;
            NotifyStateChanged();
        }).detach();
    } catch (const std::system_error&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::unique_lock lock(started->mutex);
    // The id is known only inside the new thread, so the creator waits for it. The thread may run
    // on, or even end, before the handle exists; the handle is then signalled from the start.
    started->cv.wait(lock, [&] { return started->id != 0; });
    if (threadId) *threadId = started->id;
    return AddHandle(object);
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exitCode) {
    auto thread = std::dynamic_pointer_cast<ThreadObject>(GetObject(handle));
    if (!thread || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Until the thread ends this gives STILL_ACTIVE, without waiting.
    std::lock_guard lock(StateLock());
    *exitCode = thread->exitCode;
    return TRUE;
}

// Nothing to do here or in the delete: the mutex is a member of the section and is built and
// destroyed with it.
void InitializeCriticalSection(CRITICAL_SECTION*) {}
void DeleteCriticalSection(CRITICAL_SECTION*) {}
void EnterCriticalSection(CRITICAL_SECTION* section) { section->mutex.lock(); }
void LeaveCriticalSection(CRITICAL_SECTION* section) { section->mutex.unlock(); }
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) {
    return section->mutex.try_lock() ? TRUE : FALSE;
}
