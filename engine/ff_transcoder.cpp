#include "engine/ff_transcoder.h"

#include "app/decode_refusals.h"
#include "app/text_convert.h"
#include "engine/ff_api.h"
#include "engine/ff_audio_placement.h"
#include "engine/ff_guarded_calls.h"
#include "engine/ff_log_route.h"
#include "engine/ff_packet_timestamps.h"
#include "engine/ff_stream_timeline.h"
#include "platform/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>

namespace {

// The result of a call whose library is not bound.
constexpr int kNotBound = -1;

void CloseInput(AVFormatContext* format) {
    if (g_ffFormat.IsLoaded()) g_ffFormat.avformat_close_input(&format);
}

void CloseOutput(AVFormatContext* format) {
    if (!g_ffFormat.IsLoaded()) return;
    bool ownsFile = format->oformat && !(format->oformat->flags & AVFMT_NOFILE) &&
                    !(format->flags & AVFMT_FLAG_CUSTOM_IO);
    if (format->pb && ownsFile) g_ffFormat.avio_close(format->pb);
    format->pb = nullptr;
    g_ffFormat.avformat_free_context(format);
}

// Those the muxer took are left empty by it, but are still to be freed.
void FreePackets(std::vector<AVPacket*>& packets) {
    for (AVPacket*& packet : packets) {
        if (g_ffCodec.IsLoaded()) g_ffCodec.av_packet_free(&packet);
    }
    packets.clear();
}

void FreeDictionary(AVDictionary** dictionary) {
    if (g_ffUtil.IsLoaded()) g_ffUtil.av_dict_free(dictionary);
}

// FFmpeg reads a name with a protocol prefix ("http:", "concat:", "pipe:") as that protocol;
// the paths here are always local files.
constexpr char kFileProtocol[] = "file:";
std::string LocalFileUrl(const std::string& path) { return kFileProtocol + path; }

// What failed in the work on a source.
std::string SourceStepFailure(const FfDecodedBatch& failure) {
    switch (failure.failed) {
    case FfSourceStep::Reading: return "the source could not be read";
    case FfSourceStep::ReadingOn: return "the source could not be read further";
    case FfSourceStep::Decoding: return DecodeRefusals::kFailed;
    case FfSourceStep::Data: return DecodeRefusals::kVerdict;
    case FfSourceStep::Scaling: return "the pictures could not be scaled";
    }
    return DecodeRefusals::kFailed;
}

// Of its stated length, what a source must reach to count as whole: the last packets' times may
// fall short of a container's rounded length, a cut copy falls far short.
constexpr double kWholeShare = 0.9;

std::string StreamName(int file, int stream) {
    return std::to_string(file) + ":" + std::to_string(stream);
}

// Decoding ahead on a thread of its own, a decoder keeps up with the encoders on half the cores;
// each frame thread past that holds a picture-sized context more and takes a core from them. The
// same count in either pipeline: frame threads hold frames back by as many packets, which decides
// the step a frame comes out in.
std::string DecoderThreads() {
    return std::to_string(std::max(1u, std::thread::hardware_concurrency() / 2));
}

// How far a sound frame's timestamp may stray from where the sound written so far ends before it
// counts as a gap or an overlap: containers round timestamps to a millisecond, and codecs start a
// few milliseconds off their stream's stated start.
std::int64_t AudioTolerance(const AVCodecContext* encoder) { return encoder->sample_rate / 50; }

}  // namespace

FfTranscoder::FfTranscoder(FfPipeline pipeline) : pipeline_(pipeline) {}

FfTranscoder::~FfTranscoder() { Finish(); }

const AVFormatContext* FfTranscoder::Source(int file) const {
    return inputs_[static_cast<std::size_t>(file)].format.get();
}

int FfTranscoder::SetError(int code, const std::string& message) {
    // The first failure is the one reported; what follows from it adds nothing.
    if (errorCode_ < 0) return errorCode_;
    std::string text = message;
    const std::string ffmpegText = FfErrorText(code);
    if (!ffmpegText.empty()) text += (text.empty() ? "" : ": ") + ffmpegText;
    errorText_ = text.empty() ? "Unknown error" : text;
    errorCode_ = code < 0 ? code : AVERROR_UNKNOWN;
    return errorCode_;
}

