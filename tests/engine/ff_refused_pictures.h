#pragma once
// A motion-JPEG clip whose decoder refuses a picture with an error other than "invalid data", as
// FFmpeg 5.1's answers some damage of a picture's tables (a plain -1, "Operation not permitted").
// Made at run time: a generated clip, and a search with a fixed seed over stretches of 4096
// random bytes written into its middle picture, starting among the picture's tables, that keeps
// the first stretch the decoder answers so. The file then written is decoded again with plain
// FFmpeg calls, so a test sees what the decoder really answers. The libraries must be bound
// (test::BindSystemFfmpeg).

#include "tests/engine/ff_test_input.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace test {

struct RefusedPictures {
    std::filesystem::path file;  // empty, and the test failed, when none could be made
    int pictures = 0;            // packets of the file's one stream
    int decoded = 0;             // pictures the decoder gave
    int refused = 0;             // packets the decoder answered with an error
    int otherAnswers = 0;        // of those, answered with another error than invalid data
    int code = 0;                // the decoder's first answer other than invalid data
};

namespace refused_pictures {

// The packets of the file's first stream; empty, and the test failed, when it cannot be read.
inline std::vector<std::string> Packets(const std::filesystem::path& file) {
    std::vector<std::string> packets;
    AVFormatContext* format = OpenTestInput(file);
    if (!format) return packets;
    AVPacket* packet = g_ffCodec.av_packet_alloc();
    while (g_ffFormat.av_read_frame(format, packet) >= 0) {
        packets.emplace_back(reinterpret_cast<const char*>(packet->data),
                             static_cast<std::size_t>(packet->size));
        g_ffCodec.av_packet_unref(packet);
    }
    g_ffCodec.av_packet_free(&packet);
    g_ffFormat.avformat_close_input(&format);
    return packets;
}

// Decodes pictures with one decoder, as a file's stream is decoded.
class PictureDecoder {
public:
    PictureDecoder() {
        const AVCodec* codec = g_ffCodec.avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        context_ = g_ffCodec.avcodec_alloc_context3(codec);
        frame_ = g_ffUtil.av_frame_alloc();
        packet_ = g_ffCodec.av_packet_alloc();
        if (!context_ || !frame_ || !packet_ ||
            g_ffCodec.avcodec_open2(context_, codec, nullptr) < 0)
            ADD_FAILURE() << "no motion-JPEG decoder";
    }
    ~PictureDecoder() {
        g_ffCodec.av_packet_free(&packet_);
        g_ffUtil.av_frame_free(&frame_);
        g_ffCodec.avcodec_free_context(&context_);
    }
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    // The decoder's answer to the picture: 0, or its first error; decoded counts the frames.
    int Decode(const std::string& picture, int* decoded) {
        // The decoder copies a packet that holds no buffer of its own, padding included.
        std::string padded = picture + std::string(AV_INPUT_BUFFER_PADDING_SIZE, '\0');
        packet_->data = reinterpret_cast<std::uint8_t*>(padded.data());
        packet_->size = static_cast<int>(picture.size());
        int answer = g_ffCodec.avcodec_send_packet(context_, packet_);
        packet_->data = nullptr;
        packet_->size = 0;
        int result = 0;
        while ((result = g_ffCodec.avcodec_receive_frame(context_, frame_)) >= 0) {
            ++*decoded;
            g_ffUtil.av_frame_unref(frame_);
        }
        if (answer >= 0 && result != AVERROR(EAGAIN) && result != AVERROR_EOF) answer = result;
        return answer;
    }

private:
    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
};

}  // namespace refused_pictures

// everyPicture: every picture damaged alike (the decoder then refuses them all), else the middle
// one only.
inline RefusedPictures MakeRefusedPictures(const TempDir& dir, bool everyPicture = false) {
    using namespace refused_pictures;
    MediaClip recipe;
    recipe.name = "avi_mjpeg_321x241";
    recipe.extension = "avi";
    recipe.muxer = "avi";
    recipe.video = {"mjpeg", "mjpeg", 321, 241, 25, 1, {"-q:v", "5"}};
    recipe.seconds = 3.0;
    const std::filesystem::path clip = Media::Make(recipe);
    std::string bytes = ReadFileBytes(clip);
    const std::vector<std::string> pictures = Packets(clip);
    RefusedPictures made;
    if (pictures.empty()) return made;

    // About one stretch in 150 that starts among the tables is answered so: the search ends
    // within a few hundred decoded pictures.
    constexpr std::size_t kStretch = 4096;
    constexpr int kMostTries = 3000;
    const std::size_t middle = pictures.size() / 2;
    const std::size_t scan = pictures[middle].find("\xFF\xDA");  // where the tables end
    if (scan == std::string::npos || pictures[middle].size() < scan + kStretch) {
        ADD_FAILURE() << "no picture to damage";
        return made;
    }
    std::mt19937 random(1);
    std::string damaged;
    {
        PictureDecoder decoder;
        int tries = 0;
        for (; tries < kMostTries; ++tries) {
            damaged = pictures[middle];
            const std::size_t offset = random() % scan;
            for (std::size_t i = 0; i < kStretch; ++i)
                damaged[offset + i] = static_cast<char>(random());
            int decoded = 0;
            const int answer = decoder.Decode(damaged, &decoded);
            if (answer < 0 && answer != AVERROR_INVALIDDATA && answer != AVERROR(ENOMEM)) break;
        }
        if (tries == kMostTries) {
            ADD_FAILURE() << "no stretch the decoder answers with another error";
            return made;
        }
    }

    // Every picture damaged alike: the damaged one in its place, cut or padded to its size (the
    // decoder stops at the tables, long before the picture's end).
    std::size_t from = 0;
    for (std::size_t p = 0; p < pictures.size(); ++p) {
        const std::size_t at = bytes.find(pictures[p], from);
        if (at == std::string::npos) {
            ADD_FAILURE() << "picture " << p << " not found in the file";
            return made;
        }
        from = at + pictures[p].size();
        if (everyPicture || p == middle) {
            std::string replacement = damaged;
            replacement.resize(pictures[p].size(), '\0');
            bytes.replace(at, pictures[p].size(), replacement);
        }
    }
    made.file = dir.Write(everyPicture ? "every picture refused.avi" : "picture refused.avi",
                          bytes);

    // What the decoder answers to the file as written.
    PictureDecoder decoder;
    for (const std::string& picture : Packets(made.file)) {
        ++made.pictures;
        const int answer = decoder.Decode(picture, &made.decoded);
        if (answer >= 0) continue;
        ++made.refused;
        if (answer == AVERROR_INVALIDDATA) continue;
        ++made.otherAnswers;
        if (!made.code) made.code = answer;
    }
    return made;
}

}  // namespace test
