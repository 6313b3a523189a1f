#pragma once
// A file compiled into the program as one zlib stream.

#include <cstddef>

struct EmbeddedResource {
    const unsigned char* data;  // the zlib stream; static storage
    std::size_t size;           // bytes of the zlib stream
    std::size_t inflatedSize;   // bytes of the file it inflates to
};

// The built-in property map (resources/property_map.xml).
EmbeddedResource GetPropertyMapResource();
