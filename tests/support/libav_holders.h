#pragma once
// FFmpeg's error words and the holders that free its objects, for the test helpers that link the
// system's FFmpeg directly (the packet editor, the timing files' measure). The engine's tests
// reach FFmpeg through the engine's binding instead and never include this.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

#include <string>

namespace test {

// FFmpeg's words for an error code.
inline std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Deleters for std::unique_ptr; an output's also closes the file it opened.
struct InputCloser {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct OutputCloser {
    void operator()(AVFormatContext* format) const {
        if (format->pb && !(format->oformat->flags & AVFMT_NOFILE)) avio_closep(&format->pb);
        avformat_free_context(format);
    }
};
struct CodecFree {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

}  // namespace test
