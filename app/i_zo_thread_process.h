#pragma once

#include "app/i_zo_query_interface.h"

#include <cstdint>
#include <memory>

// Registered for compatibility with the skin library's view of the registry; does nothing here.
class IZoThreadProcess {
public:
    virtual void Run(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) = 0;
    virtual ~IZoThreadProcess() = default;
};

class ZoThreadProcess final : public IZoThreadProcess {
public:
    explicit ZoThreadProcess(IZoQueryInterface* registry)
        : impl_(std::make_unique<Impl>(Impl{registry})) {}
    void Run(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}

private:
    struct Impl {
        IZoQueryInterface* registry;
    };
    std::unique_ptr<Impl> impl_;
};
