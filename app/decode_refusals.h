#pragma once
// How a decoder's refusals of packets are borne. A packet the decoder answers with an error is
// damage: FFmpeg's decoders answer a damaged packet with "invalid data", with other codes, even a
// plain -1, and a frame-threaded one reports it on a later receive. Such a packet is dropped and
// the stream decodes on from the next one. Once a stream has given a frame, every refusal is
// damage however many come: a long damaged stretch of a playable file leaves a gap, not a failed
// file. Only what no later packet can cure ends the stream: memory ran out, or it gave no frame at
// all by the stream's end. A conversion reads every stream to its end and keeps what decodes (a
// recording whose first seconds are damaged keeps the rest); a preview, which must show something
// soon, also gives up on a stream that refused many packets in a row before its first frame. The
// conversion's decoding and the preview's decoders keep this one rule, one counter per decoder.

#include <cerrno>
#include <cstdint>

class DecodeRefusals {
public:
    // Refusals in a row before the stream's first frame after which a preview counts it as
    // undecodable: ten seconds of pictures at 25 a second, six of AAC sound. A stream none of whose
    // packets decodes fails that early in a preview, not after its whole file was played.
    static constexpr int kMostInARow = 250;

    // untilTheEnd: the stream counts as undecodable only once it gave no frame by its end, however
    // many refusals come before its first frame.
    explicit DecodeRefusals(bool untilTheEnd = false) : untilTheEnd_(untilTheEnd) {}
    // What a stream that cannot be decoded is said to be, after the source's name.
    static constexpr char kVerdict[] = "the source's data could not be decoded";
    // What a decoder that failed for no fault of the data (memory ran out) is said to have done.
    static constexpr char kFailed[] = "decoding failed";

    // FFmpeg's AVERROR(ENOMEM) (its codes for system errors are the negated errno values): no
    // fault of the data, and no later packet cures it.
    static bool OutOfMemory(int code) { return code == -ENOMEM; }

    // The decoder took a packet (refused or not).
    void PacketSent() { sent_ = true; }
    // The decoder gave a frame.
    void FrameDecoded() {
        inRow_ = 0;
        decoded_ = true;
    }
    // The decoder refused a packet, answering code (FFmpeg's, negative). True: the packet is
    // damage, dropped and counted, and the stream decodes on; false: the stream cannot be decoded
    // further (see OutOfMemory for why).
    bool Refused(int code) {
        lastCode_ = code;
        if (OutOfMemory(code) || (++inRow_ > kMostInARow && !decoded_ && !untilTheEnd_))
            return false;
        ++dropped_;
        return true;
    }
    // Refusals since the last frame (or the start, or a flush): 1 when a damaged stretch begins.
    std::int64_t InRow() const { return inRow_; }
    // The decoder starts again elsewhere in the stream (a seek): refusals in a row count anew,
    // and a stream that gave frames before is still one that decodes.
    void Flushed() { inRow_ = 0; }
    // At the stream's end, after the decoder was drained: when it took packets and gave no frame
    // at all, the code of its last refusal (AVERROR_INVALIDDATA when it refused none: it passed
    // over every packet in silence); else 0.
    int UndecodedAtEnd() const {
        if (decoded_ || !sent_) return 0;
        return lastCode_ < 0 ? lastCode_ : kInvalidData;
    }
    // Packets dropped as damage so far.
    std::int64_t Dropped() const { return dropped_; }

private:
    // FFmpeg's AVERROR_INVALIDDATA.
    static constexpr int kInvalidData = -1094995529;
    bool untilTheEnd_ = false;
    // Counted past any int: a stream that decodes bears refusals without bound.
    std::int64_t inRow_ = 0;
    int lastCode_ = 0;
    std::int64_t dropped_ = 0;
    bool sent_ = false;
    bool decoded_ = false;
};
