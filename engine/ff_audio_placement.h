#pragma once
// Where a decoded sound frame goes on an output's timeline, by its timestamp against the sound
// already written. Pure, safe from any thread.

#include "app/time_jump.h"

#include <cstdint>

// In samples of the output: silence to write before the frame (a gap in the source's sound, or a
// sound that starts late) and samples to cut from the frame's start (they overlap what was
// written). At most one of them is non-zero. hold: the frame lies ahead of the sound and the
// frames after it have not told yet whether the sound jumped there.
struct FfAudioPlace {
    std::int64_t silence = 0;
    std::int64_t skip = 0;
    bool hold = false;
};

// All values in samples of the output. expected: where the frame's timestamp puts it; written:
// where the sound written so far ends; frameSamples: the frame's length; tolerance: a difference
// that is left alone (timestamp jitter, codec delays); ahead: what the frames after it tell of its
// jump when it lies ahead of the sound (JudgeJump). A frame ahead is a gap only when the sound
// jumped there; one whose time was wrong follows on where the sound stands, and so does a frame
// whose timestamp went back behind its whole length (damage, or a clock that started again where
// its timeline does not follow it): silence or a cut there would put the sound after them out of
// step.
FfAudioPlace PlaceAudioFrame(std::int64_t expected, std::int64_t written, std::int64_t frameSamples,
                             std::int64_t tolerance, JumpVerdict ahead);
