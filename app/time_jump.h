#pragma once
// Whether a frame whose time jumped from where its stream stands follows the source's times or had
// a wrong time. A stream's times jump for good where a recording was joined to another or its clock
// starts again, and where its sound has a gap; a wrong time (a damaged or faulty header) comes with
// the frames it covers, the sound of a fraction of a second, after which the times go back to
// where they were. So the frames after the one that jumped tell: the jump is followed once they go
// on from it, not from where the stream stood, for a span longer than a wrong time covers. The
// conversion's timelines and the preview's sound decoder keep this one rule. Pure; any thread.

#include <cstdint>
#include <optional>
#include <vector>

// A frame's start (none when it has no time) and length, in one unit for all.
struct TimedFrame {
    std::optional<std::int64_t> start;
    std::int64_t length = 0;
};

enum class JumpVerdict {
    // The frames after it go on from it long enough: the source's times jumped.
    Jumped,
    // One of them goes on from where the stream stood: its time was wrong.
    Wrong,
    // Not told yet: more frames are to come.
    Undecided,
};

// frames: the one that jumped (it has a time), then those after it, in order. from: where the
// stream stood, the start the frame would have had without the jump. span: how long the frames
// must go on from it, counted in their lengths from its start, the frame itself and at least one
// after it. ending: no frame comes after these; frames that all went on from it, however short,
// then follow the jump, and a frame with none after it had a wrong time, as nothing confirms its
// jump. A frame without a time tells nothing.
inline JumpVerdict JudgeJump(const std::vector<TimedFrame>& frames, std::int64_t from,
                             std::int64_t span, bool ending) {
    if (frames.empty() || !frames.front().start) return JumpVerdict::Wrong;
    // Wide enough for any times a damaged file gives.
    using Wide = __int128;
    const auto distance = [](Wide a, Wide b) { return a > b ? a - b : b - a; };
    const Wide jumpedTo = *frames.front().start;
    Wide covered = frames.front().length;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        if (const std::optional<std::int64_t> start = frames[i].start) {
            // Nearer where the stream would stand without the jump than where it took it.
            if (distance(*start, from + covered) < distance(*start, jumpedTo + covered))
                return JumpVerdict::Wrong;
        }
        covered += frames[i].length;
        if (covered >= span) return JumpVerdict::Jumped;
    }
    if (!ending) return JumpVerdict::Undecided;
    return frames.size() > 1 ? JumpVerdict::Jumped : JumpVerdict::Wrong;
}
