#pragma once
// FFmpeg's demuxer over bytes we read ourselves: from a file opened by the splitter source, or
// from the async reader the splitter pulls from. No protocol is opened for the name; a format that
// refers to other files may open local ones only.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "externals/lav/lav_libav.h"
#include "externals/lav/lav_log.h"

// Bytes at a position: a count read (0 at the end), or a negative AVERROR.
using LavReadAt = std::function<int(int64_t position, uint8_t* buffer, int size)>;

// A chapter of the container as it was when opened.
struct LavChapter {
    REFERENCE_TIME start;  // 100 ns units, the container's own time (StartOffset not taken off)
    std::string title;     // empty when untitled
};

class LavDemuxer {
public:
    LavDemuxer() = default;
    ~LavDemuxer();
    LavDemuxer(const LavDemuxer&) = delete;
    LavDemuxer& operator=(const LavDemuxer&) = delete;

    // name: the file's name, a hint for the format probe. size: the bytes there are. False with a
    // reason that names the file.
    bool Open(const std::string& name, int64_t size, LavReadAt read, std::string* error);

    // Between Open and the destructor. A container may announce streams while it is read (a
    // transport stream's program that starts later), and FFmpeg then moves its stream array: read
    // the streams only while no Read runs.
    AVFormatContext* Format() const { return format_; }
    // The chapters read when opened, at most a thousand whatever the container claims.
    const std::vector<LavChapter>& Chapters() const { return chapters_; }
    // The next packet, or a negative AVERROR (AVERROR_EOF at the end). One thread at a time.
    int Read(AVPacket* packet);
    // Where reading stands in the file, for the reading thread; -1 when unknown.
    int64_t Position() const;
    // The bytes could not be read (the reader failed), as opposed to a demuxer that refuses what
    // it read. For the reading thread.
    bool ReadFailed() const;
    // Puts reading before the key frames at or before time (media time: 100 ns units from the
    // container's start). False when the container cannot seek.
    bool Seek(REFERENCE_TIME time);
    // Puts reading at a packet's position in the file. False when the container cannot seek so.
    bool SeekToPosition(int64_t position);
    // 100 ns units, as known when opened; -1 when unknown.
    REFERENCE_TIME Duration() const { return duration_; }
    // The timeline's start, subtracted from every packet time so media time starts at 0: the
    // earliest stated start of the streams, as the source's clock moves their first packets.
    REFERENCE_TIME StartOffset() const { return startOffset_; }
    bool Seekable() const { return seekable_; }

private:
    static int ReadPacket(void* opaque, uint8_t* buffer, int size);
    // Reads the first packets (kept for the first Reads) and gives the timeline's start.
    REFERENCE_TIME StartOf();
    static int64_t SeekTo(void* opaque, int64_t offset, int whence);

    LavLogName logName_;  // names format_'s messages
    AVFormatContext* format_ = nullptr;
    AVIOContext* io_ = nullptr;
    LavReadAt read_;
    int64_t size_ = 0;
    int64_t position_ = 0;  // the reading thread's (open, Read, Seek)
    REFERENCE_TIME startOffset_ = 0;
    REFERENCE_TIME duration_ = -1;
    bool seekable_ = false;
    std::vector<LavChapter> chapters_;
    // The packets read while opening, for the first Reads.
    std::deque<AvPacketPtr> pending_;
};
