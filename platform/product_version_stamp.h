#pragma once
// The product version of one of our binaries (the program, the language, skin and filter
// libraries), kept where GetFileProductVersion finds it without loading the file: a section of its
// own in the ELF image, holding a marker and four 32-bit numbers (major, minor, build, revision).
//
// A binary stamps itself once, in one of its .cpp files:
//     REELSMITH_STAMP_PRODUCT_VERSION();
// The numbers come from the project's version, which the build passes as REELSMITH_VERSION_*.
#include <cstdint>

inline constexpr const char* kProductVersionSection = ".zo_product_version";
inline constexpr char kProductVersionMagic[8] = {'Z', 'O', 'P', 'V', 'E', 'R', '1', '\0'};

struct ProductVersionStamp {
    char magic[8];
    std::uint32_t major;
    std::uint32_t minor;
    std::uint32_t build;
    std::uint32_t revision;
};

#ifndef REELSMITH_VERSION_MAJOR
#error "the build passes REELSMITH_VERSION_MAJOR, _MINOR, _PATCH and _TWEAK"
#endif

#define REELSMITH_STAMP_PRODUCT_VERSION()                                                      \
    extern "C" __attribute__((used, section(".zo_product_version")))                           \
    const ProductVersionStamp zo_product_version = {{'Z', 'O', 'P', 'V', 'E', 'R', '1', '\0'}, \
                                                    REELSMITH_VERSION_MAJOR,                   \
                                                    REELSMITH_VERSION_MINOR,                   \
                                                    REELSMITH_VERSION_PATCH,                   \
                                                    REELSMITH_VERSION_TWEAK}
