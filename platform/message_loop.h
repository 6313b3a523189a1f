#pragma once
// The message loop of a thread: message filters see each message before it is translated and
// dispatched (the newest filter first; one that answers TRUE takes the message), idle handlers run
// when the queue has become empty after a message that counts as input. Run may be called again
// from inside a message (a nested loop); each Run ends at the WM_QUIT it retrieves and answers its
// exit code.

#include "platform/win_user.h"

#include <functional>
#include <vector>

class CMessageFilter {
public:
    virtual BOOL PreTranslateMessage(MSG* pMsg) = 0;

protected:
    ~CMessageFilter() = default;
};

class CIdleHandler {
public:
    virtual BOOL OnIdle() = 0;

protected:
    ~CIdleHandler() = default;
};

class CMessageLoop {
public:
    virtual ~CMessageLoop() = default;

    // Adding twice keeps one entry; removing an absent one answers FALSE. Both are safe from inside
    // a filter or handler while the loop runs.
    BOOL AddMessageFilter(CMessageFilter* filter);
    BOOL RemoveMessageFilter(CMessageFilter* filter);
    BOOL AddIdleHandler(CIdleHandler* handler);
    BOOL RemoveIdleHandler(CIdleHandler* handler);

    int Run();

    // Messages that make the loop run its idle handlers again once the queue is empty: everything
    // but mouse moves and the framework's own internal messages.
    static BOOL IsIdleMessage(const MSG* msg);

    virtual BOOL PreTranslateMessage(MSG* msg);
    // Runs every idle handler; answers whether more idle calls are wanted (never).
    virtual BOOL OnIdle(int idleCount);

    MSG m_msg;

private:
    std::vector<CMessageFilter*> filters_;
    std::vector<CIdleHandler*> idleHandlers_;
};

// A modal loop: handles the thread's messages until `ended` answers true, offering each first to
// `take` (a dialog's keys), which answers whether it took it. A WM_QUIT ends the loop too and is
// posted again for the outer loop; the answer is false then.
bool RunModalLoop(const std::function<bool()>& ended,
                  const std::function<bool(MSG*)>& take = nullptr);
