#pragma once
// Keeping the computer, and the display, awake while the program works, under the Windows call.
// The desktop's inhibit services stand in for the system's power requests. A display request holds
// an inhibition of org.freedesktop.ScreenSaver (no blanking, no locking, no idle sleep), a system
// request one of org.freedesktop.PowerManagement (no idle sleep), or of the screen saver's service
// on desktops that offer no power-management one. Desktops with neither get the desktop portal's
// Inhibit (idle for the display, suspend for the system), and without a portal logind's idle
// inhibitor on the system bus. The calls to the bus do not wait for the inhibitions; an inhibition
// is released when the request ends, and by the desktop when the program ends. Without a bus
// nothing happens. Main thread.

#include "platform/win_types.h"

using EXECUTION_STATE = DWORD;
constexpr EXECUTION_STATE ES_SYSTEM_REQUIRED = 0x00000001;
constexpr EXECUTION_STATE ES_DISPLAY_REQUIRED = 0x00000002;
constexpr EXECUTION_STATE ES_CONTINUOUS = 0x80000000;

// With ES_CONTINUOUS the flags replace the ones in force (ES_CONTINUOUS alone ends every request);
// without it nothing is kept (the desktop's idle time is not reset). Answers the flags in force
// before, ES_CONTINUOUS included.
EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE flags);
