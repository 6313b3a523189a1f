#pragma once
// A Qt window shown modally (a pop-up menu, a file chooser, a message box) while the thread's own
// messages keep flowing, as behind any modal loop of the system: timers fire and posted messages
// (the playback clock, graph events) are handled until the window is done. UI thread.

#include "platform/win_types.h"

class QtModalLoop {
public:
    QtModalLoop() = default;
    // A WM_QUIT that ended the loop goes back to the outer loop.
    ~QtModalLoop();
    QtModalLoop(const QtModalLoop&) = delete;
    QtModalLoop& operator=(const QtModalLoop&) = delete;

    // Handles messages and Qt events until Done() or a WM_QUIT; false for the quit, after which
    // the caller closes its window.
    bool Run();
    // Called from the window's closing signal.
    void Done();

private:
    bool done_ = false;
    bool quit_ = false;
    int quitCode_ = 0;
};
