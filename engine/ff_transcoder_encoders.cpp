// The encoder set-up of FfTranscoder: which values come from the settings and which from the
// source, how values an encoder cannot take are replaced, and the fixed tuning of some encoders.

#include "engine/ff_transcoder.h"

#include "engine/ff_api.h"
#include "engine/ff_encoder_rules.h"
#include "engine/ff_guarded_calls.h"
#include "engine/ff_log_route.h"

#include <algorithm>
#include <cstring>

namespace {

// FFmpeg's factor from a quantiser to its lambda scale (FF_QP2LAMBDA).
constexpr int kQpToLambda = 118;

// Scaling has a thread of its own in the threaded pipeline: swscale's bands spread over two
// threads well and barely further, and every thread more contends with the encoders'.
constexpr int kScalingThreads = 2;

const AVCodec* FindEncoder(const std::string& name) {
    if (!g_ffCodec.IsLoaded() || name.empty()) return nullptr;
    if (const AVCodec* encoder = g_ffCodec.avcodec_find_encoder_by_name(name.c_str()))
        return encoder;
    const AVCodecDescriptor* descriptor = g_ffCodec.avcodec_descriptor_get_by_name(name.c_str());
    return descriptor ? g_ffCodec.avcodec_find_encoder(descriptor->id) : nullptr;
}

int SetLayoutMask(AVCodecContext* context, std::uint64_t mask) {
    g_ffUtil.av_channel_layout_uninit(&context->ch_layout);
    return g_ffUtil.av_channel_layout_from_mask(&context->ch_layout, mask);
}

void SetDefaultLayout(AVCodecContext* context, int channels) {
    g_ffUtil.av_channel_layout_uninit(&context->ch_layout);
    g_ffUtil.av_channel_layout_default(&context->ch_layout, channels);
}

std::uint64_t LayoutMask(const AVChannelLayout& layout) {
    return layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
}

// The channel count when one of the encoder's layouts has it; else the largest listed count
// below it, 0 when there is none (the encoder then refuses to open).
int SupportedChannels(int channels, const AVChannelLayout* layouts) {
    if (!layouts) return channels;
    int below = 0;
    for (const AVChannelLayout* layout = layouts; layout->nb_channels != 0; ++layout) {
        if (layout->nb_channels == channels) return channels;
        if (layout->nb_channels < channels) below = std::max(below, layout->nb_channels);
    }
    return below;
}

bool Is(const AVCodec* encoder, const char* name) {
    return encoder->name && std::strcmp(encoder->name, name) == 0;
}

// Stores encoder-private options and keeps the first failure to store one.
class EncoderOptions {
public:
    explicit EncoderOptions(AVDictionary** options) : options_(options) {}
    void Set(const char* key, const std::string& value) {
        Keep(FfDictSet(options_, key, value.c_str()));
    }
    void Keep(int result) {
        if (result < 0 && result_ >= 0) result_ = result;
    }
    int Result() const { return result_; }

private:
    AVDictionary** options_;
    int result_ = 0;
};

// The shape an output takes of a sound stream whose shape the probe did not learn.
constexpr int kUnknownSourceRate = 48000;
constexpr int kUnknownSourceChannels = 2;

}  // namespace

bool SelectProfileByName(const std::string& name, AVCodecContext* context, const AVCodec* encoder) {
    if (name.empty()) return true;
    context->profile = FF_PROFILE_UNKNOWN;
    bool found = false;
    for (const AVProfile* p = encoder->profiles; p && p->profile != FF_PROFILE_UNKNOWN; ++p) {
        if (p->name && name == p->name) {
            context->profile = p->profile;
            found = true;
        }
    }
    return found;
}

