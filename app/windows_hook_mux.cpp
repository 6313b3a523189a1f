/*
 * Shares one system hook per type among many callbacks through a table keyed by hook type.
 * Subscribing creates the entry and installs the matching HookProc; the system then calls that
 * procedure, which looks its entry up and offers the event round. An event nobody handles goes on
 * to the next hook in the system's chain.
 */
#include "app/windows_hook_mux.h"

#include "platform/win_sync.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace {

// A callback and its context together identify a subscriber, so one function can serve several
// objects.
struct Subscriber {
    WindowsHookCallback callback;
    void* context;
    bool operator<(const Subscriber& other) const {
        // Compared as integers because "<" on unrelated pointers has no guaranteed order.
        auto a = reinterpret_cast<std::uintptr_t>(callback),
             b = reinterpret_cast<std::uintptr_t>(other.callback);
        if (a != b) return a < b;
        return reinterpret_cast<std::uintptr_t>(context) <
               reinterpret_cast<std::uintptr_t>(other.context);
    }
};

struct HookEntry {
    HHOOK hook = nullptr;
    std::set<Subscriber> subscribers;
};

std::map<int, HookEntry>& Subscriptions() {
    static std::map<int, HookEntry> table;
    return table;
}

// The value that tells the system the event was handled.
LRESULT HandledAnswer(int type, int code) {
    switch (type) {
    case WH_GETMESSAGE: return 0;
    case WH_SHELL: return code == HSHELL_APPCOMMAND ? 1 : 0;
    default: return 1;
    }
}

// A hook procedure is not told its hook type, so each type gets its own instance with the type
// compiled in.
template <int Type>
LRESULT HookProc(int code, WPARAM wParam, LPARAM lParam) {
    auto& table = Subscriptions();
    auto entry = table.find(Type);
    if (entry == table.end()) return HandledAnswer(Type, code);
    // A negative code must be passed on without being processed.
    if (code >= 0) {
        // A callback may subscribe or leave while it runs: walk a copy.
        std::vector<Subscriber> subscribers(entry->second.subscribers.begin(),
                                            entry->second.subscribers.end());
        for (const Subscriber& s : subscribers)
            if (s.callback(code, wParam, lParam, s.context)) return HandledAnswer(Type, code);
        // A callback may have removed the last subscriber and with it the entry, so the old
        // iterator cannot be trusted.
        entry = table.find(Type);
        if (entry == table.end()) return 0;
    }
    return CallNextHookEx(entry->second.hook, code, wParam, lParam);
}

const std::map<int, HOOKPROC>& Procedures() {
    static const std::map<int, HOOKPROC> procedures = {
        {WH_CBT, HookProc<WH_CBT>},
        {WH_GETMESSAGE, HookProc<WH_GETMESSAGE>},
        {WH_KEYBOARD, HookProc<WH_KEYBOARD>},
        {WH_MOUSE, HookProc<WH_MOUSE>},
        {WH_MSGFILTER, HookProc<WH_MSGFILTER>},
        {WH_SHELL, HookProc<WH_SHELL>},
    };
    return procedures;
}

}  // namespace

void SubscribeWindowsHook(int hookType, WindowsHookCallback callback, void* context) {
    auto proc = Procedures().find(hookType);
    if (proc == Procedures().end() || !callback) return;
    auto& table = Subscriptions();
    auto entry = table.find(hookType);
    if (entry == table.end()) {
        HookEntry fresh;
        // A null module with the current thread's id limits the hook to this thread, with the
        // procedure inside this program.
        fresh.hook = SetWindowsHookExW(hookType, proc->second, nullptr, GetCurrentThreadId());
        entry = table.emplace(hookType, fresh).first;
    }
    entry->second.subscribers.insert(Subscriber{callback, context});
}

void UnsubscribeWindowsHook(int hookType, WindowsHookCallback callback, void* context) {
    auto& table = Subscriptions();
    auto entry = table.find(hookType);
    if (entry == table.end()) return;
    // Callback and context must both match those subscribed; an unknown pair removes nothing.
    entry->second.subscribers.erase(Subscriber{callback, context});
    if (!entry->second.subscribers.empty()) return;
    if (entry->second.hook) UnhookWindowsHookEx(entry->second.hook);
    table.erase(entry);
}
