#pragma once
// Internal to the window core: how CallWindowProcW recognises and calls procedure thunks.

#include "platform/wnd_proc_thunk.h"

bool IsThunkValue(WNDPROC proc);
// A copy of the handler, so that the thunk may die while its handler runs.
bool FindThunkHandler(WNDPROC proc, WndProcThunk::Handler* handler);
