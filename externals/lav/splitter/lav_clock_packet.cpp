/*
 * Translates between FFmpeg's packets and the source's clock. The constructor copies the facts of
 * each stream, and the other methods read that copy instead of the streams. Times turns a packet
 * into what the clock is told, in 100 ns units; the clock's placement then goes to Apply, which
 * moves the packet's times in its stream's own time base.
 */
#include "externals/lav/splitter/lav_clock_packet.h"

namespace {

std::optional<int64_t> Reference(int64_t value, AVRational base) {
    if (value == AV_NOPTS_VALUE) {
        return std::nullopt;
    }
    return ToReferenceTime(value, base);
}

}  // namespace

// AVFMT_TS_DISCONT marks formats whose timestamps may jump; without a known input format the flag
// is false.
ClockSettings LavClockSettings(const AVFormatContext& format) {
    return {UNITS, format.iformat && (format.iformat->flags & AVFMT_TS_DISCONT)};
}

LavClockStreams::LavClockStreams(const AVFormatContext& format) {
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream* stream = format.streams[i];
        Stream s;
        s.base = stream->time_base;
        // The span after which timestamps start again: 33 bits at a base of 1/90000 are 8589934592
        // ticks, about 26.5 hours. From 63 bits on the shift would not fit int64_t, so wrap stays
        // 0.
        if (stream->pts_wrap_bits > 0 && stream->pts_wrap_bits < 63) {
            s.wrap = ToReferenceTime(int64_t{1} << stream->pts_wrap_bits, stream->time_base);
        }
        if (stream->start_time != AV_NOPTS_VALUE) {
            s.start = stream->start_time;
        }
        s.pictures = stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        s.sound = stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
        s.attachedPicture = (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
        s.kind = ClockKindOf(s.pictures, s.sound, s.attachedPicture);
        s.codec = avcodec_get_name(stream->codecpar->codec_id);
        if (s.kind == ClockKind::Pictures && pictures_ < 0) {
            pictures_ = static_cast<int>(i);
        }
        // Streams of every kind get an entry, so that a packet's stream_index can index the list.
        streams_.push_back(s);
    }
}

std::optional<ClockPacket> LavClockStreams::Times(const AVPacket& packet) const {
    if (packet.stream_index < 0 ||
        static_cast<std::size_t>(packet.stream_index) >= streams_.size()) {
        return std::nullopt;
    }
    const Stream& stream = streams_[static_cast<std::size_t>(packet.stream_index)];
    ClockPacketFacts facts;
    facts.stream = packet.stream_index;
    facts.pictures = stream.pictures;
    facts.sound = stream.sound;
    facts.attachedPicture = stream.attachedPicture;
    facts.pts = Reference(packet.pts, stream.base);
    facts.dts = Reference(packet.dts, stream.base);
    if (packet.duration > 0) {
        facts.duration = ToReferenceTime(packet.duration, stream.base);
    }
    facts.wrap = stream.wrap;
    facts.size = packet.size;
    facts.key = (packet.flags & AV_PKT_FLAG_KEY) != 0;
    facts.codec = stream.codec;
    facts.data = packet.data;
    return ClockPacketOf(facts);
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
    // One converted shift moves both times, which keeps their distance: at a base of 1/90000, a
    // shift of 10000000 (1 s) adds 90000 ticks.
    const int64_t by = FromReferenceTime(
        placement.shift, streams_[static_cast<std::size_t>(packet.stream_index)].base);
    if (packet.pts != AV_NOPTS_VALUE) {
        packet.pts += by;
    }
    if (packet.dts != AV_NOPTS_VALUE) {
        packet.dts += by;
    }
}

std::optional<REFERENCE_TIME> LavClockStreams::EndInStream(const AVPacket& packet) const {
    if (packet.stream_index < 0 ||
        static_cast<std::size_t>(packet.stream_index) >= streams_.size()) {
        return std::nullopt;
    }
    const Stream& stream = streams_[static_cast<std::size_t>(packet.stream_index)];
    // The decoding time stands in for a missing presentation time. At a base of 1/1000, a start of
    // 500, a time of 2500 and a duration of 40 give 2040 ticks, or 20400000 units.
    int64_t time = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (time == AV_NOPTS_VALUE) {
        return std::nullopt;
    }
    time -= stream.start;
    if (packet.duration > 0) {
        time += packet.duration;
    }
    return ToReferenceTime(time, stream.base);
}