int ApplyX264Defaults(AVCodecContext* context, AVDictionary** options) {
    context->flags |= AV_CODEC_FLAG_LOOP_FILTER | static_cast<int>(AV_CODEC_FLAG_CLOSED_GOP);
    context->me_cmp |= FF_CMP_CHROMA | FF_CMP_SSE;
    context->me_subpel_quality = 2;
    context->me_range = 16;
    context->gop_size = 250;
    context->keyint_min = 25;
    context->i_quant_factor = 0.71f;
    context->qcompress = 0.6f;
    context->qmin = 0;
    context->qmax = 69;
    context->max_qdiff = 4;
    context->max_b_frames = 3;
    context->refs = 1;
    context->trellis = 0;
    // Arithmetic coding, hexagon motion search, B-frame decision and scene-cut threshold are
    // encoder options since FFmpeg 5.0 dropped their context fields.
    static const char* const kOptions[][2] = {
        {"coder", "ac"},
        {"motion-est", "hex"},
        {"b_strategy", "1"},
        {"sc_threshold", "40"},
        {"partitions", "i8x8,i4x4,p8x8,b8x8"},
        {"direct-pred", "1"},
        {"b-pyramid", "1"},
        {"mixed-refs", "0"},
        {"wpredp", "1"},
        {"8x8dct", "1"},
        {"fast-pskip", "1"},
        {"rc-lookahead", "10"},
        {"preset", "veryfast"},
    };
    EncoderOptions set(options);
    for (const auto& option : kOptions) set.Set(option[0], option[1]);
    return set.Result();
}

