// The placing of frames on their streams' timelines and their encoding: sound at the place its
// timestamp gives it against what its stream wrote (silence before it, or its overlap cut),
// pictures at the tick of the output's rate their timestamp gives them.

#include "engine/ff_transcoder.h"

#include "app/decode_refusals.h"
#include "engine/ff_api.h"
#include "engine/ff_audio_placement.h"
#include "engine/ff_encoder_rules.h"
#include "engine/ff_guarded_calls.h"
#include "engine/ff_log_route.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <utility>

namespace {

std::uint64_t LayoutMask(const AVChannelLayout& layout) {
    return layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
}

// Samples per frame the audio encoder takes.
int AudioChunk(const AVCodecContext* encoder) {
    int chunk = (encoder->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)
                    ? encoder->sample_rate / 50
                    : encoder->frame_size;
    // An encoder that names no frame size would otherwise never be fed.
    return chunk > 0 ? chunk : std::max(1, encoder->sample_rate / 50);
}

// Appends samples in the encoder's format to the stream's FIFO.
int WriteFifo(AVAudioFifo* fifo, const std::uint8_t* const* data, int count) {
    if (count <= 0) return 0;
    int result = g_ffUtil.av_audio_fifo_realloc(fifo, g_ffUtil.av_audio_fifo_size(fifo) + count);
    if (result < 0) return result;
    int written = g_ffUtil.av_audio_fifo_write(
        fifo, reinterpret_cast<void**>(const_cast<std::uint8_t**>(data)), count);
    if (written < count) return written < 0 ? written : AVERROR(ENOMEM);
    return 0;
}

// Appends samples in the source's format, converted when the encoder takes another.
int StoreAudio(FfOutputStream& stream, const std::uint8_t* const* data, int count) {
    if (stream.resampler) {
        count = stream.resampler->Convert(data, count);
        if (count < 0) return count;
        data = stream.resampler->Output();
    }
    return WriteFifo(stream.fifo.get(), data, count);
}

// Samples of the output the stream's sound has reached: sent to the encoder, waiting for it, and
// held back by the converter.
std::int64_t WrittenSamples(const FfOutputStream& stream) {
    return stream.next_pts + (stream.fifo ? g_ffUtil.av_audio_fifo_size(stream.fifo.get()) : 0) +
           (stream.resampler ? stream.resampler->Pending() : 0);
}

}  // namespace

int FfTranscoder::SendAndReceive(std::vector<AVPacket*>& packets, FfOutputStream& stream,
                                 AVFrame* frame) {
    AVCodecContext* encoder = stream.encoder.get();
    if (frame || !stream.draining) {
        int result = g_ffCodec.avcodec_send_frame(encoder, frame);
        if (!frame) stream.draining = true;
        if (result < 0 && result != AVERROR_EOF) return result;
    }
    for (;;) {
        AVPacket* packet = g_ffCodec.av_packet_alloc();
        if (!packet) return AVERROR(ENOMEM);
        int result = g_ffCodec.avcodec_receive_packet(encoder, packet);
        if (result < 0) {
            g_ffCodec.av_packet_free(&packet);
            return result == AVERROR(EAGAIN) || result == AVERROR_EOF ? 0 : result;
        }
        packets.push_back(packet);
    }
}

int FfTranscoder::PrepareAudioInput(FfOutputStream& stream, const AVFrame* frame) {
    const FfAudioShape shape{frame->format, frame->sample_rate, frame->ch_layout.nb_channels,
                             LayoutMask(frame->ch_layout)};
    if (shape == stream.audio_in) return 0;
    // A shape refused once is refused again: the converter's set-up is not tried (and heard in
    // the log) for each of its frames.
    if (stream.refused_code < 0 && shape == stream.refused_shape) return stream.refused_code;
    // The source changed its format midway: convert from what the frames now carry. A frame
    // the converter cannot take leaves the stream as it was set up.
    const AVCodecContext* encoder = stream.encoder.get();
    const FfAudioShape encoderShape{encoder->sample_fmt, encoder->sample_rate,
                                    encoder->ch_layout.nb_channels, LayoutMask(encoder->ch_layout)};
    std::shared_ptr<SwrHelper> resampler;
    if (shape != encoderShape) {
        int result = SwrHelper::Create(shape.format, shape.layout, shape.rate, shape.channels,
                                       encoderShape.rate, encoderShape.channels,
                                       encoderShape.format, encoderShape.layout, frame->nb_samples,
                                       std::nullopt, resampler);
        if (result < 0) {
            if (!DecodeRefusals::OutOfMemory(result)) {
                stream.refused_shape = shape;
                stream.refused_code = result;
            }
            return result;
        }
    }
    stream.resampler = std::move(resampler);
    stream.audio_in = shape;
    return 0;
}

