/*
 * Copies a media file packet by packet into a new container without decoding, letting a callback
 * change or drop each packet on the way. EditPackets opens the source, mirrors its streams in the
 * output, then reads, edits, rescales and writes until the source ends. The PacketToEdit methods
 * are tools for that callback and work directly on the packet about to be written.
 */
#include "tests/support/packet_edit.h"

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "tests/support/libav_holders.h"

namespace test {

void PacketToEdit::Zero() {
    // The data may be shared with other references, so it is made writable first; if that fails
    // the packet stays as it was.
    if (av_packet_make_writable(packet) >= 0) std::fill_n(packet->data, packet->size, 0);
}

void PacketToEdit::Randomise(int from) {
    if (from >= packet->size || av_packet_make_writable(packet) < 0) return;
    // The seed depends only on stream and number, so each run of a test gets the same bytes:
    // stream 1, packet 5 seeds with 1000008.
    std::mt19937 random(static_cast<std::uint32_t>(stream * 1000003 + number));
    std::generate(packet->data + std::max(from, 0), packet->data + packet->size,
                  [&] { return static_cast<std::uint8_t>(random()); });
}

void PacketToEdit::MovePts(double by) {
    if (packet->pts == AV_NOPTS_VALUE) return;
    // Seconds become ticks rounded to the nearest: at 1/90000, 0.04 gives 3600 and -0.04 gives
    // -3600. This needs the packet's time_base, which EditPackets sets before the callback; the
    // dts is not moved.
    packet->pts += static_cast<std::int64_t>(by / av_q2d(packet->time_base) +
                                             (by < 0 ? -0.5 : 0.5));
}

bool EditPackets(const std::filesystem::path& source, const std::filesystem::path& target,
                 const PacketEditor& edit, const std::string& muxer, std::string* error) {
    auto fail = [error](const std::string& what, int code) {
        if (error) *error = what + ": " + ErrorText(code);
        return false;
    };
    AVFormatContext* opened = nullptr;
    int result = avformat_open_input(&opened, ("file:" + source.string()).c_str(), nullptr,
                                     nullptr);
    if (result < 0) return fail("cannot open " + source.string(), result);
    std::unique_ptr<AVFormatContext, InputCloser> input(opened);
    if ((result = avformat_find_stream_info(input.get(), nullptr)) < 0)
        return fail("no stream information in " + source.string(), result);

    AVFormatContext* made = nullptr;
    // Without a muxer named, the target's extension chooses one.
    result = avformat_alloc_output_context2(&made, nullptr, muxer.empty() ? nullptr : muxer.c_str(),
                                            target.string().c_str());
    if (result < 0) return fail("cannot make " + target.string(), result);
    std::unique_ptr<AVFormatContext, OutputCloser> output(made);
    // Streams are made in the source's order, so a packet's stream_index fits the output
    // unchanged.
    for (unsigned s = 0; s < input->nb_streams; ++s) {
        AVStream* stream = avformat_new_stream(output.get(), nullptr);
        if (!stream) return fail("no stream", AVERROR(ENOMEM));
        if ((result = avcodec_parameters_copy(stream->codecpar, input->streams[s]->codecpar)) < 0)
            return fail("cannot copy stream parameters", result);
        // The source's tag may mean nothing in another container.
        stream->codecpar->codec_tag = 0;
        // Only a wish: writing the header may choose another time base, hence the rescaling of
        // each packet below.
        stream->time_base = input->streams[s]->time_base;
    }
    if (!(output->oformat->flags & AVFMT_NOFILE) &&
        (result = avio_open(&output->pb, ("file:" + target.string()).c_str(), AVIO_FLAG_WRITE)) <
            0) {
        return fail("cannot write " + target.string(), result);
    }
    if ((result = avformat_write_header(output.get(), nullptr)) < 0)
        return fail("header of " + target.string(), result);

    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::vector<int> numbers(input->nb_streams, 0);
    while ((result = av_read_frame(input.get(), packet.get())) != AVERROR_EOF) {
        if (result == AVERROR(EAGAIN)) continue;
        if (result < 0) return fail("cannot read " + source.string(), result);
        const AVStream* stream = input->streams[packet->stream_index];
        PacketToEdit p{packet.get()};
        p.stream = packet->stream_index;
        p.video = stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        p.audio = stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
        // Counted per stream before the edit, so dropped packets use up a number too.
        p.number = numbers[static_cast<std::size_t>(p.stream)]++;
        const std::int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (ts != AV_NOPTS_VALUE) {
            const std::int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time
                                                                            : 0;
            // Time since the stream's start: ts 93600 with start 3600 at 1/90000 is 1.0 second.
            p.seconds = static_cast<double>(ts - start) * av_q2d(stream->time_base);
        }
        packet->time_base = stream->time_base;
        edit(p);
        if (!p.keep) {
            av_packet_unref(packet.get());
            continue;
        }
        // Comes after the edit, which works in the source's time base: 90000 at 1/90000 becomes
        // 1000 at 1/1000.
        av_packet_rescale_ts(packet.get(), stream->time_base,
                             output->streams[packet->stream_index]->time_base);
        // The byte position in the source means nothing in the target; -1 marks it unknown.
        packet->pos = -1;
        // The call takes over the packet's reference and leaves it blank, so only dropped packets
        // need the unref above.
        if ((result = av_interleaved_write_frame(output.get(), packet.get())) < 0)
            return fail("cannot write a packet to " + target.string(), result);
    }
    // Also flushes the packets still held back for interleaving.
    if ((result = av_write_trailer(output.get())) < 0)
        return fail("trailer of " + target.string(), result);
    return true;
}

}  // namespace test
