#pragma once
// Reading a media file with plain FFmpeg calls, as FFmpeg's own programs read it, for tests that
// check a fixture or an output independently of the engine. The libraries must be bound
// (test::BindSystemFfmpeg).

#include "engine/ff_api.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace test {

// The file opened with its stream information read, for avformat_close_input; null, and the test
// failed, when it cannot be.
inline AVFormatContext* OpenTestInput(const std::filesystem::path& file) {
    AVFormatContext* format = nullptr;
    if (g_ffFormat.avformat_open_input(&format, ("file:" + file.string()).c_str(), nullptr,
                                       nullptr) < 0 ||
        g_ffFormat.avformat_find_stream_info(format, nullptr) < 0) {
        ADD_FAILURE() << "cannot open " << file;
        g_ffFormat.avformat_close_input(&format);
    }
    return format;
}

// How often av_read_frame asks to be tried again (AVERROR(EAGAIN)) over the whole file, read on
// after each such answer: a test checks with it that its damaged fixture makes FFmpeg answer so.
inline int TryAgainAnswers(const std::filesystem::path& file) {
    AVFormatContext* format = OpenTestInput(file);
    if (!format) return 0;
    AVPacket* packet = g_ffCodec.av_packet_alloc();
    int answers = 0;
    for (int result = 0; result != AVERROR_EOF;) {
        result = g_ffFormat.av_read_frame(format, packet);
        if (result == AVERROR(EAGAIN)) ++answers;
        g_ffCodec.av_packet_unref(packet);
    }
    g_ffCodec.av_packet_free(&packet);
    g_ffFormat.avformat_close_input(&format);
    return answers;
}

}  // namespace test
