#pragma once
// What the two decoders share: FFmpeg's decoder for a stream's parameters (with threads), fed
// packets made from samples, frames handed out in presentation order.

#include <functional>
#include <string>

#include "app/decode_refusals.h"
#include "externals/lav/lav_libav.h"
#include "externals/lav/lav_log.h"
#include "platform/graph/graph_interfaces.h"

class LavDecoder {
public:
    // False, with a reason, when FFmpeg has no decoder for the codec or cannot open it. threads:
    // FFmpeg's count (0: as many as suit the machine). A trial keeps FFmpeg's own messages below
    // the error level (the caller says what failed).
    bool Open(const AVCodecParameters& params, std::string* error, int threads = 0,
              bool trial = false);
    void Close();
    // The file the log names for FFmpeg's messages of the decoders opened from now on.
    void SetLogFile(std::string file) { logFile_ = std::move(file); }
    bool IsOpen() const { return context_ != nullptr; }
    AVCodecContext* Context() const { return context_.get(); }

    // Decodes the packet (null: drains the decoder) and hands each frame that comes out to
    // deliver; stops at the first failure deliver returns and returns it. A packet the decoder
    // refuses is damage, dropped: the stream goes on with the next packet. Only a stream that
    // cannot be decoded further (app/decode_refusals.h) fails, with its reason in error.
    HRESULT Decode(const AVPacket* packet, const std::function<HRESULT(AVFrame*)>& deliver,
                   std::string* error);
    // Forgets every frame in flight (a flush, a seek, after draining).
    void Flush();

private:
    // Hands out what the decoder has ready; S_FALSE when it has none yet.
    HRESULT ReceiveFrames(const std::function<HRESULT(AVFrame*)>& deliver, std::string* error);
    // Counts a refusal (code): true when it is damage, dropped; else false with the reason.
    bool Refuse(int code, std::string* error);

    std::string logFile_;
    LavLogName logName_;  // outlives context_: names the context until it is freed
    AvCodecContextPtr context_;
    AvFramePtr frame_;
    // Since the decoder was opened; a flush keeps what the stream showed.
    DecodeRefusals refusals_;
};

// The sample's bytes as a packet: its start as pts, its media time as dts (100 ns units), its
// sync point as a key frame. Null when out of memory.
AvPacketPtr PacketFromSample(IMediaSample* sample, const AM_SAMPLE2_PROPERTIES& props);