bool FfTranscoder::OpenInput(const std::wstring& path) {
    if (errorCode_ < 0) return false;
    if (!g_ffFormat.IsLoaded()) {
        SetError(kNotBound, "Cannot open input file");
        return false;
    }
    // FFmpeg's file protocol opens blocking: a FIFO or a device never gets that far.
    if (!IsRegularFile(path)) {
        SetError(AVERROR(errno), "Cannot open input file");
        return false;
    }
    const std::string name = WideToUtf8(path);
    // The conversion reads on where the opening stopped; Finish ends the work on the file.
    logFiles_.push_back(name);
    FfLogSubject subject(name, /*endsWork=*/false);
    AVFormatContext* format = nullptr;
    int result = FfOpenInput(&format, LocalFileUrl(name).c_str());
    if (result < 0) {
        SetError(result, "Cannot open input file");
        return false;
    }
    return AddInput(format);
}

bool FfTranscoder::AddInput(AVFormatContext* format) {
    std::shared_ptr<AVFormatContext> holder(format, CloseInput);
    if (errorCode_ < 0 || !format) return false;
    const std::string file = FfLogFileOf(format);
    if (!file.empty() && std::find(logFiles_.begin(), logFiles_.end(), file) == logFiles_.end())
        logFiles_.push_back(file);
    int result = g_ffFormat.IsLoaded() ? g_ffFormat.avformat_find_stream_info(format, nullptr)
                                       : kNotBound;
    if (result < 0) {
        SetError(result, "Cannot find stream information");
        return false;
    }
    FfInputFile input;
    input.format = std::move(holder);
    input.decoders.resize(format->nb_streams);
    inputs_.push_back(std::move(input));
    return true;
}

bool FfTranscoder::OpenOutput(const std::wstring& path, std::shared_ptr<const FfStreamVideo> video,
                              std::shared_ptr<const FfStreamAudio> audio,
                              const std::string& muxer) {
    if (errorCode_ < 0) return false;
    bool wantVideo = video && !video->codec_name.empty();
    bool videoMapped = false;
    std::vector<FfStreamMapEntry> map;
    for (std::size_t f = 0; f < inputs_.size(); ++f) {
        const AVFormatContext* format = inputs_[f].format.get();
        bool audioMapped = false;
        for (unsigned s = 0; s < format->nb_streams; ++s) {
            AVMediaType type = format->streams[s]->codecpar->codec_type;
            if (type == AVMEDIA_TYPE_VIDEO && wantVideo && !videoMapped) {
                videoMapped = true;
                map.push_back({static_cast<int>(f), static_cast<int>(s),
                               std::make_shared<FfStreamVideo>(*video)});
            } else if (type == AVMEDIA_TYPE_AUDIO && (wantVideo || !audioMapped)) {
                if (!audio) {
                    SetError(AVERROR(EINVAL), "Invalid audio settings");
                    return false;
                }
                audioMapped = true;
                map.push_back({static_cast<int>(f), static_cast<int>(s),
                               std::make_shared<FfStreamAudio>(*audio)});
            }
        }
    }
    if (map.empty()) {
        // Without a stream to convert FFmpeg refuses the output with a text about the target.
        std::string sources;
        for (const FfInputFile& input : inputs_)
            sources += (sources.empty() ? "'" : ", '") + FfLogFileOf(input.format.get()) + "'";
        SetError(AVERROR_STREAM_NOT_FOUND,
                 sources.empty()
                     ? "No source file"
                     : "Source file " + sources +
                           (wantVideo ? " has no video or audio stream" : " has no audio stream"));
        return false;
    }
    return CreateOutput(map, WideToUtf8(path), muxer);
}

