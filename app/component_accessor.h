#pragma once
// Access to components by interface. Each interface header specialises ComponentTraits with the
// registered name and the null object; Get() then never returns an empty pointer.

#include "app/i_zo_query_interface.h"

#include <memory>
#include <string>

// The one process-wide registry, published by the entry point for the whole run; null before and
// after. Clients outside components use it; components use the registry their factory was given.
IZoQueryInterface* GetProgramMgr();
void SetProgramMgr(IZoQueryInterface* registry);

inline constexpr const char kGlobalUseKey[] = "GlobalUse";

// Specialised next to each interface:
//   template <> struct ComponentTraits<IZoFoo> {
//       static constexpr const char* kName = "ZoFoo";
//       using Empty = ZoFooEmpty;
//   };
template <class Interface>
struct ComponentTraits;

template <class Interface>
class ComponentAccessor {
public:
    explicit ComponentAccessor(IZoQueryInterface* registry, std::string useKey = kGlobalUseKey)
        : name_(ComponentTraits<Interface>::kName), useKey_(std::move(useKey)),
          registry_(registry) {}

    // The live component, or a fresh null object when it is missing, failed or gone.
    std::shared_ptr<Interface> Get() const {
        std::shared_ptr<Interface> component;
        if (registry_)
            component = std::static_pointer_cast<Interface>(
                registry_->GetComponent(name_, useKey_).lock());
        if (!component) component = std::make_shared<typename ComponentTraits<Interface>::Empty>();
        return component;
    }

    // The live component without a share of ownership and without a null fallback.
    Interface* GetRaw() const {
        if (!registry_) return nullptr;
        return static_cast<Interface*>(registry_->GetComponent(name_, useKey_).lock().get());
    }

private:
    std::string name_;
    std::string useKey_;
    IZoQueryInterface* registry_;
};

// Shorthand for clients outside components: the process-wide registry and "GlobalUse".
template <class Interface>
std::shared_ptr<Interface> GetComponent() {
    return ComponentAccessor<Interface>(GetProgramMgr()).Get();
}

// Puts a component into the untyped form the registry stores: a pointer to the interface.
template <class Interface>
std::shared_ptr<void> AsRegistered(std::shared_ptr<Interface> component) {
    return std::static_pointer_cast<void>(std::move(component));
}
