#include "externals/lav/splitter/lav_clock_packet.h"

namespace {

bool ClockMayStartAgain(const AVFormatContext& format) {
    return format.iformat && (format.iformat->flags & AVFMT_TS_DISCONT);
}

std::optional<int64_t> Reference(int64_t value, AVRational base) {
    if (value == AV_NOPTS_VALUE) {
        return std::nullopt;
    }
    return ToReferenceTime(value, base);
}

}  // namespace

ClockSettings LavClockSettings(const AVFormatContext& format) {
    return {UNITS, ClockMayStartAgain(format)};
}

LavClockStreams::LavClockStreams(const AVFormatContext& format)
    : decodingTimes_(ClockMayStartAgain(format)) {
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream* stream = format.streams[i];
        Stream s;
        s.base = stream->time_base;
        if (stream->pts_wrap_bits > 0 && stream->pts_wrap_bits < 63) {
            s.wrap = ToReferenceTime(int64_t{1} << stream->pts_wrap_bits, stream->time_base);
        }
        // A cover picture is one still, not a stream of pictures.
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) {
            s.kind = ClockKind::Other;
        } else if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            s.kind = ClockKind::Pictures;
            if (pictures_ < 0) {
                pictures_ = static_cast<int>(i);
            }
        } else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            s.kind = ClockKind::Sound;
        }
        streams_.push_back(s);
    }
}

std::optional<ClockPacket> LavClockStreams::Times(const AVPacket& packet) const {
    if (packet.stream_index < 0 ||
        static_cast<std::size_t>(packet.stream_index) >= streams_.size()) {
        return std::nullopt;
    }
    const Stream& stream = streams_[static_cast<std::size_t>(packet.stream_index)];
    ClockPacket times{packet.stream_index, stream.kind, Reference(packet.pts, stream.base),
                      Reference(packet.dts, stream.base), 0};
    // Only the formats whose clock may start again store their pictures' decoding times (PES
    // headers); elsewhere the demuxer guesses them from the presentation times.
    if (stream.kind == ClockKind::Pictures && !decodingTimes_) {
        times.dts.reset();
    }
    if (packet.duration > 0) {
        times.duration = ToReferenceTime(packet.duration, stream.base);
    }
    times.wrap = stream.wrap;
    return times;
}

void LavClockStreams::Apply(const ClockPlacement& placement, AVPacket& packet) const {
    if (placement.timeless) {
        packet.pts = AV_NOPTS_VALUE;
        packet.dts = AV_NOPTS_VALUE;
        return;
    }
    if (placement.shift == 0 || packet.stream_index < 0 ||
        static_cast<std::size_t>(packet.stream_index) >= streams_.size()) {
        return;
    }
    const int64_t by = FromReferenceTime(
        placement.shift, streams_[static_cast<std::size_t>(packet.stream_index)].base);
    if (packet.pts != AV_NOPTS_VALUE) {
        packet.pts += by;
    }
    if (packet.dts != AV_NOPTS_VALUE) {
        packet.dts += by;
    }
}
