#pragma once

#include "app/component_accessor.h"

#include <functional>
#include <string>

// Runs functions on the user-interface thread (the thread that created the component).
class IZoEventProxy {
public:
    // Queues a copy of the function and returns at once; it runs later on the user-interface
    // thread, in the order of posting. Any thread. The tag is carried for diagnosis only. Functions
    // still queued when the component ends are dropped without running.
    virtual void Post(const std::function<void()>& function, const std::string& tag) = 0;
    // Runs the function on the user-interface thread and returns when it has run: directly when
    // called there, otherwise the caller waits, so the user-interface thread must not be waiting
    // for it. Nothing runs when the component has no window.
    virtual void Send(const std::function<void()>& function) = 0;
    virtual ~IZoEventProxy() = default;
};

class ZoEventProxyEmpty final : public IZoEventProxy {
public:
    void Post(const std::function<void()>&, const std::string&) override {}
    void Send(const std::function<void()>&) override {}
};

template <>
struct ComponentTraits<IZoEventProxy> {
    static constexpr const char* kName = "ZoEventProxy";
    using Empty = ZoEventProxyEmpty;
};