int FfTranscoder::InsertSilence(std::vector<AVPacket*>& packets, const AVFrame& like, int output,
                                std::int64_t samples) {
    FfOutputStream& stream = outputs_[static_cast<std::size_t>(output)];
    // In the source's format, through the converter, so that the samples it holds back come
    // out before the silence.
    std::int64_t remaining = FfRescaleQRnd(samples, AVRational{1, stream.encoder->sample_rate},
                                           AVRational{1, like.sample_rate});
    if (remaining <= 0) return 0;
    std::shared_ptr<AVFrame> silence = FfNewFrame();
    if (!silence) return AVERROR(ENOMEM);
    // A piece at a time, each encoded and written before the next: a long gap never sits in
    // memory.
    silence->nb_samples = static_cast<int>(
        std::min<std::int64_t>(remaining, AudioChunk(stream.encoder.get())));
    silence->format = like.format;
    silence->sample_rate = like.sample_rate;
    int result = g_ffUtil.av_channel_layout_copy(&silence->ch_layout, &like.ch_layout);
    if (result < 0 || (result = g_ffUtil.av_frame_get_buffer(silence.get(), 0)) < 0) return result;
    result = g_ffUtil.av_samples_set_silence(silence->extended_data, 0, silence->nb_samples,
                                             like.ch_layout.nb_channels,
                                             static_cast<AVSampleFormat>(like.format));
    if (result < 0) return result;
    while (remaining > 0) {
        // The user may stop the run during a long gap: the rest of it is not written.
        if (stopping_ && stopping_()) return 0;
        const int count = static_cast<int>(std::min<std::int64_t>(remaining, silence->nb_samples));
        if ((result = StoreAudio(stream, silence->extended_data, count)) < 0 ||
            (result = EncodeAudioChunks(packets, stream, /*draining=*/false)) < 0 ||
            (result = WritePackets(packets, output)) < 0) {
            return result;
        }
        remaining -= count;
    }
    return 0;
}

int FfTranscoder::PlaceAndEncode(std::vector<AVPacket*>& packets,
                                 const std::shared_ptr<AVFrame>& frame, int output) {
    FfOutputStream& stream = outputs_[static_cast<std::size_t>(output)];
    if (stream.encoder->codec_type == AVMEDIA_TYPE_VIDEO)
        return EncodeVideo(packets, frame, output);
    // Without a frame the stream ends: the encoder is drained.
    const FfAudioPlace place = frame ? stream.timeline.PlaceSound(*frame, WrittenSamples(stream))
                                     : FfAudioPlace{};
    return EncodeAudio(packets, frame.get(), place, output);
}

