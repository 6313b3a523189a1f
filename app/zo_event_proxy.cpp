/*
 * Carries function calls over to the thread that owns a hidden window. A posted call waits in a
 * list under a fresh number, and only that number travels in the window message; the handler takes
 * the entry out and runs it. A sent call bypasses the list and passes the function's address. The
 * lock guards the list, its index and the counter.
 */
#include "app/zo_event_proxy.h"

#include "platform/contained_window.h"
#include "platform/win_sync.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <unordered_map>

namespace {

struct PendingCall {
    std::function<void()> function;
    std::string tag;
};

}  // namespace

class ZoEventProxy::impl : public CMessageMap {
public:
    impl() : window_(this, 0) {
        InitializeCriticalSection(&lock_);
        hwnd_ = window_.Create(L"Message", HWND_MESSAGE, RECT{}, nullptr,
                               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    }

    ~impl() {
        // Messages still queued for the window go with it, so no pending call runs afterwards.
        hwnd_ = nullptr;
        window_.DestroyWindow();
        // Deleted only after the window, whose handler enters it.
        DeleteCriticalSection(&lock_);
    }

    void Post(const std::function<void()>& function, const std::string& tag) {
        HWND hwnd = hwnd_;
        if (!hwnd) return;
        std::uint64_t number;
        // The entry is stored before the message is posted; otherwise the handler could look for a
        // number not yet in the index and drop the call.
        EnterCriticalSection(&lock_);
        number = nextNumber_++;
        auto position = pending_.insert(pending_.end(), PendingCall{function, tag});
        positions_.emplace(number, position);
        LeaveCriticalSection(&lock_);
        PostMessageW(hwnd, kEventProxyMessage, 0, static_cast<LPARAM>(number));
    }

    void Send(const std::function<void()>& function) {
        // SendMessageW returns only after the handler has run, so the pointer to the caller's
        // function stays valid. On the window's own thread the function runs directly inside this
        // call.
        if (HWND hwnd = hwnd_)
            SendMessageW(hwnd, kEventProxyMessage, 1,
                         reinterpret_cast<LPARAM>(const_cast<std::function<void()>*>(&function)));
    }

    BEGIN_MSG_MAP(ZoEventProxy::impl)
    MESSAGE_HANDLER(kEventProxyMessage, OnProxyMessage)
    END_MSG_MAP()

private:
    LRESULT OnProxyMessage(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
        if (wParam == 1) {
            (*reinterpret_cast<const std::function<void()>*>(lParam))();
            return 0;
        }
        // The entry is found by its number, so a message whose entry is gone is simply ignored.
        PendingCall call;
        EnterCriticalSection(&lock_);
        auto it = positions_.find(static_cast<std::uint64_t>(lParam));
        bool found = it != positions_.end();
        if (found) {
            call = std::move(*it->second);
            // The list entry goes first, because its iterator is read from the index entry erased
            // next.
            pending_.erase(it->second);
            positions_.erase(it);
        }
        LeaveCriticalSection(&lock_);
        // Outside the lock: the function may post further calls.
        if (found && call.function) call.function();
        return 0;
    }

    CContainedWindow window_;
    std::atomic<HWND> hwnd_{nullptr};  // read by posting threads
    CRITICAL_SECTION lock_;
    std::list<PendingCall> pending_;
    // List iterators stay valid while other entries come and go.
    std::unordered_map<std::uint64_t, std::list<PendingCall>::iterator> positions_;
    std::uint64_t nextNumber_ = 1;
};

ZoEventProxy::ZoEventProxy(IZoQueryInterface*) : impl_(std::make_unique<impl>()) {}
ZoEventProxy::~ZoEventProxy() = default;

void ZoEventProxy::Post(const std::function<void()>& function, const std::string& tag) {
    impl_->Post(function, tag);
}
void ZoEventProxy::Send(const std::function<void()>& function) { impl_->Send(function); }