bool FfTranscoder::CreateOutput(const std::vector<FfStreamMapEntry>& map, const std::string& path,
                                const std::string& muxer) {
    if (errorCode_ < 0) return false;
    const FfLogSubject subject = NameInLog();
    AVFormatContext* context = nullptr;
    int result = kNotBound;
    if (g_ffFormat.IsLoaded()) {
        result = g_ffFormat.avformat_alloc_output_context2(
            &context, nullptr, muxer.empty() ? nullptr : muxer.c_str(), path.c_str());
    }
    if (result < 0 || !context) {
        SetError(result < 0 ? result : AVERROR_UNKNOWN, "Could not create output context");
        return false;
    }
    output_.reset(context, CloseOutput);
    logFiles_.push_back(path);

    for (std::size_t i = 0; i < map.size(); ++i) {
        const FfStreamMapEntry& entry = map[i];
        const std::string index = std::to_string(i);
        if (!OpenDecoder(entry.file, entry.stream)) return false;
        const FfInputFile& input = inputs_[static_cast<std::size_t>(entry.file)];
        const AVStream* source = input.format->streams[entry.stream];
        const AVCodecContext* decoder =
            input.decoders[static_cast<std::size_t>(entry.stream)].get();

        FfStreamType type = entry.settings ? entry.settings->type : FfStreamTypeUnknown;
        AVMediaType sourceType = source->codecpar->codec_type;
        bool video = type == FfStreamTypeVideo && sourceType == AVMEDIA_TYPE_VIDEO;
        bool audio = type == FfStreamTypeAudio && sourceType == AVMEDIA_TYPE_AUDIO;
        if (!video && !audio) {
            SetError(AVERROR_UNKNOWN,
                     (type == FfStreamTypeVideo || type == FfStreamTypeAudio
                          ? "Incompatible source and destination stream types for output stream #"
                          : "Unknown destination stream type for output stream #") +
                         index);
            return false;
        }

        AVStream* stream = g_ffFormat.avformat_new_stream(context, nullptr);
        if (!stream) {
            SetError(AVERROR_UNKNOWN, "Failed allocating output stream");
            return false;
        }
        FfOutputStream output;
        output.source_file = entry.file;
        output.source_stream = entry.stream;
        output.timeline = FfStreamTimeline(source->time_base);
        outputs_.push_back(std::move(output));

        AVDictionary* options = nullptr;
        const AVCodec* encoder = video ? SetupVideoEncoder(
                                             source, decoder, static_cast<int>(i), &options,
                                             static_cast<const FfStreamVideo&>(*entry.settings))
                                       : SetupAudioEncoder(
                                             source, decoder, static_cast<int>(i), &options,
                                             static_cast<const FfStreamAudio&>(*entry.settings));
        if (!encoder) {
            FreeDictionary(&options);
            SetError(AVERROR_UNKNOWN, "Cannot prepare encoder for output stream #" + index);
            return false;
        }
        AVCodecContext* encoderContext = outputs_.back().encoder.get();
        if (context->oformat->flags & AVFMT_GLOBALHEADER) {
            encoderContext->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        result = FfDictSet(&options, "threads", "auto");
        if (result >= 0) result = FfOpenCodec(encoderContext, encoder, &options);
        FreeDictionary(&options);
        if (result >= 0)
            result = g_ffCodec.avcodec_parameters_from_context(stream->codecpar, encoderContext);
        if (result < 0) {
            SetError(result, "Cannot open encoder for output stream #" + index);
            return false;
        }
        stream->time_base = encoderContext->time_base;
        if (video) {
            stream->sample_aspect_ratio = encoderContext->sample_aspect_ratio;
            stream->avg_frame_rate = encoderContext->framerate;
        }
    }
    SetUpTimeline();

    if (!(context->oformat->flags & AVFMT_NOFILE)) {
        result = g_ffFormat.avio_open(&context->pb, LocalFileUrl(path).c_str(), AVIO_FLAG_WRITE);
        if (result < 0) {
            SetError(result, "Could not open output file '" + path + "'");
            return false;
        }
    }
    result = g_ffFormat.avformat_write_header(context, nullptr);
    if (result < 0) {
        SetError(result, "Error occurred when opening output file" +
                             (path.empty() ? "" : " '" + path + "'"));
        return false;
    }
    return true;
}

void FfTranscoder::SetUpTimeline() {
    const bool pictures = Carries(AVMEDIA_TYPE_VIDEO);
    for (FfOutputStream& out : outputs_) {
        const AVCodecContext* encoder = out.encoder.get();
        // Pictures always go by their timestamps; sound only has a place to keep beside
        // pictures, and alone runs from its first frame.
        if (encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
            out.timeline.KeepInPlace({encoder->time_base, 0, false});
        } else if (pictures) {
            out.timeline.KeepInPlace(
                {AVRational{1, encoder->sample_rate}, AudioTolerance(encoder), true});
        }
    }
}

void FfTranscoder::StartTimeline(int file, const FfDecodedBatch& batch) {
    FfInputFile& input = inputs_[static_cast<std::size_t>(file)];
    if (input.started) return;
    input.started = true;
    const AVFormatContext* format = input.format.get();
    if (Carries(AVMEDIA_TYPE_VIDEO) && Carries(AVMEDIA_TYPE_AUDIO)) {
        // The earliest stated start of the converted streams, not the first frame to arrive:
        // sound decoded ahead may reach the encoders before the first picture. Each moved as the
        // source's clock moved the stream's first packet (a time that was wrong, a clock that
        // started again before the stream first came); a stream stored later than the file's
        // start (far into a file whose tracks are stored one after the other) counts as stated,
        // unless that lies on another clock before the first packet's.
        const FfDecodeWorker& worker = *input.worker;
        std::vector<StatedStart> starts;
        for (const FfOutputStream& out : outputs_) {
            if (out.source_file != file) continue;
            const AVStream* source = format->streams[out.source_stream];
            StatedStart start;
            if (source->start_time != AV_NOPTS_VALUE) {
                start.start = FfRescaleQRnd(source->start_time, source->time_base,
                                            AVRational{1, AV_TIME_BASE});
            }
            start.firstShift = worker.FirstShift(out.source_stream);
            starts.push_back(start);
        }
        if (const std::optional<std::int64_t> origin = TimelineStart(starts, AV_TIME_BASE)) {
            for (FfOutputStream& out : outputs_) {
                if (out.source_file == file)
                    out.timeline.SetOrigin(*origin, AVRational{1, AV_TIME_BASE});
            }
            return;
        }
    }
    // Alone, pictures or sound count from their first frame; so does a source that states no
    // start: from the first timestamp of its frames to arrive.
    const AVRational base = format->streams[batch.stream]->time_base;
    for (const auto& frame : batch.outputs.front().second) {
        const std::int64_t ts = FfFrameTimestamp(*frame);
        if (ts == AV_NOPTS_VALUE) continue;
        for (FfOutputStream& out : outputs_) {
            if (out.source_file == file) out.timeline.SetOrigin(ts, base);
        }
        return;
    }
}

bool FfTranscoder::OpenDecoder(int file, int stream) {
    if (file < 0 || static_cast<std::size_t>(file) >= inputs_.size() || !inputs_[file].format) {
        SetError(AVERROR(EINVAL),
                 "Cannot find source file (stream " + StreamName(file, stream) + ")");
        return false;
    }
    FfInputFile& input = inputs_[static_cast<std::size_t>(file)];
    if (stream < 0 || static_cast<unsigned>(stream) >= input.format->nb_streams) {
        SetError(AVERROR_STREAM_NOT_FOUND, "Cannot find source stream " + StreamName(file, stream));
        return false;
    }
    auto& slot = input.decoders[static_cast<std::size_t>(stream)];
    if (slot && g_ffCodec.IsLoaded() && g_ffCodec.avcodec_is_open(slot.get()) > 0) return true;

    const AVStream* source = input.format->streams[stream];
    AVMediaType type = source->codecpar->codec_type;
    if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) {
        SetError(AVERROR(EINVAL), "Invalid stream type (" + std::to_string(static_cast<int>(type)) +
                                      ") for stream " + StreamName(file, stream));
        return false;
    }
    const std::string failure = "Failed to open decoder for stream " + StreamName(file, stream);
    if (!g_ffCodec.IsLoaded()) {
        SetError(kNotBound, failure);
        return false;
    }
    const AVCodec* decoder = FfFindDecoder(source->codecpar->codec_id);
    if (!decoder) {
        SetError(AVERROR_DECODER_NOT_FOUND, failure);
        return false;
    }
    std::shared_ptr<AVCodecContext> context = FfNewNamedCodecContext(
        decoder, FfLogFileOf(input.format.get()));
    if (!context) {
        SetError(AVERROR(ENOMEM), failure);
        return false;
    }
    int result = g_ffCodec.avcodec_parameters_to_context(context.get(), source->codecpar);
    if (result >= 0) {
        context->pkt_timebase = source->time_base;
        AVDictionary* options = nullptr;
        result = FfDictSet(&options, "threads", DecoderThreads().c_str());
        // Theora carries its set-up in packets: the next link of a chained Ogg file hands the
        // decoder new headers mid-stream, which its frame threads refuse, and every later picture
        // is lost. The rule names the codec, the one decoder that refuses so (VP8 decodes on
        // across a link), not Ogg, which the preview's decoder cannot tell and which it keeps
        // alike (externals/lav/lav_decoder.cpp). Theora has no slices: it decodes on one thread.
        if (result >= 0 && source->codecpar->codec_id == AV_CODEC_ID_THEORA)
            result = FfDictSet(&options, "thread_type", "slice");
        if (result >= 0) result = FfOpenCodec(context.get(), decoder, &options);
        FreeDictionary(&options);
    }
    if (result < 0) {
        SetError(result, failure);
        return false;
    }
    slot = std::move(context);
    return true;
}