int FfTranscoder::EncodeAudio(std::vector<AVPacket*>& packets, const AVFrame* frame,
                              const FfAudioPlace& place, int output) {
    FfOutputStream& stream = outputs_[static_cast<std::size_t>(output)];
    if (!stream.fifo) return AVERROR(EINVAL);

    if (frame) {
        if (stream.left_out) return 0;
        stream.conversions.PacketSent();
        int result = PrepareAudioInput(stream, frame);
        if (result < 0) {
            if (DecodeRefusals::OutOfMemory(result)) return result;
            // A frame of a shape no converter takes (a damaged packet's: dozens of channels, no
            // rate) is damage, dropped as a refused packet is: the log names the first of each
            // stretch, and the count at the end.
            if (!stream.conversions.Refused(result)) return SoundGivesNothing(output, result);
            if (stream.conversions.InRow() == 1) {
                FfLogFileError(
                    Source(stream.source_file),
                    "a sound frame of stream " + std::to_string(stream.source_stream) +
                        " that could not be converted was dropped: " + FfErrorText(result),
                    stream.conversions.Dropped() == 1 ? FfLogBound::kPassed : FfLogBound::kKept);
            }
            return 0;
        }
        stream.conversions.FrameDecoded();
        if (place.silence > 0 &&
            (result = InsertSilence(packets, *frame, output, place.silence)) < 0) {
            return result;
        }
        const std::uint8_t* const* data = frame->extended_data;
        int count = frame->nb_samples;
        std::vector<const std::uint8_t*> trimmed;
        if (place.skip > 0) {
            // What overlaps the sound already written is cut from the frame's start.
            const int skip = static_cast<int>(std::min<std::int64_t>(
                count, FfRescaleQRnd(place.skip, AVRational{1, stream.encoder->sample_rate},
                                     AVRational{1, frame->sample_rate})));
            const auto format = static_cast<AVSampleFormat>(frame->format);
            const bool planar = g_ffUtil.av_sample_fmt_is_planar(format) != 0;
            const int channels = frame->ch_layout.nb_channels;
            const std::size_t offset = static_cast<std::size_t>(skip) *
                                       static_cast<std::size_t>(
                                           g_ffUtil.av_get_bytes_per_sample(format)) *
                                       static_cast<std::size_t>(planar ? 1 : channels);
            for (int p = 0; p < (planar ? channels : 1); ++p) trimmed.push_back(data[p] + offset);
            data = trimmed.data();
            count -= skip;
        }
        if ((result = StoreAudio(stream, data, count)) < 0) return result;
    } else if (stream.resampler && !stream.resampler_drained) {
        // The converter keeps a few samples back until it sees the end.
        stream.resampler_drained = true;
        int count = stream.resampler->Convert(nullptr, 0);
        if (count < 0) return count;
        int result = WriteFifo(stream.fifo.get(), stream.resampler->Output(), count);
        if (result < 0) return result;
    }
    return EncodeAudioChunks(packets, stream, /*draining=*/!frame);
}

int FfTranscoder::EncodeAudioChunks(std::vector<AVPacket*>& packets, FfOutputStream& stream,
                                    bool draining) {
    AVCodecContext* encoder = stream.encoder.get();
    AVAudioFifo* fifo = stream.fifo.get();
    const int chunk = AudioChunk(encoder);
    for (;;) {
        int available = g_ffUtil.av_audio_fifo_size(fifo);
        if (!draining && available < chunk) return 0;
        std::size_t before = packets.size();
        int result = 0;
        if (available > 0) {
            int count = std::min(chunk, available);
            std::shared_ptr<AVFrame> chunkFrame = FfNewFrame();
            if (!chunkFrame) return AVERROR(ENOMEM);
            chunkFrame->nb_samples = count;
            chunkFrame->format = encoder->sample_fmt;
            chunkFrame->sample_rate = encoder->sample_rate;
            if ((result = g_ffUtil.av_channel_layout_copy(&chunkFrame->ch_layout,
                                                          &encoder->ch_layout)) < 0 ||
                (result = g_ffUtil.av_frame_get_buffer(chunkFrame.get(), 0)) < 0) {
                return result;
            }
            int read = g_ffUtil.av_audio_fifo_read(fifo, reinterpret_cast<void**>(chunkFrame->data),
                                                   count);
            if (read < count) return read < 0 ? read : AVERROR_UNKNOWN;
            chunkFrame->pts = stream.next_pts;
            stream.next_pts += count;
            result = SendAndReceive(packets, stream, chunkFrame.get());
        } else {
            result = SendAndReceive(packets, stream, nullptr);
        }
        if (result < 0) return result;
        if (draining && available == 0 && packets.size() == before) return 0;
    }
}

