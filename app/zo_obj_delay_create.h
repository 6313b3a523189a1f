#pragma once

#include "app/i_zo_query_interface.h"

#include <memory>
#include <type_traits>

// The factory of a lazy registry entry: builds one Impl and hands it over as the Interface the name
// is registered for. Implementations that need other components take the registry in their
// constructor; null objects take nothing.
template <class Interface, class Impl>
struct ZoObjDelayCreate {
    std::shared_ptr<void> operator()(IZoQueryInterface* registry) const {
        std::shared_ptr<Interface> object;
        if constexpr (std::is_constructible_v<Impl, IZoQueryInterface*>)
            object = std::make_shared<Impl>(registry);
        else object = std::make_shared<Impl>();
        return std::static_pointer_cast<void>(object);
    }
};
