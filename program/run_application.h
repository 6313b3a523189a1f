#pragma once
// The run routine: single-instance check, message loop, language and skins, the dispatch window and
// the loop until it closes, then the restart request and the exit code. Main thread.

int RunApplication();
