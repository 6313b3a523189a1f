#pragma once
// Wrong times in a transport stream or an MPEG-2 program stream, as a faulty recorder or a damaged
// broadcast leaves them: the time in one PES header moved, so that every frame the header covers
// comes at the wrong time. The file is changed in place, byte for byte, with no demuxer or muxer in
// between. Only headers that carry a time count: a program stream's packets that hold no start of
// a frame carry none.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test {

// Moves the presentation time (and the decoding time, when the header has one) of the number-th
// PES header (from 0) of the sound streams (stream ids 0xC0 to 0xDF) or of the picture streams
// (0xE0 to 0xEF) by that many seconds. False when the file cannot be read or written or holds no
// such header.
bool MovePesTimes(const std::filesystem::path& file, bool sound, int number, double seconds);
// How many PES headers of the sound or the picture streams the file holds; -1 when it cannot be
// read.
int CountPesHeaders(const std::filesystem::path& file, bool sound);

// One PES header that carries a time.
struct PesHeader {
    std::int64_t pts = 0;  // at 90 kHz
    // Where its payload starts in the elementary stream of its kind (every payload of the kind's
    // packets, in the file's order).
    std::size_t streamOffset = 0;
};

// The headers of the sound or the picture streams that carry a time, in the file's order; the
// elementary stream of the kind into *elementary when given. Empty when the file cannot be read.
std::vector<PesHeader> ListPesHeaders(const std::filesystem::path& file, bool sound,
                                      std::string* elementary = nullptr);

}  // namespace test
