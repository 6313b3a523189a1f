#pragma once
// How long a reader that asks to be tried again is read on before its file counts as unreadable.
// FFmpeg's demuxers answer so (AVERROR(EAGAIN)) when they skipped damage and have no packet yet: a
// transport stream gives up its search for the next sync byte after 64 KiB, so a damaged stretch
// answers so once per 64 KiB of it. An answer that took the reader further into its file is
// always read on, and of those that left it no further, a few in a row are borne: each step
// further starts the count again, so all answers between two packets stay bounded by the file's
// length times that few. The conversion's reading and the preview's splitter keep this one rule.

#include <cstdint>

class ReadRetries {
public:
    // Answers in a row that left the reader no further than it had been.
    static constexpr int kMostInPlace = 100;

    // A packet came.
    void PacketRead() {
        furthest_ = kUnknown;
        inPlace_ = 0;
    }
    // The reader asked to be tried again, now standing at position in its file (negative when it
    // cannot tell). True: read on; false: the file cannot be read further.
    bool TryAgain(std::int64_t position) {
        if (position > furthest_) {
            furthest_ = position;
            inPlace_ = 0;
            return true;
        }
        return ++inPlace_ <= kMostInPlace;
    }

private:
    static constexpr std::int64_t kUnknown = -1;
    std::int64_t furthest_ = kUnknown;
    int inPlace_ = 0;
};
