#pragma once
// Wrong times in a transport stream, as a faulty recorder or a damaged broadcast leaves them: the
// time in one PES header moved, so that every frame the header covers comes at the wrong time.
// The file is changed in place, byte for byte, with no demuxer or muxer in between.

#include <filesystem>

namespace test {

// Moves the presentation time (and the decoding time, when the header has one) of the number-th
// PES header (from 0) of the sound streams (stream ids 0xC0 to 0xDF) or of the picture streams
// (0xE0 to 0xEF) by that many seconds. False when the file cannot be read or written or holds no
// such header.
bool MovePesTimes(const std::filesystem::path& ts, bool sound, int number, double seconds);
// How many PES headers of the sound or the picture streams the file holds; -1 when it cannot be
// read.
int CountPesHeaders(const std::filesystem::path& ts, bool sound);

}  // namespace test
