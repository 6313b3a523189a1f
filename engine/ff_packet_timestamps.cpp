/*
 * Adjusts one packet's timestamps in place, first against the stream's previous dts, then against
 * each other.
 */
#include "engine/ff_packet_timestamps.h"

#include "engine/ff_libav.h"

#include <algorithm>

void RaiseMuxTimestamps(std::int64_t& pts, std::int64_t& dts, std::int64_t lastMuxedDts,
                        bool muxerAcceptsEqualDts) {
    if (dts != AV_NOPTS_VALUE && lastMuxedDts != AV_NOPTS_VALUE) {
        std::int64_t lowest = lastMuxedDts + (muxerAcceptsEqualDts ? 0 : 1);
        if (dts < lowest) {
            // With last dts 10 and equality refused, pts 9 and dts 8 both become 11.
            if (pts != AV_NOPTS_VALUE && pts >= dts) pts = std::max(pts, lowest);
            dts = lowest;
        }
    }
    if (pts != AV_NOPTS_VALUE && dts != AV_NOPTS_VALUE && pts < dts) pts = dts;
}
