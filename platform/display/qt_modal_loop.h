#pragma once
// A Qt window shown modally (a pop-up menu, a file chooser, a message box) while the thread's own
// messages keep flowing, as behind any modal loop of the system: timers fire and posted messages
// (the playback clock, graph events) are handled until the window is done. UI thread.

class QtModalLoop {
public:
    // Handles messages and Qt events until Done() or a WM_QUIT, which goes on to the outer loop;
    // false for the quit, after which the caller closes its window.
    bool Run();
    // Called from the window's closing signal.
    void Done();

private:
    bool done_ = false;
};
