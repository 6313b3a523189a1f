#pragma once
// Where a decoded sound frame goes on an output's timeline, by its timestamp against the sound
// already written. Pure, safe from any thread.

#include <cstdint>
#include <optional>

// In samples of the output: silence to write before the frame (a gap in the source's sound, or a
// sound that starts late) and samples to cut from the frame's start (they overlap what was
// written). At most one of them is non-zero. hold: the frame lies ahead of the sound and nothing
// after it is known yet; the next frame tells a gap from a wrong timestamp.
struct FfAudioPlace {
    std::int64_t silence = 0;
    std::int64_t skip = 0;
    bool hold = false;
};

// All values in samples of the output. expected: where the frame's timestamp puts it; written:
// where the sound written so far ends; frameSamples: the frame's length; tolerance: a difference
// that is left alone (timestamp jitter, codec delays); next: where the frame after it goes, when
// that one is known. A frame ahead of the sound is a gap only when the sound goes on from it (the
// next frame lies at its end or later); one that the next frame does not follow is a lone wrong
// timestamp, and a frame whose timestamp went back behind its whole length is damage or a
// restart: both follow on where the sound stands, as silence or a cut there would put the sound
// after them out of step.
FfAudioPlace PlaceAudioFrame(std::int64_t expected, std::int64_t written, std::int64_t frameSamples,
                             std::int64_t tolerance, std::optional<std::int64_t> next);
