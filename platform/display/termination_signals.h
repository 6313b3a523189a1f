#pragma once
// The signals that end a desktop program from outside (SIGTERM when the session or a service
// manager ends it, SIGHUP when its terminal goes, SIGINT for Ctrl+C) become close requests: the
// program closes as its close box closes it, storing its list and settings, instead of dying
// where it stands. The one place where the program handles them.

#include <functional>
#include <memory>

class TerminationSignals {
public:
    // From now on each of these signals calls request on the calling (UI) thread, from its event
    // loop; a signal that comes while the request runs calls it again afterwards. Without a
    // running display the signals keep their default action.
    explicit TerminationSignals(std::function<void()> request);
    // The signals get their previous handling back. UI thread.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};
