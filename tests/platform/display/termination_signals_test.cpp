#include "platform/display/termination_signals.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

namespace {

// Runs Qt's events until the count is reached (or, as a guard, a minute has passed).
void PumpUntil(const int& count, int wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (count < wanted && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

volatile sig_atomic_t g_before = 0;

TEST(TerminationSignals, EachBecomesARequestOnTheUiThreadUntilTheWatchEnds) {
    struct sigaction own = {}, saved = {};
    own.sa_handler = [](int) { g_before = g_before + 1; };
    sigaction(SIGHUP, &own, &saved);
    {
        int requests = 0;
        TerminationSignals watch([&] { ++requests; });
        for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
            const int wanted = requests + 1;
            ASSERT_EQ(raise(signal), 0);
            // The process lives on; the request comes from the event loop, not the handler.
            EXPECT_EQ(requests, wanted - 1);
            PumpUntil(requests, wanted);
            EXPECT_EQ(requests, wanted) << "signal " << signal;
        }
    }
    // The handling that was there before is back.
    raise(SIGHUP);
    EXPECT_EQ(g_before, 1);
    sigaction(SIGHUP, &saved, nullptr);
}

}  // namespace
