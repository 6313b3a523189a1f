/*
 * Turns one media input into records. Open wraps a local file in an I/O context and passes it to
 * Read, which opens the demuxer, gathers stream information, fills the container record and then
 * describes each stream in FFmpeg's order. A decoder is opened per stream where possible, to learn
 * whether the stream can be decoded and under which names; ProbeInput holds these decoders and the
 * demuxer until Read returns. The stream lookups and the duration use the filled records alone, so
 * they need a probe first but no FFmpeg library.
 */
#include "engine/ff_info.h"

#include "app/text_convert.h"
#include "engine/ff_api.h"
#include "engine/ff_encoder_rules.h"
#include "engine/ff_guarded_calls.h"
#include "engine/ff_log_route.h"
#include "engine/ff_stream_attachment.h"
#include "engine/ff_stream_data.h"
#include "engine/ff_stream_subtitle.h"
#include "engine/ff_stream_unknown.h"
#include "engine/io_context_local_file.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace {

// FFmpeg retries detection with more data at or below this confidence.
constexpr int kMinimumProbeScore = 25;

FfTags ReadTags(const AVDictionary* dictionary) {
    FfTags tags;
    if (!g_ffUtil.IsLoaded() || !dictionary) return tags;
    const AVDictionaryEntry* entry = nullptr;
    // Each call is given the entry found last and continues after it, until null ends the loop.
    while ((entry = g_ffUtil.av_dict_get(dictionary, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        if (entry->key && entry->value) tags.emplace_back(entry->key, entry->value);
    }
    return tags;
}

// Limits instead of wrapping: a bit rate of 3000000000 is recorded as 2147483647, not as a
// negative number.
std::int32_t ClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::string ExtensionOf(const char* url) {
    if (!url) return {};
    std::string name = url;
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    std::string extension = name.substr(dot + 1);
    // The last dot counts, so "Movie.Part1.MKV" gives "mkv". The lambda takes unsigned char
    // because tolower is undefined for negative char values, which UTF-8 bytes can be.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// The demuxer and the decoder contexts of one probe; closes them all when the probe ends.
class ProbeInput {
public:
    // Slots may be null, as Read adds the result of OpenStreamDecoder untested. Closing the
    // demuxer leaves the I/O context open, because it was supplied from outside.
    ~ProbeInput() {
        for (AVCodecContext*& context : decoders_) {
            if (context && g_ffCodec.IsLoaded()) g_ffCodec.avcodec_free_context(&context);
        }
        if (format_ && g_ffFormat.IsLoaded()) g_ffFormat.avformat_close_input(&format_);
    }
    AVFormatContext*& format() { return format_; }
    void AddDecoder(AVCodecContext* context) { decoders_.push_back(context); }

private:
    // Stays null until Read hands over a demuxer that opened successfully, so a failed open leaves
    // nothing to close here.
    AVFormatContext* format_ = nullptr;
    std::vector<AVCodecContext*> decoders_;
};

// A decoder context with the stream's parameters, opened when a decoder exists. Null when
// libavcodec is not bound or the context cannot be made.
AVCodecContext* OpenStreamDecoder(const AVStream* stream, const AVCodec** decoder) {
    *decoder = nullptr;
    if (!g_ffCodec.IsLoaded()) return nullptr;
    *decoder = FfFindDecoder(stream->codecpar->codec_id);
    // Made even without a decoder: the context then holds FFmpeg's generic defaults, which
    // DescribeStream still reads.
    AVCodecContext* context = g_ffCodec.avcodec_alloc_context3(*decoder);
    if (!context) return nullptr;
    // The context is returned unopened rather than dropped, so that ProbeInput frees it and the
    // stream is described as one without an open decoder.
    if (g_ffCodec.avcodec_parameters_to_context(context, stream->codecpar) < 0) return context;
    // The result is not needed, as DescribeStream asks the context itself whether it is open.
    if (*decoder) FfOpenCodec(context, *decoder, nullptr);
    return context;
}

std::shared_ptr<FfStream> MakeRecord(AVMediaType mediaType, bool decoderOpen, bool requireDecoder) {
    // Tested before the media type, so even a video or audio stream loses its specific record when
    // its decoder is required but not open.
    if (requireDecoder && !decoderOpen) return std::make_shared<FfStreamUnknown>();
    switch (mediaType) {
    case AVMEDIA_TYPE_VIDEO: return std::make_shared<FfStreamVideo>();
    case AVMEDIA_TYPE_AUDIO: return std::make_shared<FfStreamAudio>();
    case AVMEDIA_TYPE_DATA: return std::make_shared<FfStreamData>();
    case AVMEDIA_TYPE_SUBTITLE: return std::make_shared<FfStreamSubtitle>();
    case AVMEDIA_TYPE_ATTACHMENT: return std::make_shared<FfStreamAttachment>();
    default: return std::make_shared<FfStreamUnknown>();
    }
}

// Shared by video and audio, whose records both have profile, mode_value and duration. Values
// FFmpeg does not know leave the record's defaults in place.
template <class Record>
void FillCommonMedia(Record& record, const AVStream* stream, const AVCodecParameters* parameters,
                     const AVCodec* openDecoder) {
    if (openDecoder && g_ffCodec.IsLoaded()) {
        if (const char* profile = g_ffCodec.av_get_profile_name(openDecoder, parameters->profile)) {
            record.profile = profile;
        }
    }
    if (parameters->bit_rate > 0) record.mode_value = ClampToInt32(parameters->bit_rate);
    // The unknown mark has to be caught before rescaling, which would turn it into an ordinary
    // number. 450000 ticks of 1/90000 become 5000000 microseconds.
    if (stream->duration != AV_NOPTS_VALUE) {
        record.duration = FfRescaleQ(stream->duration, stream->time_base, AVRational{1, 1000000});
    }
}

std::shared_ptr<FfStream> DescribeStream(const AVStream* stream, AVCodecContext* context,
                                         const AVCodec* decoder, bool requireDecoder) {
    const AVCodecParameters* parameters = stream->codecpar;
    bool decoderOpen = context && g_ffCodec.IsLoaded() && g_ffCodec.avcodec_is_open(context) > 0;
    std::shared_ptr<FfStream> record = MakeRecord(parameters->codec_type, decoderOpen,
                                                  requireDecoder);
    // From here on a decoder that was found but did not open counts as none, so the names below
    // come from the codec descriptor instead.
    const AVCodec* openDecoder = decoderOpen ? decoder : nullptr;

    // Branches on the record's type, not on codec_type: MakeRecord may have answered with
    // FfStreamUnknown for a video stream, and the cast would then be wrong.
    if (record->type == FfStreamTypeVideo) {
        auto& video = static_cast<FfStreamVideo&>(*record);
        video.width = parameters->width;
        video.height = parameters->height;
        video.pix_fmt = parameters->format;
        // A fresh codec context carries FFmpeg's generic key-frame interval, as probed
        // streams always did.
        video.gop_size = context ? context->gop_size : 0;
        video.b_frames = parameters->video_delay;
        const AVRational pixel = SourceSampleAspect(stream);
        if (pixel.num > 0) {
            video.sample_aspect_ratio_num = pixel.num;
            video.sample_aspect_ratio_den = pixel.den;
        }
        AVRational rate = stream->r_frame_rate;
        // The average rate steps in when the base rate is unknown: 0/0 with an average of 25/1
        // records 25/1.
        if (rate.num == 0 || rate.den == 0) rate = stream->avg_frame_rate;
        if (rate.num != 0 || rate.den != 0) {
            video.frame_rate_num = rate.num;
            video.frame_rate_den = rate.den;
        }
        FillCommonMedia(video, stream, parameters, openDecoder);
    } else if (record->type == FfStreamTypeAudio) {
        auto& audio = static_cast<FfStreamAudio&>(*record);
        audio.sample_rate = parameters->sample_rate;
        audio.channels = parameters->ch_layout.nb_channels;
        // The mask is the valid union member only in native order. For other orders just the
        // channel count is recorded.
        if (parameters->ch_layout.order == AV_CHANNEL_ORDER_NATIVE) {
            audio.channel_layout = parameters->ch_layout.u.mask;
        }
        audio.sample_fmt = parameters->format;
        FillCommonMedia(audio, stream, parameters, openDecoder);
    }

    record->disposition = stream->disposition;
    if (openDecoder && openDecoder->name) record->codec_name = openDecoder->name;
    if (openDecoder && openDecoder->long_name) record->codec_long_name = openDecoder->long_name;
    // Each missing name is filled separately and needs no decoder. An AV1 stream opened with
    // libdav1d keeps that name; without an open decoder it is recorded as "av1".
    if ((record->codec_name.empty() || record->codec_long_name.empty()) && g_ffCodec.IsLoaded()) {
        if (const AVCodecDescriptor* descriptor = g_ffCodec.avcodec_descriptor_get(
                parameters->codec_id)) {
            if (record->codec_name.empty() && descriptor->name)
                record->codec_name = descriptor->name;
            if (record->codec_long_name.empty() && descriptor->long_name) {
                record->codec_long_name = descriptor->long_name;
            }
        }
    }
    record->tags = ReadTags(stream->metadata);
    return record;
}

// FFmpeg's interrupt callback: non-zero stops the blocking work in progress.
int AskInterrupt(void* opaque) {
    // opaque is the address of FfInfo::interrupt. Calling an empty std::function throws, so Read
    // installs this callback only when one is set.
    const auto* ask = static_cast<const std::function<bool()>*>(opaque);
    return (*ask)() ? 1 : 0;
}

}  // namespace

FfInfo::FfInfo(std::uint32_t flags) : flags(flags) {}

bool FfInfo::Open(const std::wstring& path) {
    FfLogSubject subject(WideToUtf8(path));
    HRESULT result = 0;
    // Must outlive Read's demuxer, which reads through it. Read closes the demuxer before it
    // returns, and the input goes only at the end of Open.
    IoContextLocalFile input(path, &result);
    if (result < 0) return false;
    return Read(input.GetIoContext());
}

bool FfInfo::Read(AVIOContext* io) {
    if (!io || !g_ffFormat.IsLoaded()) return false;
    // Up to the reset below, an early return leaves the records of an earlier probe as they were.
    if (interrupt && interrupt()) return false;
    AVFormatContext* format = g_ffFormat.avformat_alloc_context();
    if (!format) return false;
    format->pb = io;
    // Set before the open so that opening can be interrupted too. FFmpeg gets the address of the
    // member, so this object must stay in place while the probe runs.
    if (interrupt) format->interrupt_callback = AVIOInterruptCB{&AskInterrupt, &interrupt};

    file = FfFile{};
    streams.clear();
    probe_score = 0;

    ProbeInput input;
    // On failure FFmpeg frees the context itself.
    if (FfOpenInput(&format, nullptr) < 0) return false;
    // Only now does ProbeInput own the demuxer; every later return closes it. Handing it over
    // before the open would free it twice on failure.
    input.format() = format;
    if (g_ffFormat.avformat_find_stream_info(format, nullptr) < 0) return false;
    // The stream search may end early without an error when interrupted.
    if (interrupt && interrupt()) return false;

    file.extension = ExtensionOf(format->url);
    if (format->iformat) {
        if (format->iformat->name) file.format_name = format->iformat->name;
        if (format->iformat->long_name) file.format_long_name = format->iformat->long_name;
    }
    file.stream_count = static_cast<std::int32_t>(format->nb_streams);
    // Already in microseconds (AV_TIME_BASE), so no rescaling is needed; an unknown duration
    // leaves 0.
    if (format->duration != AV_NOPTS_VALUE) file.duration = format->duration;
    if (format->bit_rate > 0) file.bit_rate = ClampToInt32(format->bit_rate);
    file.tags = ReadTags(format->metadata);
    probe_score = format->probe_score;

    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        const AVCodec* decoder = nullptr;
        AVCodecContext* context = OpenStreamDecoder(stream, &decoder);
        // Handed over before the stream is described, so the context is freed even if building the
        // record throws.
        input.AddDecoder(context);
        // One record is added for every stream, so streams[i] matches FFmpeg's stream index i.
        streams.push_back(DescribeStream(stream, context, decoder, (flags & RequireDecoder) != 0));
    }
    // A score of 26 passes and 25 does not; the records stay filled either way.
    return probe_score > kMinimumProbeScore;
}

// A null start searches from the beginning. Otherwise the start is found by address, and a stream
// that is not in this list gives null instead of a fresh search.
std::shared_ptr<FfStream> FfInfo::NextOfType(const FfStream* after, FfStreamType type) const {
    auto it = streams.begin();
    if (after) {
        it = std::find_if(streams.begin(), streams.end(),
                          [after](const auto& s) { return s.get() == after; });
        if (it == streams.end()) return nullptr;
        ++it;
    }
    it = std::find_if(it, streams.end(), [type](const auto& s) { return s && s->type == type; });
    return it == streams.end() ? nullptr : *it;
}

std::shared_ptr<FfStreamVideo> FfInfo::FirstVideoStream() const {
    // The unchecked cast relies on the type value matching the record's class, which the search
    // has just compared.
    return std::static_pointer_cast<FfStreamVideo>(NextOfType(nullptr, FfStreamTypeVideo));
}

std::shared_ptr<FfStreamAudio> FfInfo::FirstAudioStream() const {
    return std::static_pointer_cast<FfStreamAudio>(NextOfType(nullptr, FfStreamTypeAudio));
}

void FfInfo::NextVideoStream(std::shared_ptr<FfStreamVideo>& stream) const {
    // An empty pointer stays empty: passed on as null it would restart the search at the first
    // stream, and a loop over the streams would never end.
    stream = stream ? std::static_pointer_cast<FfStreamVideo>(
                          NextOfType(stream.get(), FfStreamTypeVideo))
                    : nullptr;
}

void FfInfo::NextAudioStream(std::shared_ptr<FfStreamAudio>& stream) const {
    stream = stream ? std::static_pointer_cast<FfStreamAudio>(
                          NextOfType(stream.get(), FfStreamTypeAudio))
                    : nullptr;
}

double FfInfo::GetDurationSeconds() const {
    std::int64_t duration = file.duration;
    // Each loop stops at the first non-zero duration, and a known container duration skips both.
    // With 0 for the container and audio streams of 0 and 5000000, the answer is 5.0 and no video
    // stream is asked.
    for (auto audio = FirstAudioStream(); duration == 0 && audio; NextAudioStream(audio))
        duration = audio->duration;
    for (auto video = FirstVideoStream(); duration == 0 && video; NextVideoStream(video))
        duration = video->duration;
    return static_cast<double>(duration) / 1000000.0;
}