bool FfTranscoder::StartDecoding() {
    for (std::size_t f = 0; f < inputs_.size(); ++f) {
        FfInputFile& input = inputs_[f];
        if (input.worker) continue;
        std::vector<FfDecodeTarget> targets;
        for (std::size_t o = 0; o < outputs_.size(); ++o) {
            const FfOutputStream& out = outputs_[o];
            if (out.source_file != static_cast<int>(f)) continue;
            targets.push_back(
                {static_cast<int>(o), out.source_stream,
                 out.encoder->codec_type == AVMEDIA_TYPE_VIDEO ? out.scaler : nullptr});
        }
        std::vector<AVCodecContext*> decoders;
        for (const auto& decoder : input.decoders) decoders.push_back(decoder.get());
        input.worker = std::make_unique<FfDecodeWorker>(input.format.get(), std::move(decoders),
                                                        std::move(targets));
        int result = input.worker->Start(pipeline_ == FfPipeline::Threaded);
        if (result < 0) {
            SetError(result, FfAboutFile(input.format.get(), DecodeRefusals::kFailed));
            return false;
        }
    }
    return true;
}

FfLogSubject FfTranscoder::NameInLog() const {
    // The conversion reads on where the opening stopped: its work on the file ends in Finish.
    return FfLogSubject(logFiles_.empty() ? std::string() : logFiles_.front(),
                        /*endsWork=*/false);
}

