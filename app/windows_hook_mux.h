#pragma once
// Several listeners on one Windows hook of each type: the first subscriber of a type installs the
// hook for its thread, the last one to leave removes it. Each event is offered to the subscribers
// in order of callback address, then context, until one handles it.
//
// Served types: WH_CBT, WH_GETMESSAGE, WH_KEYBOARD, WH_MOUSE, WH_MSGFILTER and WH_SHELL; other
// types are ignored. The tables take no lock: subscribe, unsubscribe and the events all happen on
// the thread that subscribed first (the user-interface thread).

#include "platform/win_user.h"

// Answers non-zero when it handled the event.
using WindowsHookCallback = BOOL (*)(int code, WPARAM wParam, LPARAM lParam, void* context);

// A pair already subscribed is not added twice.
void SubscribeWindowsHook(int hookType, WindowsHookCallback callback, void* context);
void UnsubscribeWindowsHook(int hookType, WindowsHookCallback callback, void* context);
