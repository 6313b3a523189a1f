#pragma once
// Where a decoded sound frame goes on an output's timeline, by its timestamp against the sound
// already written. Pure, safe from any thread.

#include <cstdint>

// In samples of the output: silence to write before the frame (a gap in the source's sound, or a
// sound that starts late) and samples to cut from the frame's start (they overlap what was
// written). At most one of them is non-zero.
struct FfAudioPlace {
    std::int64_t silence = 0;
    std::int64_t skip = 0;
};

// All values in samples of the output. expected: where the frame's timestamp puts it; written:
// where the sound written so far ends; frameSamples: the frame's length; tolerance: a difference
// that is left alone (timestamp jitter, codec delays); end: where the source's stated length ends,
// negative when unknown. A frame placed past that end, or whose timestamp went back behind its
// whole length, follows on where the sound stands: such a jump is damage or a restart, and silence
// or a cut there would lose the sound after it.
FfAudioPlace PlaceAudioFrame(std::int64_t expected, std::int64_t written, std::int64_t frameSamples,
                             std::int64_t tolerance, std::int64_t end);