bool FfTranscoder::Step() {
    if (errorCode_ < 0) return false;
    // The resampler's, the encoders' and the muxer's messages name the source too.
    const FfLogSubject subject = NameInLog();
    if (!StartDecoding()) return false;
    for (std::size_t f = 0; f < inputs_.size(); ++f) {
        FfInputFile& input = inputs_[f];
        if (input.finished || input.waiting.HasFrames()) continue;
        FfDecodedBatch batch = input.worker->Next();
        if (batch.code < 0) {
            SetError(batch.code, FfAboutFile(input.format.get(), SourceStepFailure(batch)));
            return false;
        }
        if (batch.soundLeftOut < 0)
            LeaveOutSound(static_cast<int>(f), batch.stream, batch.soundLeftOut, "decoded",
                          DecodeRefusals::kVerdict);
        if (batch.finished) {
            if (EndedShort(input, batch)) return false;
            input.finished = true;
            continue;
        }
        // Nothing came out (a packet no output takes, a decoder that wants more, damage the
        // demuxer skipped): the next step reads on.
        if (!batch.HasFrames()) return true;
        input.waiting = std::move(batch);
    }
    if (std::all_of(inputs_.begin(), inputs_.end(),
                    [](const FfInputFile& i) { return i.finished; })) {
        return false;
    }
    return EncodeWaitingFrames();
}

