#pragma once
// How a decoder's refusals of packets are borne. A packet the decoder answers with an error is
// damage: FFmpeg's decoders answer a damaged packet with "invalid data", with other codes, even a
// plain -1, and a frame-threaded one reports it on a later receive. Such a packet is dropped and
// the stream decodes on from the next one. Only what no later packet can cure ends the stream:
// memory ran out, the decoder refused many packets in a row with no frame between, or it refused
// packets and gave no frame at all by the stream's end. The conversion's decoding and the
// preview's decoders keep this one rule, one counter per decoder.

#include <cerrno>

class DecodeRefusals {
public:
    // Refusals in a row, with no frame between, after which the stream counts as undecodable:
    // ten seconds of pictures at 25 a second, six of AAC sound. A damaged stretch of a playable
    // file is shorter; a stream none of whose packets decodes fails that early, not after its
    // whole file was read.
    static constexpr int kMostInARow = 250;
    // What a stream that cannot be decoded further is said to be, after the source's name.
    static constexpr char kVerdict[] = "the source's data could not be decoded";

    // The decoder gave a frame.
    void FrameDecoded() {
        inRow_ = 0;
        decoded_ = true;
    }
    // The decoder refused a packet, answering code (FFmpeg's, negative). True: the packet is
    // damage, dropped, and the stream decodes on; false: the stream cannot be decoded further.
    bool Refused(int code) {
        lastCode_ = code;
        return code != kOutOfMemory && ++inRow_ <= kMostInARow;
    }
    // At the stream's end, after the decoder was drained: the code of its last refusal when it
    // refused packets and gave no frame at all (the stream could not be decoded); else 0.
    int UndecodedAtEnd() const { return decoded_ ? 0 : lastCode_; }

private:
    // FFmpeg's AVERROR(ENOMEM): its codes for system errors are the negated errno values.
    static constexpr int kOutOfMemory = -ENOMEM;
    int inRow_ = 0;
    int lastCode_ = 0;
    bool decoded_ = false;
};
