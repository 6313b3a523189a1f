#pragma once
// The timestamp rule applied to every encoded packet before it reaches the muxer. Pure, safe
// from any thread.

#include <cstdint>

// Raises a packet's dts above the stream's last muxed dts (to it when the muxer accepts equal
// timestamps), moving pts along when it was not below dts, and finally keeps pts from lying
// below dts, which muxers refuse. Unknown values (AV_NOPTS_VALUE) stay unknown.
void RaiseMuxTimestamps(std::int64_t& pts, std::int64_t& dts, std::int64_t lastMuxedDts,
                        bool muxerAcceptsEqualDts);