int FfTranscoder::EncodeVideo(std::vector<AVPacket*>& packets,
                              const std::shared_ptr<AVFrame>& frame, int output) {
    FfOutputStream& stream = outputs_[static_cast<std::size_t>(output)];
    AVFrame* scaled = frame.get();
    if (!scaled) return SendAndReceive(packets, stream, nullptr);

    AVCodecContext* encoder = stream.encoder.get();
    // The decoder's picture type would force the encoder's choice of frame type.
    scaled->pict_type = AV_PICTURE_TYPE_NONE;
    // The picture was scaled to the encoder's frame; its pixels have the encoder's shape now.
    scaled->sample_aspect_ratio = encoder->sample_aspect_ratio;
    if (encoder->flags & AV_CODEC_FLAG_QSCALE) scaled->quality = encoder->global_quality;

    // The source's own timestamps keep a variable frame rate and the place against the audio.
    std::int64_t pts = stream.next_pts;
    const AVRational sourceBase = stream.timeline.SourceBase();
    std::int64_t since = 0;
    const bool timed = stream.timeline.Since(*scaled, &since);
    if (timed) pts = FfRescaleQRnd(since, sourceBase, encoder->time_base);
    // Where the picture lies in ticks of the output's rate.
    const double tick = timed ? static_cast<double>(since) * av_q2d(sourceBase) /
                                    av_q2d(encoder->time_base)
                              : 0;
    // How many ticks it comes after the one the output stands at.
    const double late = timed && stream.last_video_pts != AV_NOPTS_VALUE
                            ? tick - static_cast<double>(stream.last_video_pts + 1)
                            : 0;
    // Only a container filled at a constant rate shows a picture left out.
    const bool constantRate = !KeepsPictureTimes(output_->oformat);
    if (const std::shared_ptr<AVFrame> passed = std::exchange(stream.passed_picture, nullptr);
        passed && late > 1.1) {
        // A container filled at a constant rate, as the ffmpeg program fills it, shows the latest
        // picture decoded in the ticks before one that comes more than a tick and a tenth late,
        // all but the last, which that one takes: the ffmpeg program's margins, as for a picture
        // that comes behind. Where that picture was left out for coming behind (a wrong time),
        // it stands there as in the ffmpeg program's output.
        const std::int64_t before = std::llrint(late - 0.6);
        pts = stream.last_video_pts + 1 + before;
        if (before > 0) {
            passed->pts = stream.last_video_pts + 1;
            stream.last_video_pts = passed->pts;
            --stream.dropped_pictures;
            if (const int result = SendAndReceive(packets, stream, passed.get()); result < 0)
                return result;
        }
    }
    if (stream.last_video_pts != AV_NOPTS_VALUE && pts <= stream.last_video_pts) {
        // Its tick is taken: it goes on the next one, which absorbs jitter and a source a hair
        // faster than its stated rate. One further behind than the ffmpeg program's margin came
        // faster than the output's frame rate, and a later tick would push it and those after it
        // out of step with the sound.
        const double behind = timed ? static_cast<double>(stream.last_video_pts) - tick : 0;
        if (behind > TicksAPictureMayLag(output_->oformat)) {
            ++stream.dropped_pictures;
            if (constantRate) stream.passed_picture = frame;
            return 0;
        }
        pts = stream.last_video_pts + 1;
    }
    if (stream.last_video_pts == AV_NOPTS_VALUE && timed &&
        g_ffUtil.av_compare_ts(since, sourceBase, 1, encoder->time_base) >= 0 &&
        CountsPicturesFromTheStart(output_->oformat->name)) {
        // Such a container would show the first picture at its start: pictures that start a
        // picture or more late follow a black one that stands until them.
        const int result = EncodeBlackPicture(packets, stream);
        if (result < 0) return result;
    }
    scaled->pts = pts;
    stream.last_video_pts = pts;
    stream.next_pts = pts + 1;
    return SendAndReceive(packets, stream, scaled);
}

int FfTranscoder::EncodeBlackPicture(std::vector<AVPacket*>& packets, FfOutputStream& stream) {
    const AVCodecContext* encoder = stream.encoder.get();
    std::shared_ptr<AVFrame> black = FfNewFrame();
    if (!black) return AVERROR(ENOMEM);
    black->width = encoder->width;
    black->height = encoder->height;
    black->format = encoder->pix_fmt;
    black->sample_aspect_ratio = encoder->sample_aspect_ratio;
    int result = g_ffUtil.av_frame_get_buffer(black.get(), 0);
    if (result < 0) return result;
    ptrdiff_t linesizes[4] = {};
    for (int plane = 0; plane < 4; ++plane) linesizes[plane] = black->linesize[plane];
    result = g_ffUtil.av_image_fill_black(black->data, linesizes, encoder->pix_fmt,
                                          encoder->color_range, encoder->width, encoder->height);
    if (result < 0) return result;
    if (encoder->flags & AV_CODEC_FLAG_QSCALE) black->quality = encoder->global_quality;
    black->pts = 0;
    stream.last_video_pts = 0;
    stream.next_pts = 1;
    return SendAndReceive(packets, stream, black.get());
}
