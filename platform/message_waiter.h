#pragma once
// How a thread sleeps while it has no message to handle, and how other threads wake it.
//
// The headless waiter blocks on a condition variable. A GUI backend replaces it for its thread(s)
// with one that runs the toolkit's event dispatcher while waiting and wakes that dispatcher, so
// that toolkit events keep flowing inside GetMessageW and in nested loops.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class IMessageWaiter {
public:
    using Deadline = std::optional<std::chrono::steady_clock::time_point>;
    virtual ~IMessageWaiter() = default;
    // Returns after Wake, at the deadline, or earlier. A Wake that came before the call is not
    // lost. Called only on the waiter's own thread.
    virtual void Wait(Deadline deadline) = 0;
    // Any thread.
    virtual void Wake() = 0;
};

std::unique_ptr<IMessageWaiter> MakeHeadlessMessageWaiter();

// Makes the waiter of each thread's message queue when the queue is first used. Set it before the
// thread touches any window function; a null factory restores the headless waiter.
using MessageWaiterFactory = std::function<std::unique_ptr<IMessageWaiter>()>;
void SetMessageWaiterFactory(MessageWaiterFactory factory);
