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
// that is left alone (timestamp jitter, codec delays). The source's clock has put wrong times in
// place, so a frame ahead follows a gap, and one that overlaps what was written is cut, as far as
// its whole length, so that no overlap carries over to the frames after it (where two stretches of
// sound coded apart meet, each frame its encoder's delay and padding). A frame whose timestamp went
// back further than second (time that went back in a format whose clock cannot start again)
// follows on where the sound stands: a cut there would drop the sound after it until its times
// caught up.
FfAudioPlace PlaceAudioFrame(std::int64_t expected, std::int64_t written, std::int64_t frameSamples,
                             std::int64_t tolerance, std::int64_t second);
