/*
 * Pumps a thread's messages, either until WM_QUIT with filters and idle work, or for a modal
 * stretch until a condition holds. Run alternates between idle handlers while the queue is empty
 * and a blocking GetMessageW, and each message passes the filters before it is dispatched. The
 * filter and handler lists hold plain pointers without owning them, so whoever registers an object
 * must remove it before destroying it.
 */
#include "platform/message_loop.h"

#include <algorithm>

namespace {

template <class T>
BOOL AddOnce(std::vector<T*>& list, T* item) {
    if (!item) return FALSE;
    // A duplicate is not added but still answers TRUE; only null is refused.
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    return TRUE;
}

template <class T>
BOOL RemoveItem(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return FALSE;
    list.erase(it);
    return TRUE;
}

}  // namespace

BOOL CMessageLoop::AddMessageFilter(CMessageFilter* filter) { return AddOnce(filters_, filter); }
BOOL CMessageLoop::RemoveMessageFilter(CMessageFilter* filter) {
    return RemoveItem(filters_, filter);
}
BOOL CMessageLoop::AddIdleHandler(CIdleHandler* handler) { return AddOnce(idleHandlers_, handler); }
BOOL CMessageLoop::RemoveIdleHandler(CIdleHandler* handler) {
    return RemoveItem(idleHandlers_, handler);
}

int CMessageLoop::Run() {
    bool doIdle = true;
    int idleCount = 0;
    MSG msg;
    for (;;) {
        // Peeks without removing, so idle work stops as soon as a message is waiting. The OnIdle
        // here answers FALSE, giving one pass per idle period; an override that answers TRUE is
        // called again with a higher count.
        while (doIdle && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++)) doIdle = false;
        }
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) continue;
        if (!got) break;
        if (!PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Tested even when a filter took the message, so input handled by a filter still leads to
        // idle work.
        if (IsIdleMessage(&msg)) {
            doIdle = true;
            idleCount = 0;
        }
    }
    m_msg = msg;
    return static_cast<int>(msg.wParam);
}

BOOL CMessageLoop::IsIdleMessage(const MSG* msg) {
    switch (msg->message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
    case WM_PAINT:
    case 0x0118:  // the caret-blink timer of the system
        return FALSE;
    default: return TRUE;
    }
}

BOOL CMessageLoop::PreTranslateMessage(MSG* msg) {
    // A snapshot, newest first, asking only filters still registered: a filter may remove itself or
    // another one while it runs.
    std::vector<CMessageFilter*> snapshot(filters_.rbegin(), filters_.rend());
    for (CMessageFilter* filter : snapshot) {
        if (std::find(filters_.begin(), filters_.end(), filter) == filters_.end()) continue;
        if (filter->PreTranslateMessage(msg)) return TRUE;
    }
    return FALSE;
}

BOOL CMessageLoop::OnIdle(int) {
    std::vector<CIdleHandler*> snapshot = idleHandlers_;
    for (CIdleHandler* handler : snapshot) {
        // Only the pointer value is compared before use, because an earlier handler may have
        // removed and destroyed this one.
        if (std::find(idleHandlers_.begin(), idleHandlers_.end(), handler) == idleHandlers_.end())
            continue;
        handler->OnIdle();
    }
    return FALSE;
}

bool RunModalLoop(const std::function<bool()>& ended, const std::function<bool(MSG*)>& take) {
    MSG msg;
    // The condition is checked only between messages; if it changes without one, the loop notices
    // after the next message arrives.
    while (!ended()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) continue;
        if (!got) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (take && take(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}
