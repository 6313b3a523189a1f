/*
 * Carries signals to the UI thread through a pipe. The handler writes a byte, the socket notifier
 * wakes in the event loop, empties the pipe and calls the request, which may therefore do work
 * that is forbidden in a signal handler.
 */
#include "platform/display/termination_signals.h"

#include "platform/display/qt_view.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The pipe's write end, for the handler. -1 while no watch is installed.
volatile sig_atomic_t g_writeEnd = -1;

// Async-signal-safe: one byte into the pipe; the UI thread does the rest.
void OnSignal(int) {
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const int fd = g_writeEnd;
    if (fd >= 0) {
        const char byte = 1;
        // A full pipe already holds a request.
        [[maybe_unused]] ssize_t written = write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

struct TerminationSignals::Watch {
    int pipe[2] = {-1, -1};
    struct sigaction previous[std::size(kSignals)] = {};
    std::unique_ptr<QSocketNotifier> notifier;
};

TerminationSignals::TerminationSignals(std::function<void()> request) {
    // One watch at a time: a further object installs nothing, and its destructor then restores
    // nothing.
    if (!qtview::Active() || g_writeEnd >= 0) return;
    auto watch = std::make_unique<Watch>();
    // Non-blocking at both ends: the handler cannot hang on a full pipe, and the read loop below
    // ends once the pipe is empty.
    if (pipe2(watch->pipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
    const int readEnd = watch->pipe[0];
    watch->notifier = std::make_unique<QSocketNotifier>(readEnd, QSocketNotifier::Read);
    QObject::connect(watch->notifier.get(), &QSocketNotifier::activated,
                     [readEnd, request = std::move(request)] {
                         // Emptied before the request runs, so signals that came together make one
                         // call, while a later one wakes the notifier again.
                         char bytes[16];
                         bool received = false;
                         while (read(readEnd, bytes, sizeof bytes) > 0) received = true;
                         if (received && request) request();
                     });
    // Set before the handlers go in; a signal arriving between the two steps would otherwise be
    // lost.
    g_writeEnd = watch->pipe[1];
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &action, &watch->previous[i]);
    watch_ = std::move(watch);
}

TerminationSignals::~TerminationSignals() {
    if (!watch_) return;
    // The old handling returns first, so that OnSignal no longer runs for these signals when the
    // descriptors are closed.
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &watch_->previous[i], nullptr);
    g_writeEnd = -1;
    // The notifier goes before the descriptor it watches is closed.
    watch_->notifier.reset();
    close(watch_->pipe[0]);
    close(watch_->pipe[1]);
}
