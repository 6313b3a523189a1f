#pragma once
// Starts the display backend of the window layer on the calling thread, which becomes the user
// interface thread: every window with a display is made and used there. Returns false when no
// display could be opened (the windows then stay headless). Safe to call again: later calls do
// nothing and answer the first call's result.

bool InitWindowLayer(int& argc, char** argv);
// Tears the display down after the last window is gone.
void ShutdownWindowLayer();
