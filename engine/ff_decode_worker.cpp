#include "engine/ff_decode_worker.h"

#include "engine/ff_api.h"
#include "engine/ff_guarded_calls.h"
#include "engine/ff_log_route.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <system_error>

namespace {

void FreePacket(AVPacket* packet) {
    if (g_ffCodec.IsLoaded()) g_ffCodec.av_packet_free(&packet);
}

constexpr AVRational kMicroseconds{1, AV_TIME_BASE};

std::optional<std::int64_t> Microseconds(std::int64_t value, AVRational base) {
    if (value == AV_NOPTS_VALUE) return std::nullopt;
    return FfRescaleQ(value, base, kMicroseconds);
}

}  // namespace

FfDecodeWorker::FfDecodeWorker(AVFormatContext* format, std::vector<AVCodecContext*> decoders,
                               std::vector<FfDecodeTarget> targets)
    : format_(format), logName_(FfLogFileOf(format)), decoders_(std::move(decoders)),
      targets_(std::move(targets)),
      clockBreaks_(format->iformat && (format->iformat->flags & AVFMT_TS_DISCONT)),
      clock_({AV_TIME_BASE, clockBreaks_}), wrongTimes_(decoders_.size()),
      refusals_(decoders_.size(), DecodeRefusals(/*untilTheEnd=*/true)), leftOut_(decoders_.size()),
      pictures_(std::any_of(targets_.begin(), targets_.end(),
                            [](const FfDecodeTarget& t) { return t.scaler != nullptr; })) {
    for (unsigned s = 0; s < format->nb_streams; ++s) {
        const AVCodecDescriptor* descriptor = g_ffCodec.IsLoaded()
                                                  ? g_ffCodec.avcodec_descriptor_get(
                                                        format->streams[s]->codecpar->codec_id)
                                                  : nullptr;
        codecNames_.push_back(descriptor ? descriptor->name : nullptr);
    }
}

FfDecodeWorker::~FfDecodeWorker() { Stop(); }

void FfDecodeWorker::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (decodeThread_.joinable()) decodeThread_.join();
    if (scaleThread_.joinable()) scaleThread_.join();
}

int FfDecodeWorker::Start(bool ownThread) {
    AVPacket* packet = g_ffCodec.IsLoaded() ? g_ffCodec.av_packet_alloc() : nullptr;
    if (!packet) return AVERROR(ENOMEM);
    packet_.reset(packet, FreePacket);
    if (!ownThread) return 0;
    scaleApart_ = std::any_of(targets_.begin(), targets_.end(), [](const FfDecodeTarget& t) {
        return t.scaler && t.scaler->Converts();
    });
    try {
        if (scaleApart_) scaleThread_ = std::thread(&FfDecodeWorker::RunScale, this);
        decodeThread_ = std::thread(&FfDecodeWorker::RunDecode, this);
    } catch (const std::system_error&) {
        // No thread to be had: Next() makes its visits on the caller's thread.
        if (scaleThread_.joinable()) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                stopping_ = true;
            }
            changed_.notify_all();
            scaleThread_.join();
            stopping_ = false;
        }
    }
    return 0;
}

FfDecodedBatch FfDecodeWorker::Next() {
    if (!decodeThread_.joinable()) return Visit();
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !queue_.empty() || threadFailure_ < 0; });
    FfDecodedBatch batch;
    if (queue_.empty()) {
        batch.code = threadFailure_;
        batch.failed = threadFailureStep_;
        return batch;
    }
    batch = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    changed_.notify_all();
    return batch;
}

template <typename Item>
bool FfDecodeWorker::Push(std::deque<Item>& queue, std::size_t length, Item item) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || queue.size() < length; });
        if (stopping_) return false;
        queue.push_back(std::move(item));
    }
    changed_.notify_all();
    return true;
}

void FfDecodeWorker::RunDecode() {
    try {
        // FFmpeg's messages from reading and decoding name the file, as those from opening it did.
        FfLogSubject subject(logName_, /*endsWork=*/false);
        for (;;) {
            Decoded decoded = Decode();
            const bool last = decoded.batch.code < 0 || decoded.batch.finished;
            const bool pushed = scaleApart_
                                    ? Push(decoded_, kDecodedLength, std::move(decoded))
                                    : Push(queue_, kQueueLength, Convert(std::move(decoded)));
            if (!pushed || last) return;
        }
    } catch (const std::bad_alloc&) {
        Fail(AVERROR(ENOMEM), FfSourceStep::Decoding);
    } catch (...) {
        Fail(AVERROR_UNKNOWN, FfSourceStep::Decoding);
    }
}

