#pragma once
// Internal to the platform layer: the table behind kernel-object handles and the one wait engine
// that every wait of the layer (objects, objects plus messages) goes through.

#include "platform/message_waiter.h"
#include "platform/owned_mutex.h"
#include "platform/win_types.h"

#include <functional>
#include <memory>
#include <mutex>

namespace kernel {

// State is read and changed only under StateLock(); after a change, call NotifyStateChanged.
class KernelObject {
public:
    virtual ~KernelObject() = default;
    virtual bool IsSignalled(DWORD threadId) = 0;
    // Called once a wait on this object is satisfied, still under the lock (auto-reset, ownership).
    virtual void Acquire(DWORD threadId) {}
    // For WaitAll: a round that did not take every object gives back what IsSignalled took.
    virtual void Unprobe(DWORD threadId) {}
    // Objects whose state another process changes: waiting on them re-checks every few ms.
    virtual bool IsShared() const { return false; }
    // True once, after the owning thread ended without releasing it.
    virtual bool TakeAbandoned() { return false; }
};

OwnedMutex& StateLock();
// Wakes every thread waiting in WaitForObjects.
void NotifyStateChanged();

HANDLE AddHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> GetObject(HANDLE handle);

// Answers whether the caller's message queue has input; may move wakeAt earlier (a timer due).
using InputProbe = std::function<bool(IMessageWaiter::Deadline* wakeAt)>;

// WAIT_OBJECT_0 + i, WAIT_ABANDONED_0 + i, WAIT_OBJECT_0 + count when inputReady answered true,
// WAIT_TIMEOUT or WAIT_FAILED. The waiter is woken by NotifyStateChanged and by whoever makes
// inputReady true.
DWORD WaitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds,
                     IMessageWaiter& waiter, const InputProbe& inputReady);

}  // namespace kernel