bool FfTranscoder::EndedShort(const FfInputFile& input, const FfDecodedBatch& end) {
    // A file still being copied, or one whose share dropped, reads to a premature end: damaged
    // packets at the cut, and far less time than its header promised. Its output would be a part.
    // A file whose clock started again states no length to hold it to: its demuxer measures it
    // on times each of its parts holds over again.
    const AVFormatContext* format = input.format.get();
    if (end.damagedPackets == 0 || end.clockLeaps > 0 || format->duration == AV_NOPTS_VALUE ||
        format->duration <= 0)
        return false;
    const double promised = static_cast<double>(format->duration) / AV_TIME_BASE;
    if (end.readSeconds >= promised * kWholeShare) return false;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f s of its %.1f s", end.readSeconds, promised);
    SetError(AVERROR_INVALIDDATA,
             FfAboutFile(format,
                         std::string("the source is damaged or cut short: it ends after ") + text));
    return true;
}

double FfTranscoder::StreamEndSeconds(int output) const {
    const AVStream* stream = output_->streams[output];
    return static_cast<double>(outputs_[static_cast<std::size_t>(output)].end_pts) *
           av_q2d(stream->time_base);
}

bool FfTranscoder::EncodeWaitingFrames() {
    // Of the output streams fed by waiting frames, the one furthest behind goes first.
    int chosen = -1;
    double chosenEnd = 0;
    for (std::size_t o = 0; o < outputs_.size(); ++o) {
        const FfInputFile& input = inputs_[static_cast<std::size_t>(outputs_[o].source_file)];
        if (input.finished || !input.waiting.HasFrames() ||
            outputs_[o].source_stream != input.waiting.stream) {
            continue;
        }
        double end = StreamEndSeconds(static_cast<int>(o));
        if (chosen < 0 || end < chosenEnd) {
            chosen = static_cast<int>(o);
            chosenEnd = end;
        }
    }
    if (chosen < 0) {
        // Frames no output stream takes would keep their file from reading on.
        for (FfInputFile& input : inputs_) input.waiting = {};
        return true;
    }

    // The batch lists every output stream fed by the chosen one's source, in output order.
    const int file = outputs_[static_cast<std::size_t>(chosen)].source_file;
    FfInputFile& input = inputs_[static_cast<std::size_t>(file)];
    StartTimeline(file, input.waiting);
    for (auto& [output, frames] : input.waiting.outputs) {
        for (const auto& frame : frames) {
            bool produced = false;
            int result = EncodeFrame(frame, output, &produced);
            if (result < 0) {
                SetError(result, FfAboutFile(input.format.get(), "output stream #" +
                                                                     std::to_string(output) +
                                                                     " could not be encoded"));
                return false;
            }
        }
    }
    input.waiting = {};
    progress_ = std::max(progress_, StreamEndSeconds(chosen));
    return true;
}

int FfTranscoder::EncodeFrame(const std::shared_ptr<AVFrame>& frame, int output, bool* produced) {
    *produced = false;
    FfOutputStream& out = outputs_[static_cast<std::size_t>(output)];
    AVCodecContext* encoder = out.encoder.get();
    std::vector<AVPacket*> packets;
    int result = AVERROR_UNKNOWN;
    if (encoder->codec_type == AVMEDIA_TYPE_AUDIO || encoder->codec_type == AVMEDIA_TYPE_VIDEO)
        result = PlaceAndEncode(packets, frame, output);
    if (result < 0) {
        FreePackets(packets);
        return result;
    }
    *produced = !packets.empty();
    return WritePackets(packets, output);
}

