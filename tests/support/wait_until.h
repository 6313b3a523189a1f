#pragma once
// Waiting for an event in a test, with a step of the caller's own; the deadline is the generous
// hang guard of pump_messages.h.

#include "tests/support/pump_messages.h"

#include <chrono>

namespace test {

// Calls step() (pumping messages, or a short sleep) until done() answers true; false when the hang
// guard passed first.
template <typename Done, typename Step>
bool WaitUntil(Done done, Step step, int timeoutMs = kHangGuardMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        step();
    }
    return true;
}

}  // namespace test
