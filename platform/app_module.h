#pragma once
// The window framework's application module: the main thread, the message loop of each thread that
// runs one, and the module whose resources (dialogs, menus, strings) are used. The program keeps
// one.

#include "platform/message_loop.h"
#include "platform/win_types.h"

#include <map>
#include <mutex>

class CAppModule {
public:
    // Records the calling thread as the main thread and the instance as the resource source.
    void Init(HINSTANCE instance);
    // Forgets every loop.
    void Term();

    // One loop per thread: FALSE when the calling thread has one already (or the loop is null).
    BOOL AddMessageLoop(CMessageLoop* loop);
    BOOL RemoveMessageLoop();
    // The loop of the thread (the calling thread by default); null when it runs none. Any thread.
    CMessageLoop* GetMessageLoop(DWORD threadId = 0);

    HINSTANCE GetModuleInstance() const;
    HINSTANCE GetResourceInstance() const;
    // Answers the previous source.
    HINSTANCE SetResourceInstance(HINSTANCE instance);

    DWORD m_dwMainThreadID = 0;

private:
    mutable std::mutex lock_;
    std::map<DWORD, CMessageLoop*> loops_;
    HINSTANCE instance_ = nullptr;
    HINSTANCE resources_ = nullptr;
};
