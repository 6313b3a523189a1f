#pragma once

#include "app/i_zo_event_proxy.h"
#include "app/i_zo_query_interface.h"
#include "platform/win_user.h"

#include <memory>

// The proxy message of the hidden window: wParam 0 a posted call (lParam its number in the pending
// list), wParam 1 a sent call (lParam the caller's function).
constexpr UINT kEventProxyMessage = WM_APP + 0x157;

// Must be created on the user-interface thread: its hidden message-only window belongs to the
// thread that creates it.
class ZoEventProxy final : public IZoEventProxy {
public:
    explicit ZoEventProxy(IZoQueryInterface* registry);
    ~ZoEventProxy() override;
    ZoEventProxy(const ZoEventProxy&) = delete;
    ZoEventProxy& operator=(const ZoEventProxy&) = delete;

    void Post(const std::function<void()>& function, const std::string& tag) override;
    void Send(const std::function<void()>& function) override;

    class impl;

private:
    std::unique_ptr<impl> impl_;
};