void FfDecodeWorker::RunScale() {
    try {
        FfLogSubject subject(logName_, /*endsWork=*/false);
        for (;;) {
            Decoded decoded;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [this] { return stopping_ || !decoded_.empty(); });
                if (stopping_) return;
                decoded = std::move(decoded_.front());
                decoded_.pop_front();
            }
            changed_.notify_all();
            const bool last = decoded.batch.code < 0 || decoded.batch.finished;
            if (!Push(queue_, kQueueLength, Convert(std::move(decoded))) || last) return;
        }
    } catch (const std::bad_alloc&) {
        Fail(AVERROR(ENOMEM), FfSourceStep::Scaling);
    } catch (...) {
        Fail(AVERROR_UNKNOWN, FfSourceStep::Scaling);
    }
}

void FfDecodeWorker::Fail(int code, FfSourceStep step) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        threadFailure_ = code;
        threadFailureStep_ = step;
    }
    changed_.notify_all();
}

int FfDecodeWorker::ReceiveFrames(std::size_t stream,
                                  std::vector<std::shared_ptr<AVFrame>>& frames) {
    for (;;) {
        // The decoder empties the frame before it fills it, so the one that came back empty
        // last time serves again.
        if (!spare_ && !(spare_ = FfNewFrame())) return AVERROR(ENOMEM);
        int result = FfReceiveFrame(decoders_[stream], spare_.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
        if (result < 0) {
            // A frame-threaded decoder answers a packet's damage here, packets after it came;
            // the frames behind it are still to be had.
            result = Refuse(stream, result);
            if (result < 0) return result;
            continue;
        }
        refusals_[stream].FrameDecoded();
        frames.push_back(std::move(spare_));
    }
}

int FfDecodeWorker::Refuse(std::size_t stream, int code) {
    if (!refusals_[stream].Refused(code)) return code;
    ++damagedPackets_;
    // Not every decoder says why it refused a packet: the log names the first of each damaged
    // stretch (the stream's first past the bound on the file's lines), and the transcoder the
    // stream's count when the work ends. A line per packet would only alternate with the
    // decoder's own about the same packets.
    if (refusals_[stream].InRow() == 1) {
        FfLogFileError(format_,
                       "a damaged packet of stream " + std::to_string(stream) +
                           " was dropped: " + FfErrorText(code),
                       refusals_[stream].Dropped() == 1 ? FfLogBound::kPassed : FfLogBound::kKept);
    }
    return 0;
}

std::vector<std::int64_t> FfDecodeWorker::DroppedPackets() const {
    std::vector<std::int64_t> dropped;
    dropped.reserve(refusals_.size());
    for (std::size_t s = 0; s < refusals_.size(); ++s)
        dropped.push_back(leftOut_[s] ? 0 : refusals_[s].Dropped());
    return dropped;
}

int FfDecodeWorker::ReadPacket() {
    const int result = FfReadFrame(format_, packet_.get());
    if (result >= 0) {
        retries_.PacketRead();
        packetRead_ = true;
        NotePacket();
        return result;
    }
    if (result == AVERROR(EAGAIN)) return result;
    // Some demuxers answer the end of the file, or damage, for a read that failed: the I/O layer
    // keeps the real failure (a share that dropped, a disk that errs), which fails the work.
    if (format_->pb && format_->pb->error < 0 && format_->pb->error != AVERROR_EOF)
        return format_->pb->error;
    if (result != AVERROR_EOF) {
        if (!packetRead_ || DecodeRefusals::OutOfMemory(result)) return result;
        // The demuxer refuses the data further on (FFmpeg 5.1's Ogg demuxer so refuses a chained
        // link whose streams are not the first's): what it gave is kept as the whole file, as the
        // ffmpeg program keeps it, and the log says where the reading stopped.
        char at[32];
        std::snprintf(at, sizeof at, "%.2f s", readSeconds_);
        FfLogFileError(format_,
                       std::string("reading stopped at ") + at + ": " + FfErrorText(result),
                       FfLogBound::kPassed);
    }
    endOfInput_ = true;
    return 0;
}

void FfDecodeWorker::NotePacket() {
    const AVPacket* packet = packet_.get();
    if (packet->flags & AV_PKT_FLAG_CORRUPT) ++damagedPackets_;
    if (packet->stream_index < 0 ||
        static_cast<unsigned>(packet->stream_index) >= format_->nb_streams)
        return;
    const AVStream* stream = format_->streams[packet->stream_index];
    std::int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (time == AV_NOPTS_VALUE) return;
    if (stream->start_time != AV_NOPTS_VALUE) time -= stream->start_time;
    if (packet->duration > 0) time += packet->duration;
    readSeconds_ = std::max(readSeconds_, static_cast<double>(time) * av_q2d(stream->time_base));
}

int FfDecodeWorker::DecodePacket(FfDecodedBatch& batch,
                                 std::vector<std::shared_ptr<AVFrame>>& frames,
                                 const AVPacket& packet) {
    batch.stream = packet.stream_index;
    const auto stream = static_cast<std::size_t>(packet.stream_index);
    AVCodecContext* decoder = decoders_[stream];
    if (!decoder || packet.size <= 0) return 0;
    refusals_[stream].PacketSent();
    int result = FfSendPacket(decoder, &packet);
    if (result == AVERROR(EAGAIN)) {
        // The decoder holds frames from before (left there by a damaged packet): take them first.
        result = ReceiveFrames(stream, frames);
        if (result < 0) return result;
        result = FfSendPacket(decoder, &packet);
    }
    // A packet the decoder refuses is dropped; frames it let out before are kept.
    if (result < 0 && (result = Refuse(stream, result)) < 0) return result;
    return ReceiveFrames(stream, frames);
}

int FfDecodeWorker::DrainDecoders(FfDecodedBatch& batch,
                                  std::vector<std::shared_ptr<AVFrame>>& frames) {
    // One decoder per visit, so that a batch's frames always come from one stream.
    while (nextDrain_ < decoders_.size()) {
        std::size_t stream = nextDrain_++;
        AVCodecContext* decoder = decoders_[stream];
        if (!decoder || leftOut_[stream]) continue;
        batch.stream = static_cast<int>(stream);
        // Draining decodes what the decoder held back: that can find damage too.
        int result = FfSendPacket(decoder, nullptr);
        if (result < 0 && result != AVERROR_EOF && (result = Refuse(stream, result)) < 0)
            return result;
        result = ReceiveFrames(stream, frames);
        if (result < 0) return result;
        result = refusals_[stream].UndecodedAtEnd();
        if (result < 0) return result;
        if (!frames.empty()) return 0;
    }
    batch.finished = true;
    batch.damagedPackets = damagedPackets_;
    batch.readSeconds = readSeconds_;
    batch.clockLeaps = clock_.Leaps();
    return 0;
}

int FfDecodeWorker::HandOut(FfDecodedBatch& batch, std::vector<std::shared_ptr<AVFrame>>& frames) {
    if (frames.empty()) return 0;
    for (const FfDecodeTarget& target : targets_) {
        if (target.stream != batch.stream) continue;
        std::vector<std::shared_ptr<AVFrame>> ready;
        ready.reserve(frames.size());
        for (const std::shared_ptr<AVFrame>& frame : frames) {
            if (!target.scaler) {
                ready.push_back(frame);
                continue;
            }
            AVFrame* scaled = nullptr;
            int result = target.scaler->Scale(frame.get(), &scaled);
            if (result < 0) return result;
            std::shared_ptr<AVFrame> holder(scaled, FfFrameFree);
            // The encoder places the picture by the source's timestamps.
            scaled->pts = frame->pts;
            scaled->best_effort_timestamp = frame->best_effort_timestamp;
            ready.push_back(std::move(holder));
        }
        batch.outputs.emplace_back(target.output, std::move(ready));
    }
    return 0;
}

FfDecodeWorker::Decoded FfDecodeWorker::Decode() {
    Decoded decoded;
    FfDecodedBatch& batch = decoded.batch;
    // A packet the source's clock placed is decoded first; else the next one is read, and waits
    // for its place.
    if (!endOfInput_ && (!clock_.Ready() || !started_)) {
        const int result = ReadPacket();
        if (result == AVERROR(EAGAIN)) {
            // The demuxer skipped damage and has no packet yet (FFmpeg 5.1's transport stream
            // answers so for each 64 KiB without a sync byte): the next visit reads on.
            if (!retries_.TryAgain(FfIoTell(format_->pb))) {
                batch.code = result;
                batch.failed = FfSourceStep::ReadingOn;
            }
            return decoded;
        }
        if (result < 0) {
            batch.code = result;
            batch.failed = FfSourceStep::Reading;
            return decoded;
        }
        if (!endOfInput_) {
            Hold();
            NoteStart();
            return decoded;
        }
        clock_.End();
    }
    NoteStart();
    const int result = clock_.Ready() ? DecodeHeld(batch, decoded.frames)
                                      : DrainDecoders(batch, decoded.frames);
    if (result < 0) Failed(batch, result);
    return decoded;
}

void FfDecodeWorker::Hold() {
    AVPacket* packet = packet_.get();
    const int stream = packet->stream_index;
    const bool taken = packet->size > 0 && stream >= 0 &&
                       static_cast<std::size_t>(stream) < decoders_.size() &&
                       !leftOut_[static_cast<std::size_t>(stream)] &&
                       std::any_of(
                           targets_.begin(), targets_.end(),
                           [stream](const FfDecodeTarget& t) { return t.stream == stream; });
    AVPacket* held = taken ? g_ffCodec.av_packet_alloc() : nullptr;
    if (!held) {
        // Without room for it the packet is lost as a damaged one is; the stream decodes on.
        FfPacketUnref(packet);
        return;
    }
    g_ffCodec.av_packet_move_ref(held, packet);
    held_.emplace_back(held, FreePacket);
    const AVStream& source = *format_->streams[stream];
    ClockPacketFacts facts;
    facts.stream = stream;
    facts.pictures = source.codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    facts.sound = source.codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
    facts.attachedPicture = (source.disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
    facts.pts = Microseconds(held->pts, source.time_base);
    facts.dts = Microseconds(held->dts, source.time_base);
    if (held->duration > 0)
        facts.duration = FfRescaleQ(held->duration, source.time_base, kMicroseconds);
    if (source.pts_wrap_bits > 0 && source.pts_wrap_bits < 63)
        facts.wrap = FfRescaleQ(std::int64_t{1} << source.pts_wrap_bits, source.time_base,
                                kMicroseconds);
    facts.size = held->size;
    facts.key = (held->flags & AV_PKT_FLAG_KEY) != 0;
    facts.codec = codecNames_[static_cast<std::size_t>(stream)];
    facts.data = held->data;
    const ClockPacket times = ClockPacketOf(facts);
    clock_.Add(times);
}

void FfDecodeWorker::NoteStart() {
    if (started_ || (!endOfInput_ && !clock_.Started())) return;
    started_ = true;
    firstShift_.resize(decoders_.size());
    for (std::size_t s = 0; s < decoders_.size(); ++s)
        firstShift_[s] = clock_.FirstShift(static_cast<int>(s));
}

std::optional<std::int64_t> FfDecodeWorker::FirstShift(int stream) const {
    return stream >= 0 && static_cast<std::size_t>(stream) < firstShift_.size()
               ? firstShift_[static_cast<std::size_t>(stream)]
               : std::nullopt;
}

int FfDecodeWorker::DecodeHeld(FfDecodedBatch& batch,
                               std::vector<std::shared_ptr<AVFrame>>& frames) {
    const ClockPlacement placement = clock_.Take();
    const auto packet = std::move(held_.front());
    held_.pop_front();
    const auto stream = static_cast<std::size_t>(packet->stream_index);
    if (placement.timeless) {
        packet->pts = AV_NOPTS_VALUE;
        packet->dts = AV_NOPTS_VALUE;
    } else if (placement.shift != 0) {
        const std::int64_t by = FfRescaleQ(placement.shift, kMicroseconds,
                                           format_->streams[stream]->time_base);
        if (packet->pts != AV_NOPTS_VALUE) packet->pts += by;
        if (packet->dts != AV_NOPTS_VALUE) packet->dts += by;
    }
    if (placement.wrongTime) ++wrongTimes_[stream];
    return DecodePacket(batch, frames, *packet);
}

void FfDecodeWorker::Failed(FfDecodedBatch& batch, int code) {
    // Decoding fails for want of memory, or because the refusals' rule found a stream that
    // cannot be decoded. Such sound beside pictures only leaves the output without it.
    const bool outOfMemory = DecodeRefusals::OutOfMemory(code);
    const auto stream = static_cast<std::size_t>(batch.stream);
    if (!outOfMemory && pictures_ && batch.stream >= 0 && stream < decoders_.size() &&
        decoders_[stream] && decoders_[stream]->codec_type == AVMEDIA_TYPE_AUDIO) {
        leftOut_[stream] = true;
        batch.soundLeftOut = code;
        return;
    }
    batch.code = code;
    batch.failed = outOfMemory ? FfSourceStep::Decoding : FfSourceStep::Data;
}

FfDecodedBatch FfDecodeWorker::Convert(Decoded decoded) {
    FfDecodedBatch& batch = decoded.batch;
    if (batch.code >= 0) {
        int result = HandOut(batch, decoded.frames);
        if (result < 0) {
            batch.code = result;
            batch.failed = FfSourceStep::Scaling;
        }
    }
    return std::move(batch);
}

FfDecodedBatch FfDecodeWorker::Visit() {
    FfLogSubject subject(logName_, /*endsWork=*/false);
    return Convert(Decode());
}
