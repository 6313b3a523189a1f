#pragma once
// Reads and decodes one source file of a conversion ahead of the encoders, on a thread of its
// own, and scales the pictures for the video outputs on a second thread that follows it. Between
// reading and decoding, the source's clock (app/source_clock.h) places each packet of the converted
// streams on the source's one timeline: a clock that started again, a wrong time and a gap are
// told there once for all its streams, and the decoders get the packets with their times in
// place. The transcoder takes the results in the order the file gives them, one visit of the
// source at a time, so the encoders see the same frames in the same order as when everything ran
// on one thread.

#include "app/decode_refusals.h"
#include "app/read_retries.h"
#include "app/source_clock.h"
#include "engine/ff_libav.h"
#include "engine/sws_helper.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// An output stream fed by the file: the source stream and, for video, the scaler that makes
// its encoder's pictures (null for audio, which takes the frames as decoded).
struct FfDecodeTarget {
    int output = 0;
    int stream = 0;
    std::shared_ptr<SwsHelper> scaler;
};

// What stopped the work on a source, for the user's line about it.
enum class FfSourceStep {
    // The demuxer failed.
    Reading,
    // The demuxer went on asking to be tried again without handing out a packet.
    ReadingOn,
    // A decoder failed for a reason that is not the data's (memory ran out).
    Decoding,
    // A stream's data could not be decoded (app/decode_refusals.h).
    Data,
    // A picture could not be converted for its encoder.
    Scaling,
};

// What one visit of the source gave: a failure, the end (every decoder drained), the frames of
// one stream, or nothing (a packet no output takes, a damaged packet, a decoder that wants more
// data, a demuxer that skipped damage and has no packet yet).
struct FfDecodedBatch {
    // Negative: reading, decoding or scaling failed; the file gives nothing more.
    int code = 0;
    // With code: what failed.
    FfSourceStep failed = FfSourceStep::Reading;
    bool finished = false;
    // With finished: packets that came damaged (marked corrupt by the demuxer or refused by
    // their decoder, which drops them), and the latest time any packet reached, in seconds from the
    // file's start.
    int damagedPackets = 0;
    double readSeconds = 0;
    // With finished: the times the source's clock started again or jumped.
    int clockLeaps = 0;
    // The stream the frames came from.
    int stream = -1;
    // With the stream: its sound could not be decoded (code, FFmpeg's) and is left out, beside
    // pictures that go on; no frame of it comes again. 0 otherwise.
    int soundLeftOut = 0;
    // Per output stream fed by that stream, in output order: its frames in decoding order, ready
    // for its encoder. Empty when no frame came out.
    std::vector<std::pair<int, std::vector<std::shared_ptr<AVFrame>>>> outputs;

    bool HasFrames() const { return !outputs.empty(); }
};

class FfDecodeWorker {
public:
    // How far the threads may run ahead of the encoders, in visits: a few pictures and the audio
    // between them keep the encoders fed; more only hold decoded pictures longer.
    static constexpr std::size_t kQueueLength = 8;
    // Visits decoded and waiting for the scaling thread: one at hand keeps it busy, and each
    // picture held here is a source-sized buffer the decoder cannot reuse.
    static constexpr std::size_t kDecodedLength = 2;

    // The demuxer and the opened decoders (one slot per stream, null where none is open) stay
    // the file's; only this worker uses them until it is destroyed.
    FfDecodeWorker(AVFormatContext* format, std::vector<AVCodecContext*> decoders,
                   std::vector<FfDecodeTarget> targets);
    // Stops the threads (Stop).
    ~FfDecodeWorker();
    FfDecodeWorker(const FfDecodeWorker&) = delete;
    FfDecodeWorker& operator=(const FfDecodeWorker&) = delete;

    // With ownThread the visits run on threads of their own, decoding on one and, when a video
    // output's pictures are converted, scaling on another (on the caller's thread when no thread
    // can be had); otherwise each Next() makes its visit itself. 0, or AVERROR(ENOMEM).
    int Start(bool ownThread);
    // The next visit's result, waiting for the threads to make it. Not called again after a
    // failure or the end.
    FfDecodedBatch Next();
    // Stops the threads, also while they wait for room in a queue, and waits for them; Next is
    // not called after it.
    void Stop();
    // Per stream, as the decoders: the packets its decoder refused that were dropped as damage (0
    // for a stream left out). Once the worker has stopped, or when it runs on the caller's thread.
    std::vector<std::int64_t> DroppedPackets() const;
    // Per stream, as the decoders: the packets whose time was wrong, put in place. As
    // DroppedPackets.
    std::vector<std::int64_t> WrongTimes() const { return wrongTimes_; }
    // Once a visit gave frames: how far the source's clock moved the first packet of a stream
    // stored at the file's start (microseconds: a clock that started again before it, or a time
    // of its own that was wrong); none for a stream stored later.
    std::optional<std::int64_t> FirstShift(int stream) const;

private:
    // One visit's frames as the decoder gave them, before the conversion for the outputs.
    struct Decoded {
        FfDecodedBatch batch;
        std::vector<std::shared_ptr<AVFrame>> frames;
    };

