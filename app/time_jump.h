#pragma once
// Whether a frame whose time jumped from where its stream stands follows the source's times or had
// a wrong time. A stream's times jump for good where a recording was joined to another or its clock
// starts again, and where its sound or pictures have a gap; a wrong time (a damaged or faulty
// header) comes with the frames it covers, the sound of a fraction of a second, after which the
// times go back to where they were. So the frames after the one that jumped tell: the jump is
// followed once they go on from it, not from where the stream stood, for a span longer than a wrong
// time covers. The source's clock (app/source_clock.h) keeps this rule for every stream. Pure; any
// thread.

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
    // One of them goes on from where the stream stood, or none confirms the jump: its time was
    // wrong.
    Wrong,
    // Not told yet: more frames are to come.
    Undecided,
};

// frames: the one that jumped (it has a time), then those after it, in order. from: where the
// stream stood, the start the frame would have had without the jump. span: how long the frames
// must go on from it, counted from its start to the end of a timed frame after it that goes on
// from it. A frame without a time tells nothing and confirms nothing, but its length counts where
// the frames after it lie. ending: no frame comes after these; a jump they did not confirm for the
// span, however well they went on from it, is then a wrong time. roughly: where the stream stood is
// known only to within this (it was absent for a while); a frame that lies further from there goes
// not back to it, however near (a gap after the jump). 0: known.
inline JumpVerdict JudgeJump(const std::vector<TimedFrame>& frames, std::int64_t from,
                             std::int64_t span, bool ending, std::int64_t roughly = 0) {
    if (frames.empty() || !frames.front().start) return JumpVerdict::Wrong;
    // Wide enough for any times a damaged file gives.
    using Wide = __int128;
    const auto distance = [](Wide a, Wide b) { return a > b ? a - b : b - a; };
    const Wide jumpedTo = *frames.front().start;
    Wide covered = frames.front().length;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        if (const std::optional<std::int64_t> start = frames[i].start) {
            // Nearer where the stream would stand without the jump than where it took it.
            const Wide back = distance(*start, from + covered);
            if (back < distance(*start, jumpedTo + covered) && (roughly <= 0 || back <= roughly))
                return JumpVerdict::Wrong;
            if (covered + frames[i].length >= span) return JumpVerdict::Jumped;
        }
        covered += frames[i].length;
    }
    return ending ? JumpVerdict::Wrong : JumpVerdict::Undecided;
}
