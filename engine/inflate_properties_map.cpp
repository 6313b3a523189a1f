/*
 * Inflates an embedded zlib stream with one call into a string allocated at its declared size,
 * after checking that both sizes fit zlib's own integer types.
 */
#include "engine/inflate_properties_map.h"

#include <zlib.h>

#include <limits>

std::string InflatePropertiesMap(const EmbeddedResource& resource) {
    if (!resource.data || resource.inflatedSize == 0 ||
        resource.inflatedSize > std::numeric_limits<uLongf>::max() ||
        resource.size > std::numeric_limits<uLong>::max())
        return {};
    std::string text(resource.inflatedSize, '\0');
    uLongf size = static_cast<uLongf>(text.size());
    // size goes in as the room available and comes back as the bytes written, so a short stream is
    // caught by the comparison below.
    if (uncompress(reinterpret_cast<Bytef*>(text.data()), &size, resource.data,
                   static_cast<uLong>(resource.size)) != Z_OK ||
        size != text.size())
        return {};
    return text;
}