    // A whole visit: decoding, then the conversion for the outputs.
    FfDecodedBatch Visit();
    Decoded Decode();
    FfDecodedBatch Convert(Decoded decoded);
    // Reads the next packet into packet_. At the file's end, and where a demuxer that gave packets
    // fails on its data (not its file's I/O), sets endOfInput_ and answers 0; else FFmpeg's code.
    int ReadPacket();
    // Counts damage and the time read for the packet in packet_.
    void NotePacket();
    // The packet in packet_ waits for the source's clock to place it, when an output takes its
    // stream; else it is dropped.
    void Hold();
    // Sets started_ once the clock placed the first packets of the streams stored at the start.
    void NoteStart();
    // Decodes the first packet the clock placed.
    int DecodeHeld(FfDecodedBatch& batch, std::vector<std::shared_ptr<AVFrame>>& frames);
    // Appends what the stream's decoder has ready to the frames.
    int ReceiveFrames(std::size_t stream, std::vector<std::shared_ptr<AVFrame>>& frames);
    // Counts a refusal (code) of the stream's decoder: 0 when it is damage, dropped; else the
    // code, and the stream cannot be decoded further.
    int Refuse(std::size_t stream, int code);
    // Fails the batch with a decoding failure (code), unless the batch's stream is sound that the
    // failure leaves out beside the pictures.
    void Failed(FfDecodedBatch& batch, int code);
    int DecodePacket(FfDecodedBatch& batch, std::vector<std::shared_ptr<AVFrame>>& frames,
                     const AVPacket& packet);
    int DrainDecoders(FfDecodedBatch& batch, std::vector<std::shared_ptr<AVFrame>>& frames);
    int HandOut(FfDecodedBatch& batch, std::vector<std::shared_ptr<AVFrame>>& frames);
    // The decoding thread's loop; with scaleApart_ it leaves the conversion to RunScale, which
    // takes the visits from decoded_.
    void RunDecode();
    void RunScale();
    // Waits for room in the queue and appends; false when the worker is stopping.
    template <typename Item>
    bool Push(std::deque<Item>& queue, std::size_t length, Item item);
    void Fail(int code, FfSourceStep step);

    AVFormatContext* format_;
    // The file FFmpeg's messages from the worker's threads name.
    const std::string logName_;
    std::vector<AVCodecContext*> decoders_;
    std::vector<FfDecodeTarget> targets_;
    std::shared_ptr<AVPacket> packet_;
    // A frame the decoder left empty, for its next answer.
    std::shared_ptr<AVFrame> spare_;
    // Reading reached the end of the file; the decoders are being drained, next_drain_ first.
    bool endOfInput_ = false;
    std::size_t nextDrain_ = 0;
    // The demuxer's answers to be tried again since its last packet.
    ReadRetries retries_;
    // The demuxer gave a packet: a later failure of its data ends the reading as the file's end.
    bool packetRead_ = false;
    // The source's clock, in microseconds, and the packets it has not given out yet, in its order.
    // The file's format lets its clock start again mid-file.
    bool clockBreaks_ = false;
    SourceClock clock_;
    // Per stream of the file: its codec's name, for the clock.
    std::vector<const char*> codecNames_;
    std::deque<std::unique_ptr<AVPacket, void (*)(AVPacket*)>> held_;
    std::vector<std::int64_t> wrongTimes_;
    // Nothing is decoded until every stream stored at the file's start has its first packet
    // placed, so that where the timeline starts is known before the first frame goes out.
    bool started_ = false;
    std::vector<std::optional<std::int64_t>> firstShift_;
    // Per stream, as decoders_: its decoder's refusals, and whether the stream is left out.
    std::vector<DecodeRefusals> refusals_;
    std::vector<bool> leftOut_;
    // The file's pictures are converted: sound that cannot be decoded is left out beside them.
    bool pictures_ = false;
    // Kept by the decoding thread for the finished batch.
    int damagedPackets_ = 0;
    double readSeconds_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Decoded> decoded_;
    std::deque<FfDecodedBatch> queue_;
    bool stopping_ = false;
    // A failure of a thread itself (an exception), handed on in place of the next batch.
    int threadFailure_ = 0;
    FfSourceStep threadFailureStep_ = FfSourceStep::Decoding;
    // A video output's pictures are converted: that runs on a thread of its own, after decoding.
    bool scaleApart_ = false;
    std::thread decodeThread_;
    std::thread scaleThread_;
};