int FfTranscoder::WritePackets(std::vector<AVPacket*>& packets, int output) {
    const AVCodecContext* encoder = outputs_[static_cast<std::size_t>(output)].encoder.get();
    const AVRational streamBase = output_->streams[output]->time_base;
    int result = 0;
    for (std::size_t i = 0; i < packets.size(); ++i) {
        AVPacket* packet = packets[i];
        // A video packet without a duration lasts one frame; muxers need it for the last one.
        if (encoder->codec_type == AVMEDIA_TYPE_VIDEO && packet->duration <= 0)
            packet->duration = 1;
        if (packet->pts != AV_NOPTS_VALUE)
            packet->pts = FfRescaleQRnd(packet->pts, encoder->time_base, streamBase);
        if (packet->dts != AV_NOPTS_VALUE)
            packet->dts = FfRescaleQRnd(packet->dts, encoder->time_base, streamBase);
        if (packet->duration > 0)
            packet->duration = FfRescaleQ(packet->duration, encoder->time_base, streamBase);
        result = WritePacket(packet, output);
        if (result < 0) {
            FreePackets(packets);
            return result;
        }
    }
    int count = static_cast<int>(packets.size());
    FreePackets(packets);
    return count;
}

int FfTranscoder::WritePacket(AVPacket* packet, int output) {
    FfOutputStream& stream = outputs_[static_cast<std::size_t>(output)];
    const AVOutputFormat* format = output_->oformat;
    AVMediaType type = output_->streams[output]->codecpar->codec_type;
    if (!(format->flags & AVFMT_NOTIMESTAMPS) &&
        (type == AVMEDIA_TYPE_AUDIO || type == AVMEDIA_TYPE_VIDEO)) {
        RaiseMuxTimestamps(packet->pts, packet->dts, stream.last_muxed_dts,
                           (format->flags & AVFMT_TS_NONSTRICT) != 0);
    }
    stream.last_muxed_dts = packet->dts;
    if (packet->pts != AV_NOPTS_VALUE) {
        stream.end_pts = std::max(stream.end_pts,
                                  packet->pts + std::max<std::int64_t>(packet->duration, 0));
    }
    packet->stream_index = output;
    const int result = g_ffFormat.IsLoaded()
                           ? g_ffFormat.av_interleaved_write_frame(output_.get(), packet)
                           : kNotBound;
    // The output's failure, not the encoder's that asked for the write.
    if (result < 0) SetError(result, FfAboutFile(output_.get(), "the output could not be written"));
    return result;
}

bool FfTranscoder::FlushEncoder(int output) {
    bool produced = true;
    while (produced) {
        int result = EncodeFrame(nullptr, output, &produced);
        if (result < 0) {
            SetError(result, FfAboutFile(output_.get(), "the encoder could not be flushed"));
            return false;
        }
    }
    return true;
}

