#pragma once
// A copy of a media file with the data of chosen packets damaged, as a bad disk or a broken
// download damages a file: a remux with plain FFmpeg calls, so every packet keeps its size, its
// timestamps and its flags, and only its bytes change. The libraries must be bound
// (test::BindSystemFfmpeg).
//
//     test::WriteDamagedCopy(clip, dir.path() / "damaged.mkv",
//                            {{/*stream=*/0, /*first=*/25, /*last=*/99, test::Damage::Random}});

#include "engine/ff_api.h"
#include "tests/engine/ff_test_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace test {

enum class Damage { Zeroed, Random };

// The packets first to last (counted from 0 within the stream) of the stream.
struct DamagedPackets {
    int stream = 0;
    int first = 0;
    int last = 0;
    Damage damage = Damage::Random;
};

namespace damaged_copy {

inline bool CopyParameters(AVCodecParameters* to, const AVCodecParameters* from) {
    // Through a codec context: its two conversions are what the bound libraries offer.
    AVCodecContext* context = g_ffCodec.avcodec_alloc_context3(nullptr);
    bool copied = context && g_ffCodec.avcodec_parameters_to_context(context, from) >= 0 &&
                  g_ffCodec.avcodec_parameters_from_context(to, context) >= 0;
    g_ffCodec.avcodec_free_context(&context);
    to->codec_tag = 0;  // the target's container chooses its own
    return copied;
}

}  // namespace damaged_copy

// Writes the copy (in the container its extension names) and returns how many packets were
// damaged; 0, and the test failed, when it cannot be made. The random bytes come from a fixed
// seed, so a copy is the same on every run.
inline int WriteDamagedCopy(const std::filesystem::path& source,
                            const std::filesystem::path& target,
                            const std::vector<DamagedPackets>& damage) {
    AVFormatContext* input = OpenTestInput(source);
    if (!input) return 0;
    AVFormatContext* output = nullptr;
    int result = g_ffFormat.avformat_alloc_output_context2(&output, nullptr, nullptr,
                                                           target.c_str());
    bool ok = result >= 0 && output;
    for (unsigned s = 0; ok && s < input->nb_streams; ++s) {
        AVStream* stream = g_ffFormat.avformat_new_stream(output, nullptr);
        ok = stream && damaged_copy::CopyParameters(stream->codecpar, input->streams[s]->codecpar);
        if (ok) stream->time_base = input->streams[s]->time_base;
    }
    ok = ok &&
         g_ffFormat.avio_open(&output->pb, ("file:" + target.string()).c_str(), AVIO_FLAG_WRITE) >=
             0 &&
         g_ffFormat.avformat_write_header(output, nullptr) >= 0;

    std::mt19937 random(1);
    std::vector<int> counts(input->nb_streams, 0);
    int damaged = 0;
    AVPacket* packet = g_ffCodec.av_packet_alloc();
    while (ok && packet && g_ffFormat.av_read_frame(input, packet) >= 0) {
        const int index = packet->stream_index;
        const int number = counts[static_cast<std::size_t>(index)]++;
        for (const DamagedPackets& stretch : damage) {
            if (stretch.stream != index || number < stretch.first || number > stretch.last)
                continue;
            // The demuxer's buffer serves this packet alone; nothing reads it after the copy.
            for (int i = 0; i < packet->size; ++i) {
                packet->data[i] = stretch.damage == Damage::Zeroed
                                      ? 0
                                      : static_cast<std::uint8_t>(random());
            }
            ++damaged;
            break;
        }
        const AVRational from = input->streams[index]->time_base;
        const AVRational to = output->streams[index]->time_base;
        const auto rounding = static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX);
        packet->pts = g_ffUtil.av_rescale_q_rnd(packet->pts, from, to, rounding);
        packet->dts = g_ffUtil.av_rescale_q_rnd(packet->dts, from, to, rounding);
        if (packet->duration > 0)
            packet->duration = g_ffUtil.av_rescale_q(packet->duration, from, to);
        packet->pos = -1;
        ok = g_ffFormat.av_interleaved_write_frame(output, packet) >= 0;
    }
    ok = ok && g_ffFormat.av_write_trailer(output) >= 0;
    g_ffCodec.av_packet_free(&packet);
    if (output && output->pb) g_ffFormat.avio_close(output->pb);
    if (output) g_ffFormat.avformat_free_context(output);
    g_ffFormat.avformat_close_input(&input);
    if (!ok) {
        ADD_FAILURE() << "cannot write a damaged copy of " << source << " to " << target;
        return 0;
    }
    return damaged;
}

}  // namespace test
