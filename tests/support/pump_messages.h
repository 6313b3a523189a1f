#pragma once

#include <functional>

namespace test {

// How long a test waits for an event before it counts it as hung: generous, since the suite runs
// in parallel on loaded machines.
constexpr int kHangGuardMs = 120000;

// Dispatches the thread's messages until done() answers true or timeoutMs have passed; false on
// time-out. A 10 ms timer keeps the loop turning.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = kHangGuardMs);

}  // namespace test