void FfTranscoder::Finish() {
    const FfLogSubject subject = NameInLog();
    // What the work left out of each source, for the log once the work has ended.
    struct Tally {
        std::string file;
        std::string text;
        int level;
    };
    std::vector<Tally> tallies;
    const auto tally = [this, &tallies](int file, std::int64_t count, const std::string& what,
                                        int level = kFfLogError) {
        if (count > 0)
            tallies.push_back({FfLogFileOf(Source(file)), what + std::to_string(count), level});
    };
    // Nothing more is decoded: the encoders take only what was handed over.
    for (std::size_t f = 0; f < inputs_.size(); ++f) {
        FfDecodeWorker* worker = inputs_[f].worker.get();
        if (!worker) continue;
        worker->Stop();
        const std::vector<std::int64_t> dropped = worker->DroppedPackets();
        const std::vector<std::int64_t> wrong = worker->WrongTimes();
        for (std::size_t s = 0; s < dropped.size(); ++s) {
            tally(static_cast<int>(f), dropped[s],
                  "damaged packets of stream " + std::to_string(s) + " dropped in all: ");
            tally(static_cast<int>(f), wrong[s],
                  "packets of stream " + std::to_string(s) +
                      " with a wrong time put in place in all: ");
        }
        inputs_[f].worker.reset();
    }
    if (errorCode_ >= 0 && output_) {
        for (std::size_t o = 0; o < outputs_.size() && errorCode_ >= 0; ++o) {
            if (!FlushEncoder(static_cast<int>(o))) break;
            // Sound none of whose frames could be converted, found once the last came.
            FfOutputStream& out = outputs_[o];
            const int refused = out.conversions.UndecodedAtEnd();
            if (!out.left_out && refused < 0) SoundGivesNothing(static_cast<int>(o), refused);
        }
        if (errorCode_ >= 0 && leftOut_.code < 0 &&
            std::none_of(outputs_.begin(), outputs_.end(), [](const FfOutputStream& out) {
                return out.last_muxed_dts != AV_NOPTS_VALUE;
            })) {
            // Without its sound the output would hold nothing.
            SetError(leftOut_.code, leftOut_.failure);
        }
        if (errorCode_ >= 0) {
            int result = g_ffFormat.IsLoaded() ? g_ffFormat.av_write_trailer(output_.get())
                                               : kNotBound;
            if (result < 0)
                SetError(result, FfAboutFile(output_.get(), "the trailer could not be written"));
        }
        for (std::size_t o = 0; o < outputs_.size() && errorCode_ >= 0; ++o)
            progress_ = std::max(progress_, StreamEndSeconds(static_cast<int>(o)));
    }
    for (const FfOutputStream& out : outputs_) {
        // An output whose set-up failed has no encoder, and nothing was left out of it.
        if (!out.encoder) continue;
        if (out.encoder->codec_type == AVMEDIA_TYPE_AUDIO && !out.left_out) {
            tally(out.source_file, out.conversions.Dropped(),
                  "sound frames of stream " + std::to_string(out.source_stream) +
                      " that could not be converted dropped in all: ");
        } else if (out.encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
            // A source whose rate rises past the output's: what any such source gives.
            char rate[32];
            std::snprintf(rate, sizeof rate, "%g", av_q2d(out.encoder->framerate));
            tally(out.source_file, out.dropped_pictures,
                  std::string("pictures that came faster than the output's ") + rate +
                      " a second left out in all: ",
                  kFfLogInfo);
        }
    }
    outputs_.clear();
    output_.reset();
    inputs_.clear();
    // The work on the files has ended: the counts of their lines held back come now, then what
    // the work left out, before the caller's word on the result.
    for (const std::string& file : logFiles_) FlushFfmpegLogRepeats(file);
    logFiles_.clear();
    for (const Tally& t : tallies) FfLogFileAccount(t.file, t.text, t.level);
}

bool FfTranscoder::Carries(AVMediaType type) const {
    return std::any_of(outputs_.begin(), outputs_.end(), [type](const FfOutputStream& out) {
        return out.encoder && out.encoder->codec_type == type;
    });
}

void FfTranscoder::LeaveOutSound(int file, int stream, int code, const char* how,
                                 const char* failure) {
    FfLogFileAccount(FfLogFileOf(Source(file)), "the sound of stream " + std::to_string(stream) +
                                                    " could not be " + how +
                                                    " and was left out: " + FfErrorText(code));
    for (FfOutputStream& out : outputs_) {
        if (out.source_file == file && out.source_stream == stream) out.left_out = true;
    }
    if (leftOut_.code == 0) {
        leftOut_.code = code;
        leftOut_.failure = FfAboutFile(Source(file), failure);
    }
}

int FfTranscoder::SoundGivesNothing(int output, int code) {
    constexpr char kUnconvertible[] = "the source's sound could not be converted";
    const FfOutputStream& stream = outputs_[static_cast<std::size_t>(output)];
    if (!Carries(AVMEDIA_TYPE_VIDEO))
        return SetError(code, FfAboutFile(Source(stream.source_file), kUnconvertible));
    LeaveOutSound(stream.source_file, stream.source_stream, code, "converted", kUnconvertible);
    return 0;
}
