#pragma once
// Converts source files into one output file, one step at a time: it reads a packet, decodes it,
// converts the frames for each output stream, encodes them and hands the packets to the muxer.
// Every stream that reaches the output is re-encoded.
//
//     FfTranscoder t;
//     if (t.OpenInput(source) && t.OpenOutput(target, video, audio, "matroska")) {
//         while (t.Step()) { /* test cancellation, read GetProgressSeconds() */ }
//     }
//     t.Finish();  // GetErrorCode() < 0: GetErrorText() says why
//
// Used by one thread at a time. The first step starts worker threads per source that read,
// decode and scale ahead of the encoders (a few frames, no more); the encoders get the same
// frames in the same order as with everything on one thread, so the output is the same. The
// first failure is kept: every later open or step returns false at once, and Finish then only
// releases (no flush, no trailer).

#include "engine/ff_audio_placement.h"
#include "engine/ff_input_file.h"
#include "engine/ff_libav.h"
#include "engine/ff_log_route.h"
#include "engine/ff_output_stream.h"
#include "engine/ff_stream.h"
#include "engine/ff_stream_audio.h"
#include "engine/ff_stream_video.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Sets the encoder's profile by its name as the encoder lists it; an empty name changes
// nothing. False when the encoder has no profile of that name.
bool SelectProfileByName(const std::string& name, AVCodecContext* context, const AVCodec* encoder);
// The tuning every libx264 output gets; replaces the settings' key-frame interval and B-frames.
// 0, or FFmpeg's code when an option could not be stored.
int ApplyX264Defaults(AVCodecContext* context, AVDictionary** options);

// One output stream to make: the source stream and the settings (an FfStreamVideo or an
// FfStreamAudio, by its type).
struct FfStreamMapEntry {
    int file = 0;
    int stream = 0;
    std::shared_ptr<const FfStream> settings;
};

// Where a conversion's work runs.
enum class FfPipeline {
    // Reading, decoding and scaling on threads of their own, ahead of the encoders.
    Threaded,
    // Everything on the caller's thread, one step at a time.
    OneThread,
};

class FfTranscoder {
public:
    explicit FfTranscoder(FfPipeline pipeline = FfPipeline::Threaded);
    ~FfTranscoder();
    FfTranscoder(const FfTranscoder&) = delete;
    FfTranscoder& operator=(const FfTranscoder&) = delete;

    // Opens a source file and appends it. False on failure ("Cannot open input file", "Cannot
    // find stream information").
    bool OpenInput(const std::wstring& path);
    // Takes over an opened demuxer (also on failure) and appends it.
    bool AddInput(AVFormatContext* format);

    // Maps the sources' streams (the first video stream when video is wanted, i.e. the video
    // codec name is not empty; every audio stream, or the first of each file for an output
    // without video) and creates the output. A stream to map without settings fails.
    bool OpenOutput(const std::wstring& path, std::shared_ptr<const FfStreamVideo> video,
                    std::shared_ptr<const FfStreamAudio> audio, const std::string& muxer);
    // Creates the output file with one encoded stream per map entry and writes its header.
    bool CreateOutput(const std::vector<FfStreamMapEntry>& map, const std::string& path,
                      const std::string& muxer);
    // Opens the decoder of a source stream unless it is open. False on failure.
    bool OpenDecoder(int file, int stream);

    // Converts a little more. True: call again; false: the sources are done (every frame
    // encoded) or a failure happened (GetErrorCode() < 0).
    bool Step();
    // Long work within a step (the silence that fills a long gap) ends early once stopping answers
    // true, on the stepping thread; the caller then ends the run.
    void StopWhen(std::function<bool()> stopping) { stopping_ = std::move(stopping); }
    // Drains the encoders and writes the trailer unless a failure happened; then closes the
    // output and the sources in every case. A second call does nothing.
    void Finish();