const AVCodec* FfTranscoder::SetupVideoEncoder(const AVStream* input, const AVCodecContext* decoder,
                                               int output, AVDictionary** options,
                                               const FfStreamVideo& settings) {
    FfOutputStream& stream = outputs_[static_cast<std::size_t>(output)];
    const AVCodec* encoder = FindEncoder(settings.codec_name);
    if (!encoder || !g_ffUtil.IsLoaded()) return nullptr;
    stream.encoder = FfNewNamedCodecContext(encoder, FfLogFileOf(Source(stream.source_file)));
    AVCodecContext* context = stream.encoder.get();
    if (!context || !SelectProfileByName(settings.profile, context, encoder)) return nullptr;
    EncoderOptions set(options);

    // A container that states no picture size leaves it to the pictures; when the probe decoded
    // none, the output's size cannot be chosen before its header is written.
    if (decoder->width <= 0 || decoder->height <= 0) {
        SetError(AVERROR_INVALIDDATA, FfAboutFile(Source(stream.source_file),
                                                  "the size of the source's pictures is unknown"));
        return nullptr;
    }
    FfFrameSize size = FitFrameSize(settings.width, settings.height, decoder->width,
                                    decoder->height, settings.zoom);
    context->width = size.width;
    context->height = size.height;
    // The pixel shape that shows the frame at the settings' display aspect or, with none set
    // (Auto), at the source's own: an anamorphic source keeps its picture whatever the size.
    context->sample_aspect_ratio = AVRational{1, 1};
    const AVRational sourcePixel = SourceSampleAspect(input);
    if (size.width > 0 && size.height > 0) {
        const AVRational frame{size.height, size.width};
        if (settings.aspect_ratio_num >= 1 && settings.aspect_ratio_den >= 1) {
            context->sample_aspect_ratio = g_ffUtil.av_mul_q(
                AVRational{settings.aspect_ratio_num, settings.aspect_ratio_den}, frame);
        } else if (sourcePixel.num > 0 && decoder->width > 0 && decoder->height > 0) {
            const AVRational display = g_ffUtil.av_mul_q(
                sourcePixel, AVRational{decoder->width, decoder->height});
            context->sample_aspect_ratio = g_ffUtil.av_mul_q(display, frame);
        }
    }

    int pixelFormat = settings.pix_fmt != -1 ? settings.pix_fmt : decoder->pix_fmt;
    if (encoder->pix_fmts) {
        bool listed = false;
        for (const AVPixelFormat* f = encoder->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
            listed |= *f == pixelFormat;
        if (!listed) pixelFormat = encoder->pix_fmts[0];
    }
    context->pix_fmt = static_cast<AVPixelFormat>(pixelFormat);
    context->gop_size = settings.gop_size;
    context->max_b_frames = settings.b_frames;

    if (settings.mode == RateModeQuality) {
        context->flags |= AV_CODEC_FLAG_QSCALE;
        context->global_quality = settings.mode_value * kQpToLambda;
    } else {
        context->bit_rate = VideoBitRate(settings);
    }

    if (encoder->id == AV_CODEC_ID_MPEG1VIDEO) {
        context->mb_decision = FF_MB_DECISION_RD;
    } else if (Is(encoder, "libvpx") || Is(encoder, "libvpx-vp9")) {
        if (settings.mode != RateModeConstantBitRate) {
            context->qmin = context->qmax = settings.mode_value;
            // Without a bit rate libvpx 1.x falls back to a quality level of its own and refuses
            // it when it lies outside qmin..qmax; the constant quantiser is that level.
            set.Set("crf", std::to_string(settings.mode_value));
        } else {
            context->rc_min_rate = context->rc_max_rate = context->bit_rate;
        }
    } else if (Is(encoder, "libx264")) {
        context->global_quality = 0;
        if (settings.mode == RateModeQuality) set.Set("crf", std::to_string(settings.mode_value));
        set.Keep(ApplyX264Defaults(context, options));
    } else if (Is(encoder, "libx265")) {
        if (settings.mode == RateModeQuality) {
            set.Set("x265-params", "crf=" + std::to_string(settings.mode_value));
        }
        set.Set("preset", "veryfast");
    }
    if (set.Result() < 0) {
        SetError(set.Result(),
                 "Cannot prepare encoder for output stream #" + std::to_string(output));
        return nullptr;
    }

    int result = SwsHelper::Create(
        decoder->width, decoder->height, decoder->pix_fmt, context->width, context->height,
        context->pix_fmt, pipeline_ == FfPipeline::Threaded ? kScalingThreads : 1, stream.scaler);
    if (result < 0) {
        SetError(result, FfAboutFile(Source(stream.source_file),
                                     "the pictures' scaler could not be set up"));
        return nullptr;
    }

    // The rate as the ffmpeg program guesses it. A stream's r_frame_rate is the finest step its
    // first timestamps share: a short stretch of another clock spliced in makes that a fraction of
    // a picture (375 a second in a recording of 25), and every tick of it an empty picture in AVI.
    AVRational rate = FfGuessFrameRate(Source(stream.source_file), input);
    if (rate.num <= 0 || rate.den <= 0) rate = AVRational{25, 1};
    if (encoder->supported_framerates) {
        rate = encoder->supported_framerates[g_ffUtil.av_find_nearest_q_idx(
            rate, encoder->supported_framerates)];
    }
    if (encoder->id == AV_CODEC_ID_MPEG4) {
        // MPEG-4 part 2 stores the time base in 16 bits.
        g_ffUtil.av_reduce(&rate.num, &rate.den, rate.num, rate.den, 65535);
    }
    context->framerate = rate;
    context->time_base = AVRational{rate.den, rate.num};
    return encoder;
}

const AVCodec* FfTranscoder::SetupAudioEncoder(const AVStream* /*input*/,
                                               const AVCodecContext* decoder, int output,
                                               AVDictionary** options,
                                               const FfStreamAudio& settings) {
    FfOutputStream& stream = outputs_[static_cast<std::size_t>(output)];
    const AVCodec* encoder = FindEncoder(settings.codec_name);
    if (!encoder || !g_ffUtil.IsLoaded()) return nullptr;
    stream.encoder = FfNewNamedCodecContext(encoder, FfLogFileOf(Source(stream.source_file)));
    AVCodecContext* context = stream.encoder.get();
    if (!context) return nullptr;
    context->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    if (!SelectProfileByName(settings.profile, context, encoder)) return nullptr;
    EncoderOptions set(options);

    // A stream that first appears late in its file (after the clock of a joined recording started
    // again) is unknown to the probe: it gets a common shape, and the converter is set up from its
    // first frame.
    const bool known = decoder->sample_rate > 0 && decoder->ch_layout.nb_channels > 0 &&
                       decoder->sample_fmt != AV_SAMPLE_FMT_NONE;
    int rate = settings.sample_rate != 0 ? settings.sample_rate
                                         : (known ? decoder->sample_rate : kUnknownSourceRate);
    rate = NearestSampleRate(rate, encoder->supported_samplerates);
    if (output_->oformat->name && std::strcmp(output_->oformat->name, "flv") == 0)
        rate = FlvSampleRate(rate);

    int channels = settings.channels != 0
                       ? settings.channels
                       : (known ? decoder->ch_layout.nb_channels : kUnknownSourceChannels);
    channels = SupportedChannels(channels, encoder->ch_layouts);
    SetDefaultLayout(context, channels);

    int sampleFormat = settings.sample_fmt != -1 ? settings.sample_fmt : decoder->sample_fmt;
    sampleFormat = PreferredSampleFormat(sampleFormat, encoder->sample_fmts);

    switch (settings.mode) {
    case RateModeQuality:
        context->flags |= AV_CODEC_FLAG_QSCALE;
        context->global_quality = settings.mode_value * kQpToLambda;
        break;
    case RateModeCompressionLevel: context->compression_level = settings.mode_value; break;
    case RateModeConstantBitRate:
    case RateModeAverageBitRate:
    default:
        context->bit_rate = settings.mode_value;
        if (settings.mode == RateModeAverageBitRate &&
            (Is(encoder, "libmp3lame") || Is(encoder, "libspeex"))) {
            set.Set("abr", "1");
        }
        break;
    }

    // Some encoders take only particular layouts for a channel count.
    std::uint64_t forcedLayout = 0;
    if (Is(encoder, "alac")) {
        if (channels == 8) forcedLayout = 0xFF;
    } else if (Is(encoder, "dca")) {
        if (channels == 4) forcedLayout = 0x603;
        if (channels == 5) forcedLayout = 0x607;
        if (channels == 6) forcedLayout = 0x60F;
    } else if (Is(encoder, "aac")) {
        context->bit_rate = CapAacBitRate(channels, rate, context->bit_rate);
        if (channels == 3) forcedLayout = 0x7;
    } else if (Is(encoder, "libopus")) {
        if (channels == 3) forcedLayout = 0x7;
        if (channels == 4) forcedLayout = 0x33;
        context->compression_level = 5;
        context->bit_rate = std::clamp<std::int64_t>(context->bit_rate, 500, 1536000);
    } else if (Is(encoder, "libspeex")) {
        context->compression_level = 1;
    } else if (Is(encoder, "libtwolame") || Is(encoder, "mp2")) {
        if (settings.mode == RateModeConstantBitRate)
            context->bit_rate = SnapLayer2BitRate(context->bit_rate, rate);
    } else if (Is(encoder, "libvo_aacenc")) {
        context->bit_rate = std::min<std::int64_t>(context->bit_rate, 320000);
        if (channels > 2) {
            channels = 2;
            forcedLayout = 0x3;
        }
    } else if (Is(encoder, "libvorbis")) {
        if (channels == 3) forcedLayout = 0x7;
        if (channels == 4) forcedLayout = 0x33;
    } else if (Is(encoder, "pcm_alaw") || Is(encoder, "pcm_mulaw")) {
        rate = 8000;
        channels = 1;
        forcedLayout = 0x4;
    } else if (Is(encoder, "wmav1") || Is(encoder, "wmav2")) {
        if (context->bit_rate != 0 && context->bit_rate < 24000) context->bit_rate = 24000;
        rate = std::min(rate, 48000);
        if (channels > 2) {
            channels = 2;
            forcedLayout = 0x3;
        }
    }

    if (forcedLayout != 0) set.Keep(SetLayoutMask(context, forcedLayout));
    if (set.Result() < 0) {
        SetError(set.Result(),
                 "Cannot prepare encoder for output stream #" + std::to_string(output));
        return nullptr;
    }
    context->sample_rate = rate;
    context->sample_fmt = static_cast<AVSampleFormat>(sampleFormat);
    if (rate > 0) context->time_base = AVRational{1, rate};

    // A rate, channel count or format replaced by nothing usable is left for the encoder to
    // refuse when it is opened.
    if (rate <= 0 || channels <= 0 || sampleFormat < 0) return encoder;

    std::uint64_t sourceLayout = LayoutMask(decoder->ch_layout);
    std::uint64_t layout = LayoutMask(context->ch_layout);
    stream.audio_in = {decoder->sample_fmt, decoder->sample_rate, decoder->ch_layout.nb_channels,
                       sourceLayout};
    if (known && (rate != decoder->sample_rate || sampleFormat != decoder->sample_fmt ||
                  channels != decoder->ch_layout.nb_channels || layout != sourceLayout)) {
        int result = SwrHelper::Create(decoder->sample_fmt, sourceLayout, decoder->sample_rate,
                                       decoder->ch_layout.nb_channels, rate, channels, sampleFormat,
                                       layout, 10000, std::nullopt, stream.resampler);
        if (result < 0) {
            SetError(result, FfAboutFile(Source(stream.source_file),
                                         "the sound's resampler could not be set up"));
            return nullptr;
        }
    }

    AVAudioFifo* fifo = g_ffUtil.av_audio_fifo_alloc(static_cast<AVSampleFormat>(sampleFormat),
                                                     channels, 1);
    if (!fifo) {
        SetError(AVERROR(ENOMEM), "Could not allocate FIFO");
        return nullptr;
    }
    stream.fifo.reset(fifo, FfAudioFifoFree);
    return encoder;
}
