#include "externals/lav/splitter/lav_demuxer.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "app/source_clock.h"
#include "externals/lav/splitter/lav_clock_packet.h"

namespace {

constexpr int kIoBufferSize = 64 * 1024;
// Chapters kept at most, whatever the container claims.
constexpr unsigned kMostChapters = 1000;

}  // namespace

LavDemuxer::~LavDemuxer() {
    avformat_close_input(&format_);
    if (io_) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

int LavDemuxer::ReadPacket(void* opaque, uint8_t* buffer, int size) {
    auto* self = static_cast<LavDemuxer*>(opaque);
    int64_t left = self->size_ - self->position_;
    if (left <= 0) {
        return AVERROR_EOF;
    }
    int wanted = static_cast<int>(std::min<int64_t>(size, left));
    int got = self->read_(self->position_, buffer, wanted);
    if (got < 0) {
        return got;
    }
    if (got == 0) {
        return AVERROR_EOF;
    }
    self->position_ += got;
    return got;
}

int64_t LavDemuxer::SeekTo(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<LavDemuxer*>(opaque);
    int64_t target = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return self->size_;
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = self->position_ + offset; break;
    case SEEK_END: target = self->size_ + offset; break;
    default: return AVERROR(EINVAL);
    }
    if (target < 0) {
        return AVERROR(EINVAL);
    }
    self->position_ = target;
    return target;
}

bool LavDemuxer::Open(const std::string& name, int64_t size, LavReadAt read, std::string* error) {
    read_ = std::move(read);
    size_ = size;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    io_ = buffer ? avio_alloc_context(buffer, kIoBufferSize, 0, this, &ReadPacket, nullptr, &SeekTo)
                 : nullptr;
    format_ = io_ ? avformat_alloc_context() : nullptr;
    if (!format_) {
        if (!io_) {
            av_free(buffer);
        }
        *error = name + ": out of memory";
        return false;
    }
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    logName_.Name(format_, kLavSplitter, name);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // As the ffmpeg programs open a file: the streams a transport stream announces after its
    // start (a recording joined to one without them) are looked for too.
    av_dict_set(&options, "scan_all_pmts", "1", 0);
    int result = avformat_open_input(&format_, name.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0) {
        *error = name + ": " + AvErrorText(result);
        return false;
    }
    result = avformat_find_stream_info(format_, nullptr);
    if (result < 0) {
        *error = name + ": " + AvErrorText(result);
        return false;
    }
    startOffset_ = StartOf();
    // Kept as they are now: other threads ask for them while the demuxing thread reads on.
    if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0) {
        duration_ = ToReferenceTime(format_->duration, AV_TIME_BASE_Q);
    }
    seekable_ = io_->seekable && duration_ > 0;
    for (unsigned i = 0; i < format_->nb_chapters && i < kMostChapters; ++i) {
        const AVChapter* chapter = format_->chapters[i];
        const AVDictionaryEntry* title = av_dict_get(chapter->metadata, "title", nullptr, 0);
        chapters_.push_back(
            {ToReferenceTime(chapter->start, chapter->time_base), title ? title->value : ""});
    }
    return true;
}

REFERENCE_TIME LavDemuxer::StartOf() {
    // The first packets, placed by the source's clock as streaming places them, tell where the
    // streams' stated starts lie on the timeline (a stream that first comes after the clock
    // started again, a first time that was wrong); they are the first Reads'.
    const LavClockStreams streams(*format_);
    SourceClock clock(LavClockSettings(*format_));
    while (!clock.Started()) {
        AvPacketPtr packet(av_packet_alloc());
        const int result = packet ? av_read_frame(format_, packet.get()) : AVERROR(ENOMEM);
        if (result < 0) {
            // The end, or what streaming will meet and answer itself.
            clock.End();
            break;
        }
        // Every packet counts towards the bound on reading ahead, a stream's the file did not
        // announce as one the clock does not judge.
        ClockPacket unknown;
        unknown.stream = packet->stream_index;
        unknown.size = packet->size;
        clock.Add(streams.Times(*packet).value_or(unknown));
        // Held, not taken: what waits is what reading ahead is bounded by.
        pending_.push_back(std::move(packet));
    }
    std::vector<StatedStart> starts;
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        const AVStream* stream = format_->streams[i];
        if (streams.Kind(i) == ClockKind::Other) {
            continue;
        }
        StatedStart start;
        if (stream->start_time != AV_NOPTS_VALUE) {
            start.start = ToReferenceTime(stream->start_time, stream->time_base);
        }
        start.firstShift = clock.FirstShift(static_cast<int>(i));
        starts.push_back(start);
    }
    if (const std::optional<int64_t> start = TimelineStart(starts, UNITS)) {
        return *start;
    }
    return format_->start_time == AV_NOPTS_VALUE
               ? 0
               : ToReferenceTime(format_->start_time, AV_TIME_BASE_Q);
}

int LavDemuxer::Read(AVPacket* packet) {
    if (!pending_.empty()) {
        av_packet_move_ref(packet, pending_.front().get());
        pending_.pop_front();
        return 0;
    }
    return av_read_frame(format_, packet);
}

int64_t LavDemuxer::Position() const {
    return format_ && format_->pb ? avio_tell(format_->pb) : -1;
}

bool LavDemuxer::ReadFailed() const {
    // Some demuxers answer the end of the file, or damage, for a read that failed: the I/O layer
    // keeps the real failure.
    return format_ && format_->pb && format_->pb->error < 0 && format_->pb->error != AVERROR_EOF;
}

bool LavDemuxer::Seek(REFERENCE_TIME time) {
    pending_.clear();
    int64_t target = FromReferenceTime(time + startOffset_, AV_TIME_BASE_Q);
    if (av_seek_frame(format_, -1, target, AVSEEK_FLAG_BACKWARD) >= 0) {
        return true;
    }
    return avformat_seek_file(format_, -1, INT64_MIN, target, INT64_MAX, 0) >= 0;
}

bool LavDemuxer::SeekToPosition(int64_t position) {
    pending_.clear();
    return av_seek_frame(format_, -1, position, AVSEEK_FLAG_BYTE) >= 0;
}