    // Stores the first failure: message, then ": " and FFmpeg's text for the code. Returns the
    // stored code (AVERROR_UNKNOWN for a code that is not negative).
    int SetError(int code, const std::string& message);
    int GetErrorCode() const { return errorCode_; }
    const std::string& GetErrorText() const { return errorText_; }
    // Seconds of output written; never decreases.
    double GetProgressSeconds() const { return progress_; }

private:
    // The source file's demuxer.
    const AVFormatContext* Source(int file) const;
    // While it lives, FFmpeg's messages from this thread name the conversion's source.
    FfLogSubject NameInLog() const;
    bool StartDecoding();
    // A video frame comes scaled for its encoder, and the encoder may mark it; none (the end)
    // drains the encoder.
    int EncodeFrame(const std::shared_ptr<AVFrame>& frame, int output, bool* produced);
    // Encodes the frame at the place its stream's timeline gives it (ff_transcoder_placing.cpp);
    // none (the end) drains the encoder.
    int PlaceAndEncode(std::vector<AVPacket*>& packets, const std::shared_ptr<AVFrame>& frame,
                       int output);
    int EncodeAudio(std::vector<AVPacket*>& packets, const AVFrame* frame,
                    const FfAudioPlace& place, int output);
    // Encodes what the FIFO holds in whole chunks; draining, also the rest and the encoder's
    // delayed packets.
    int EncodeAudioChunks(std::vector<AVPacket*>& packets, FfOutputStream& stream, bool draining);
    int EncodeVideo(std::vector<AVPacket*>& packets, const std::shared_ptr<AVFrame>& frame,
                    int output);
    // A black picture at the output's start, in the encoder's shape.
    int EncodeBlackPicture(std::vector<AVPacket*>& packets, FfOutputStream& stream);
    int SendAndReceive(std::vector<AVPacket*>& packets, FfOutputStream& stream, AVFrame* frame);
    // Rescales the encoder's packets to the stream's time base and writes them; the packets are
    // freed. Their count, or the first failure.
    int WritePackets(std::vector<AVPacket*>& packets, int output);
    int WritePacket(AVPacket* packet, int output);
    // Places every output stream's pictures by their timestamps and, beside pictures, its sound.
    void SetUpTimeline();
    // Before the file's first frames are encoded: the time zero of its output streams, the same
    // for all when the output carries sound and pictures.
    void StartTimeline(int file, const FfDecodedBatch& batch);
    // Encodes and writes that much silence (samples of the output) in the format of the frame
    // that follows it.
    int InsertSilence(std::vector<AVPacket*>& packets, const AVFrame& like, int output,
                      std::int64_t samples);
    bool FlushEncoder(int output);
    // Some output stream is of that type.
    bool Carries(AVMediaType type) const;
    // The source's sound stream could not be decoded or converted (how) at all (code, FFmpeg's):
    // beside pictures it is left out, and the log says so. failure: what the conversion fails with
    // when nothing else reaches the output.
    void LeaveOutSound(int file, int stream, int code, const char* how, const char* failure);
    // None of the output stream's sound could be converted (code): it is left out beside
    // pictures, and fails the conversion alone. 0, or the failure's code.
    int SoundGivesNothing(int output, int code);
    int PrepareAudioInput(FfOutputStream& stream, const AVFrame* frame);
    // Fails the run (true) when the source ended well before its stated length and was found
    // damaged on the way.
    bool EndedShort(const FfInputFile& input, const FfDecodedBatch& end);
    double StreamEndSeconds(int output) const;
    bool EncodeWaitingFrames();

    // Encoder set-up (ff_transcoder_encoders.cpp): fills the output stream's new encoder
    // context from the settings and the source. The encoder, or null when it cannot be prepared
    // (the error is set when the reason has a message of its own).
    const AVCodec* SetupVideoEncoder(const AVStream* input, const AVCodecContext* decoder,
                                     int output, AVDictionary** options,
                                     const FfStreamVideo& settings);
    const AVCodec* SetupAudioEncoder(const AVStream* input, const AVCodecContext* decoder,
                                     int output, AVDictionary** options,
                                     const FfStreamAudio& settings);

    const FfPipeline pipeline_;
    std::function<bool()> stopping_;
    int errorCode_ = 0;
    std::string errorText_;
    double progress_ = 0;
    std::vector<FfInputFile> inputs_;
    // Position i is stream i of the output context.
    std::vector<FfOutputStream> outputs_;
    std::shared_ptr<AVFormatContext> output_;
    // The first sound left out, and how the conversion fails when nothing else was written.
    struct {
        int code = 0;
        std::string failure;
    } leftOut_;
    // The files FFmpeg's messages of this conversion name; Finish ends the work on them.
    std::vector<std::string> logFiles_;
};
