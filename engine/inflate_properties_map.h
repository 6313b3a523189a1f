#pragma once

#include "resources/embedded_resource.h"

#include <string>

// The inflated bytes of an embedded zlib stream: exactly resource.inflatedSize bytes, or an empty
// string when the stream is damaged or does not inflate to that size. Any thread.
std::string InflatePropertiesMap(const EmbeddedResource& resource);
