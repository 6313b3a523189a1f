#pragma once

#include "platform/win_types.h"

// Waits for handle while dispatching the calling thread's messages. 1 when the handle was
// signalled, 0 when the wait failed. A quit request met while waiting is taken from the queue,
// not dispatched, and posted again when the wait ends, so the thread's own loop still sees it.
int WaitPumpingMessages(HANDLE handle);
