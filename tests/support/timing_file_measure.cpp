#include "tests/support/timing_file_measure.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "tests/support/libav_holders.h"

namespace test {

namespace {

using Decoder = std::unique_ptr<AVCodecContext, CodecFree>;

Decoder OpenDecoder(const AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    Decoder decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) return {};
    decoder->pkt_timebase = stream->time_base;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return {};
    return decoder;
}

// The luma plane of a frame whose first plane is 8-bit luma; null otherwise.
const std::uint8_t* Luma(const AVFrame& frame) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    if (!d || (d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) || d->nb_components < 1 ||
        d->comp[0].plane != 0 || d->comp[0].depth != 8 || d->comp[0].step != 1)
        return nullptr;
    return frame.data[0];
}

// The first channel of a frame's samples, as floats.
std::vector<float> FirstChannel(const AVFrame& frame) {
    std::vector<float> samples(static_cast<std::size_t>(frame.nb_samples));
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const std::size_t step = av_sample_fmt_is_planar(format)
                                 ? 1
                                 : static_cast<std::size_t>(frame.ch_layout.nb_channels);
    const std::uint8_t* data = frame.extended_data[0];
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::size_t at = i * step;
        switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_FLT: samples[i] = reinterpret_cast<const float*>(data)[at]; break;
        case AV_SAMPLE_FMT_DBL:
            samples[i] = static_cast<float>(reinterpret_cast<const double*>(data)[at]);
            break;
        case AV_SAMPLE_FMT_S16:
            samples[i] = reinterpret_cast<const std::int16_t*>(data)[at] / 32768.0f;
            break;
        case AV_SAMPLE_FMT_S32:
            samples[i] = static_cast<float>(reinterpret_cast<const std::int32_t*>(data)[at] /
                                            2147483648.0);
            break;
        default: samples[i] = 0; break;
        }
    }
    return samples;
}

}  // namespace

bool MeasureTimingFile(const std::filesystem::path& file, bool fromStart, TimingMeasure* measure,
                       std::string* error) {
    AVFormatContext* opened = nullptr;
    // A stream whose first packets come late (a transport stream's sound seconds after its
    // pictures) is learnt all the same: the probe reads on until every stream is known.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "analyzeduration", "60000000", 0);
    av_dict_set(&options, "probesize", "200000000", 0);
    int result = avformat_open_input(&opened, ("file:" + file.string()).c_str(), nullptr, &options);
    av_dict_free(&options);
    std::unique_ptr<AVFormatContext, InputCloser> format(opened);
    if (result >= 0) result = avformat_find_stream_info(format.get(), nullptr);
    if (result < 0) {
        *error = file.string() + ": " + ErrorText(result);
        return false;
    }
    const double origin = fromStart && format->start_time != AV_NOPTS_VALUE
                              ? static_cast<double>(format->start_time) / AV_TIME_BASE
                              : 0;
    const int pictures = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int sound = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    Decoder decoders[2];
    if (pictures >= 0) decoders[0] = OpenDecoder(format->streams[pictures]);
    if (sound >= 0) decoders[1] = OpenDecoder(format->streams[sound]);
    if ((pictures >= 0 && !decoders[0]) || (sound >= 0 && !decoders[1])) {
        *error = file.string() + ": a stream has no decoder";
        return false;
    }
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    double soundAt = 0;
    bool soundStarted = false;
    std::optional<double> pictureAt;
    const AVRational rate = pictures >= 0 ? format->streams[pictures]->avg_frame_rate
                                          : AVRational{0, 1};
    const double pictureStep = rate.num > 0 && rate.den > 0 ? 1 / av_q2d(rate) : 0;
    auto receive = [&](int which) {
        AVCodecContext* decoder = decoders[which].get();
        while (avcodec_receive_frame(decoder, frame.get()) >= 0) {
            const std::int64_t ts = frame->best_effort_timestamp;
            const double base = av_q2d(decoder->pkt_timebase);
            if (which == 0) {
                // A picture without a time (a program stream's last, whose packet carried none)
                // follows the one before by the stream's picture rate, as the ffmpeg program has
                // it.
                std::optional<double> at;
                if (ts != AV_NOPTS_VALUE) {
                    at = static_cast<double>(ts) * base - origin;
                } else if (pictureAt && pictureStep > 0) {
                    at = *pictureAt + pictureStep;
                }
                if (at) {
                    const std::uint8_t* luma = Luma(*frame);
                    measure->AddPicture(*at, luma, frame->width, frame->height, frame->linesize[0]);
                    pictureAt = at;
                }
            } else {
                // A frame without a time follows on, and so does one within a millisecond of
                // where the sound stands: Matroska counts in milliseconds, and frames laid at its
                // rounded times would break the tones at every frame.
                const double at = static_cast<double>(ts) * base - origin;
                if (ts != AV_NOPTS_VALUE && (!soundStarted || std::fabs(at - soundAt) >= 0.001))
                    soundAt = at;
                soundStarted = true;
                const std::vector<float> samples = FirstChannel(*frame);
                measure->AddSound(soundAt, samples.data(), samples.size(), 1, frame->sample_rate);
                soundAt += static_cast<double>(frame->nb_samples) / frame->sample_rate;
            }
            av_frame_unref(frame.get());
        }
    };
    // A damaged transport stream asks to be read on after the damage, a few times for each of
    // its stretches; so many answers in a row mean the reader moves no further.
    for (int retries = 0; retries < 1000;) {
        result = av_read_frame(format.get(), packet.get());
        if (result == AVERROR(EAGAIN)) {
            ++retries;
            continue;
        }
        if (result < 0) break;
        retries = 0;
        for (int which : {0, 1}) {
            if (decoders[which] && packet->stream_index == (which == 0 ? pictures : sound) &&
                avcodec_send_packet(decoders[which].get(), packet.get()) >= 0) {
                receive(which);
            }
        }
        av_packet_unref(packet.get());
    }
    for (int which : {0, 1}) {
        if (!decoders[which]) continue;
        avcodec_send_packet(decoders[which].get(), nullptr);
        receive(which);
    }
    return true;
}

}  // namespace test
