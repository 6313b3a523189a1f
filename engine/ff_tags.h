#pragma once
// Metadata of a container or stream: (key, value) pairs of UTF-8 text in FFmpeg's order.

#include <string>
#include <utility>
#include <vector>

using FfTags = std::vector<std::pair<std::string, std::string>>;
