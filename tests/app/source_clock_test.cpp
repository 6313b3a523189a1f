#include "app/source_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::int64_t kSecond = 1'000'000;
constexpr std::int64_t kPicture = 40'000;  // 25 a second
constexpr std::int64_t kSound = 24'000;    // MPEG audio frames at 48 kHz
// The period of a transport stream's 90 kHz clock.
constexpr std::int64_t kWrap = (std::int64_t{1} << 33) * kSecond / 90'000;
constexpr int kPictures = 0;
constexpr int kSoundStream = 1;

std::int64_t Us(double seconds) { return std::llround(seconds * kSecond); }

using Stretches = std::vector<std::pair<double, double>>;

// A part of a source: where its pictures and sound lie in its own time (from 0), and where its
// clock stands at its time 0.
struct Part {
    Stretches pictures;
    Stretches sound;
    double clock = 0;
    // At equal times the sound is stored first.
    bool soundFirst = false;
};

// A packet of a made source and where it belongs on the true timeline, which runs on from the first
// part's clock: each part right after the one before, from where the furthest of its streams
// ended.
struct Made {
    ClockPacket packet;
    std::int64_t belongs = 0;
};

std::vector<Made> Source(const std::vector<Part>& parts) {
    std::vector<Made> all;
    std::int64_t start = parts.empty() ? 0 : Us(parts.front().clock);
    for (const Part& part : parts) {
        std::vector<Made> made;
        std::int64_t extent = 0;
        const auto add = [&](int stream, ClockKind kind, const Stretches& stretches,
                             std::int64_t length) {
            for (const auto& [from, to] : stretches) {
                for (std::int64_t t = Us(from); t + length <= Us(to); t += length) {
                    const std::int64_t raw = Us(part.clock) + t;
                    made.push_back({{stream, kind, raw, raw, length}, start + t});
                }
                extent = std::max(extent, (Us(to) - Us(from)) / length * length + Us(from));
            }
        };
        if (part.soundFirst) add(kSoundStream, ClockKind::Sound, part.sound, kSound);
        add(kPictures, ClockKind::Pictures, part.pictures, kPicture);
        if (!part.soundFirst) add(kSoundStream, ClockKind::Sound, part.sound, kSound);
        // A file stores its streams' packets in the order of their times.
        std::stable_sort(made.begin(), made.end(), [](const Made& a, const Made& b) {
            return *a.packet.dts < *b.packet.dts;
        });
        all.insert(all.end(), made.begin(), made.end());
        start += extent;
    }
    return all;
}

// The number-th packet of the stream.
Made& PacketOf(std::vector<Made>& source, int stream, int number) {
    for (Made& made : source) {
        if (made.packet.stream == stream && number-- == 0) return made;
    }
    throw std::out_of_range("no such packet");
}

void MoveTime(Made& made, double seconds) {
    *made.packet.pts += Us(seconds);
    *made.packet.dts += Us(seconds);
}

// A wrong time: a header's, which its stream's packets from number on share.
struct Fault {
    int stream;
    int number;   // of the stream's packets
    int packets;  // one header's time covers this many
    double seconds;
};

void MoveTimes(std::vector<Made>& source, const Fault& fault) {
    for (int i = 0; i < fault.packets; ++i)
        MoveTime(PacketOf(source, fault.stream, fault.number + i), fault.seconds);
}

// The source's times as a transport stream gives them: on its 33-bit clock, which wraps.
void OnTheWrappingClock(std::vector<Made>& source) {
    for (Made& made : source) {
        made.packet.wrap = kWrap;
        *made.packet.dts = (*made.packet.dts + kWrap) % kWrap;
        *made.packet.pts = (*made.packet.pts + kWrap) % kWrap;
    }
}

// Where the clock placed each packet, in file order, taken as soon as it was ready, or only after
// every so many packets added, as a reader busy decoding takes them.
std::vector<ClockPlacement> PlaceAll(SourceClock& clock, const std::vector<Made>& source,
                                     std::size_t takeEvery = 1) {
    std::vector<ClockPlacement> placements;
    for (std::size_t i = 0; i < source.size(); ++i) {
        clock.Add(source[i].packet);
        if ((i + 1) % takeEvery != 0) continue;
        while (clock.Ready()) placements.push_back(clock.Take());
    }
    clock.End();
    while (clock.Ready()) placements.push_back(clock.Take());
    EXPECT_EQ(clock.Waiting(), 0u);
    EXPECT_EQ(placements.size(), source.size());
    return placements;
}

// Each packet's time once the clock placed it, in file order.
struct Placed {
    std::vector<std::int64_t> times;
    std::vector<bool> wrong;
    int breaks = 0;
    int leaps = 0;
};

Placed Clock(const std::vector<Made>& source, bool breaks, std::size_t takeEvery = 1) {
    SourceClock clock({kSecond, breaks});
    Placed placed;
    const std::vector<ClockPlacement> placements = PlaceAll(clock, source, takeEvery);
    for (std::size_t i = 0; i < placements.size(); ++i) {
        placed.times.push_back(*source[i].packet.dts + placements[i].shift);
        placed.wrong.push_back(placements[i].wrongTime);
    }
    placed.breaks = clock.Breaks();
    placed.leaps = clock.Leaps();
    return placed;
}

// Every packet where it belongs once the whole timeline is moved back by moved, within a
// microsecond of rounding (or the slack given).
void ExpectMovedBy(const std::vector<Made>& source, const Placed& placed, std::int64_t moved,
                   std::int64_t slack = 1) {
    ASSERT_EQ(placed.times.size(), source.size());
    int misplaced = 0;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (std::llabs(placed.times[i] - moved - source[i].belongs) > slack && misplaced++ < 5) {
            ADD_FAILURE() << "packet " << i << " of stream " << source[i].packet.stream << " at "
                          << placed.times[i] - moved << ", belongs at " << source[i].belongs;
        }
    }
    EXPECT_EQ(misplaced, 0);
}

// Every packet where it belongs.
void ExpectInPlace(const std::vector<Made>& source, const Placed& placed) {
    ExpectMovedBy(source, placed, 0);
}

int Wrong(const Placed& placed) {
    return static_cast<int>(std::count(placed.wrong.begin(), placed.wrong.end(), true));
}

const Stretches kWhole3{{0, 3}};
// Lengths that whole pictures and whole sound frames fill alike.
const Stretches kWhole2{{0, 2.04}};
const Stretches kNone{};

TEST(SourceClock, AClockThatStartsAgainIsFollowedOnByEveryStreamAlike) {
    struct Case {
        const char* name;
        std::vector<Part> parts;
        int breaks;
    };
    const Case cases[] = {
        {"a continuous source", {{kWhole3, kWhole3}}, 0},
        {"two parts, each from 0", {{kWhole3, kWhole3}, {kWhole2, kWhole2}}, 1},
        {"three parts, each from 1.4 s",
         {{kWhole3, kWhole3, 1.4}, {kWhole2, kWhole2, 1.4}, {kWhole3, kWhole3, 1.4}},
         2},
        {"the sound first at the join", {{kWhole3, kWhole3}, {kWhole2, kWhole2, 0, true}}, 1},
        // The part without sound keeps its place: the third part's sound comes after it.
        {"a middle part without sound",
         {{kWhole3, kWhole3}, {kWhole2, kNone}, {kWhole3, kWhole3, 0, true}},
         2},
        {"a first part without sound", {{kWhole3, kNone}, {kWhole3, kWhole3, 0, true}}, 1},
        {"a middle part without pictures",
         {{kWhole3, kWhole3}, {kNone, kWhole2}, {kWhole3, kWhole3}},
         2},
        // Where the pictures would stand after the part without them is a guess: the hole does
        // not take them back there.
        {"a hole in both streams after a part without pictures",
         {{kWhole3, kWhole3}, {kNone, kWhole2}, {{{0, 0.96}, {2.12, 3}}, {{0, 0.96}, {2.12, 3}}}},
         2},
        // The next part follows the furthest stream: pictures and sound stay as they were.
        {"sound running past the pictures at the join",
         {{kWhole3, {{0, 3.48}}}, {kWhole2, kWhole2}},
         1},
        {"pictures running past the sound at the join",
         {{kWhole3, {{0, 2.52}}}, {kWhole2, kWhole2}},
         1},
        {"a late sound start in the second part",
         {{kWhole3, kWhole3}, {kWhole2, {{0.6, 2.04}}}},
         1},
        // The third part's sound starts where the second's would have without its late start.
        {"a late sound start in a middle part, each part from 1.4 s",
         {{kWhole3, kWhole3, 1.4}, {kWhole2, {{0.6, 2.04}}, 1.4}, {kWhole3, kWhole3, 1.4}},
         2},
        // ...and one as late as the part before was long: it lands where that part's sound
        // would have gone on.
        {"a late sound start as long as a short part before it, each part from 1.4 s",
         {{kWhole3, kWhole3, 1.4}, {{{0, 0.36}}, {{0, 0.36}}, 1.4}, {kWhole2, {{0.36, 2.04}}, 1.4}},
         2},
        // The second part goes on along the first's clock; the third starts where it started, its
        // sound first: where the sound comes back to, the pictures start again.
        {"a late sound start, then a part on the clock it started on",
         {{kWhole3, kWhole3, 1.4},
          {{{0, 0.68}}, {{0.48, 0.68}}, 4.4},
          {kWhole3, kWhole3, 4.4, true}},
         1},
        {"a clock far ahead in the second part", {{kWhole3, kWhole3}, {kWhole2, kWhole2, 3600}}, 1},
        {"a clock 20 s ahead", {{kWhole3, kWhole3}, {kWhole2, kWhole2, 23}}, 1},
        {"a clock far back", {{kWhole3, kWhole3, 5000}, {kWhole2, kWhole2}}, 1},
        // The sound's old clock and the new one both put its return where it stood: it was
        // absent while the source went on, and comes back with the new part.
        {"a part without sound on the same clock, then one that starts where it did",
         {{kWhole2, kWhole2, 1.4}, {kWhole2, kNone, 3.44}, {kWhole2, kWhole2, 3.44}},
         1},
        // A real hole of both streams, and one of the sound alone, are kept.
        {"a hole", {{{{0, 0.96}, {3, 3.96}}, {{0, 0.96}, {3, 3.96}}}}, 0},
        {"a hole right after the start", {{{{0, 0.4}, {2, 3}}, {{0, 0.384}, {2.016, 3}}}}, 0},
        {"a hole, the sound first after it",
         {{{{0, 0.96}, {3, 3.96}}, {{0, 0.96}, {3, 3.96}}, 0, true}},
         0},
        {"a hole in the sound", {{kWhole3, {{0, 0.96}, {2.52, 3}}}}, 0},
        {"pictures missing for 0.4 s", {{{{0, 0.2}, {0.6, 3}}, kWhole3}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Made> source = Source(c.parts);
        const Placed placed = Clock(source, /*breaks=*/true);
        ExpectInPlace(source, placed);
        EXPECT_EQ(placed.breaks, c.breaks);
        EXPECT_EQ(Wrong(placed), 0);
    }
}

TEST(SourceClock, APartAfterAPartWithoutSoundStartsWithItsEarliestStream) {
    // A first part of pictures alone, then a part on a clock that starts where the first's did:
    // the part starts where the pictures ended, with whichever of its streams starts first, the
    // sound stored before or after its first picture.
    struct Case {
        const char* name;
        Part second;
        // Part 2's first picture is stored before its sound.
        bool pictureFirst;
    };
    const Case cases[] = {
        {"its sound 0.12 s before its pictures, stored after the first picture",
         {{{0.12, 1.0}}, {{0, 1.0}}, 1.4},
         true},
        {"its sound 0.12 s before its pictures, stored first",
         {{{0.12, 1.0}}, {{0, 1.0}}, 1.4},
         false},
        {"both streams from its start, the sound stored first",
         {{{0, 1.0}}, {{0, 1.0}}, 1.4, true},
         false},
    };
    // The first part's sound, ending early, is stored 0.34 s behind its pictures, some of which
    // come after it: it lies among the first part's packets, and stays there, though the next
    // part's clock starts where its sound does.
    {
        std::vector<Made> source = Source(
            {{{{0, 0.52}}, {{0, 0.216}}, 1.4}, {{{0, 1.24}}, kNone, 1.4}});
        const auto second = std::find_if(source.begin(), source.end(),
                                         [](const Made& m) { return m.belongs >= Us(1.92); });
        std::stable_sort(source.begin(), second, [](const Made& a, const Made& b) {
            const auto stored = [](const Made& m) {
                return *m.packet.dts + (m.packet.stream == kSoundStream ? Us(0.34) : 0);
            };
            return stored(a) < stored(b);
        });
        SCOPED_TRACE("the first part's sound stored late, then a part without sound");
        const Placed placed = Clock(source, /*breaks=*/true);
        ExpectInPlace(source, placed);
        EXPECT_EQ(Wrong(placed), 0);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Made> source = Source({{{{0, 0.72}}, kNone, 1.4}, c.second});
        if (c.pictureFirst) {
            const auto sound = std::find_if(source.begin(), source.end(), [](const Made& m) {
                return m.packet.stream == kSoundStream;
            });
            const auto picture = std::find_if(
                sound, source.end(), [](const Made& m) { return m.packet.stream == kPictures; });
            std::rotate(sound, picture, picture + 1);
        }
        const Placed placed = Clock(source, /*breaks=*/true);
        ExpectInPlace(source, placed);
        EXPECT_EQ(Wrong(placed), 0);
    }
}

TEST(SourceClock, AHoleAfterTheFirstPacketsStaysWhereTheNextPartStartsAlike) {
    // A hole in both streams right after their first packets; the first picture decodes 2 s
    // before it is shown, as an encoder that reorders times it across the hole. The next part's
    // clock starts where the first's did: its sound, right after its pictures, starts where the
    // sound stood before the hole, and the pictures' jumps before tell nothing of that.
    std::vector<Made> source = Source(
        {{{{0, 0.04}, {1.96, 2.36}}, {{0, 0.024}, {1.944, 2.352}}, 1.4}, {kWhole2, kWhole2, 1.4}});
    Made& first = PacketOf(source, kPictures, 0);
    *first.packet.dts -= Us(2);
    first.belongs -= Us(2);
    const Placed placed = Clock(source, /*breaks=*/true);
    ExpectInPlace(source, placed);
    EXPECT_EQ(placed.breaks, 1);
}

TEST(SourceClock, APartWithoutSoundWhoseFirstPictureAHoleFollowsKeepsIt) {
    // A hole of 2.2 s after the first picture of a part without sound, then a part with both
    // streams: the sound starts 0.28 s after the pictures go on, with the next part, not with the
    // lone picture put back.
    std::vector<Made> source = Source(
        {{{{0, 0.04}, {2.24, 2.52}}, kNone}, {{{0, 2.6}}, {{0, 2.6}}, 2.52}});
    ExpectInPlace(source, Clock(source, /*breaks=*/false));
}

TEST(SourceClock, AFirstPictureDecodedLongBeforeItIsShownStaysWithTheSound) {
    // The sound starts 0.36 s before the pictures, and a hole of 2.44 s follows the first
    // picture: an encoder that reorders times its decoding 2.52 s before it is shown, far behind
    // the sound. Shown, it stands where the source does.
    std::vector<Made> source = Source(
        {{{{0.36, 0.4}, {2.84, 4.84}}, {{0, 0.384}, {2.84, 4.84}}, 1.4, true}});
    // So are the first two after the hole, from before it.
    for (int number : {0, 1, 2}) {
        Made& made = PacketOf(source, kPictures, number);
        *made.packet.dts -= Us(2.52);
        made.belongs -= Us(2.52);
    }
    // Stored where it is shown.
    const auto picture = std::find_if(source.begin(), source.end(),
                                      [](const Made& m) { return m.packet.stream == kPictures; });
    const auto shownAt = std::find_if(source.begin(), source.end(), [&](const Made& m) {
        return *m.packet.dts > *picture->packet.pts;
    });
    std::rotate(picture, picture + 1, shownAt);
    ExpectInPlace(source, Clock(source, /*breaks=*/true));
}

TEST(SourceClock, AStretchOfPicturesAloneBeforeAGapKeepsItsTimes) {
    // Seven pictures without sound, then 7.68 s later both streams, the sound's first packet
    // stored right before the pictures go on: nothing stored among the seven says their times
    // were wrong, and a gap within the bound stays, as for the ffmpeg program.
    std::vector<Made> source = Source({{{{0, 0.28}, {7.96, 9.04}}, {{7.96, 9.04}}, 1.4, true}});
    for (Made& made : source) made.belongs = *made.packet.dts;
    const Placed placed = Clock(source, /*breaks=*/true);
    ExpectInPlace(source, placed);
    EXPECT_EQ(Wrong(placed), 0);
}

TEST(SourceClock, ALastPartOfOneStreamAfterAPartOfTheOtherKeepsItsTimes) {
    // On one clock, a part without sound, then a last part without pictures about as long (or the
    // other way round): put back, the last part would end where the other stream ends, as last
    // headers with a wrong time would, but it starts just where the other stream ended. So does a
    // last part with both whose sound ends 0.18 s early: its pictures, put back, would end with the
    // sound, but they are more than a run of wrong headers spans.
    struct Case {
        const char* name;
        Part alone;
        Part last;
    };
    const Case cases[] = {
        {"pictures alone, then sound alone", {{{0, 0.28}}, kNone, 3}, {kNone, {{0, 0.32}}, 3.28}},
        {"sound alone, then pictures alone", {kNone, {{0, 0.36}}, 3}, {{{0, 0.4}}, kNone, 3.36}},
        {"sound alone, then both, the sound ending early",
         {kNone, {{0, 0.24}}, 3},
         {{{0, 0.4}}, {{0, 0.216}}, 3.24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Made> source = Source({{kWhole3, kWhole3}, c.alone, c.last});
        const Placed placed = Clock(source, /*breaks=*/false);
        ExpectInPlace(source, placed);
        EXPECT_EQ(Wrong(placed), 0);
    }
}

TEST(SourceClock, ASoundPacketRightAfterAHoleWhoseTimeFallsBackBeforeItIsTheWrongOne) {
    // A hole of 2.32 s in both streams at 0.2 s; the second sound packet after it 2.34 s early,
    // right where the sound stood before the hole. The next one goes on from the first after the
    // hole: the one that fell back had the wrong time, and the hole stays.
    for (const bool breaks : {false, true}) {
        const Stretches holed{{0, 0.2}, {2.52, 3.32}};
        std::vector<Made> source = Source({{holed, holed}});
        for (Made& made : source) made.belongs = *made.packet.dts;
        MoveTimes(source, {kSoundStream, 9, 1, -2.34});
        SCOPED_TRACE(breaks ? "clock may start again" : "clock never starts again");
        const Placed placed = Clock(source, breaks);
        ExpectInPlace(source, placed);
        EXPECT_EQ(Wrong(placed), 1);
    }
}

TEST(SourceClock, PacketsTakenWhileASoundPacketThatCameBackWaitsArePlacedAlike) {
    // A hole of 2.32 s in the sound at 1.6 s, the second packet after it back where the sound
    // stood: it waits for the next one to tell. A reader that takes the packets placed before it
    // only now and then, while it waits, finds everything placed as one that takes them at once.
    for (const bool breaks : {false, true}) {
        SCOPED_TRACE(breaks ? "clock may start again" : "clock never starts again");
        std::vector<Made> source = Source({{{{0, 4.72}}, {{0, 1.6}, {3.92, 4.72}}}});
        for (Made& made : source) made.belongs = *made.packet.dts;
        MoveTimes(source, {kSoundStream, 67, 1, -2.352});
        const Placed placed = Clock(source, breaks);
        ExpectInPlace(source, placed);
        EXPECT_EQ(Wrong(placed), 1);
        for (std::size_t every = 2; every <= 16; ++every)
            EXPECT_EQ(Clock(source, breaks, every).times, placed.times) << "taken every " << every;
    }
}

TEST(SourceClock, SoundThatStartsLateAndIsStoredAheadOfThePicturesKeepsItsPlace) {
    // Sound that stops for a while and goes on; a muxer stores its first packets after the hole
    // ahead of the pictures, and catches up over 0.9 s.
    // - A hole of 1 s at 0.5 s, stored 0.55 s ahead: by the time 1.5 s of pictures were read past
    //   where the sound came back, it covered less than its jump; but it went on all along.
    // - A hole of 0.48 s 0.72 s before the end, stored 0.46 s ahead: the sound after it runs to
    //   the end with the pictures, shorter than its jump (a late start in the last part).
    // The hole stays.
    struct Case {
        double from, to, ahead;
    };
    for (const Case& c : {Case{0.5, 1.5, 0.55}, Case{2.28, 2.76, 0.46}}) {
        for (const bool breaks : {false, true}) {
            std::vector<Made> source = Source({{{{0, 3}}, {{0, c.from}, {c.to, 3}}}});
            for (Made& made : source) made.belongs = *made.packet.dts;
            const auto stored = [&](const Made& made) {
                const double t = static_cast<double>(*made.packet.dts) / kSecond;
                return made.packet.stream == kSoundStream && t >= c.to
                           ? t - c.ahead * (1 - std::min(1.0, (t - c.to) / 0.9))
                           : t;
            };
            std::stable_sort(source.begin(), source.end(),
                             [&](const Made& a, const Made& b) { return stored(a) < stored(b); });
            SCOPED_TRACE(c.from);
            SCOPED_TRACE(breaks ? "clock may start again" : "clock never starts again");
            const Placed placed = Clock(source, breaks);
            ExpectInPlace(source, placed);
            EXPECT_EQ(Wrong(placed), 0);
        }
    }
    // A middle part whose sound starts 0.46 s late, as late as the part before was long, the
    // parts' clocks starting alike, then a part on a clock 49 s back: the sound, stored 0.45 s
    // ahead of the pictures, reads as going on from the part before, but 19 pictures are more
    // than a run of wrong headers before a join, so the pictures' clock started again.
    std::vector<Made> source = Source({{{{0, 0.44}}, {{0, 0.44}}, 50.36},
                                       {{{0, 0.76}}, {{0.456, 0.76}}, 50.36},
                                       {kWhole2, kWhole2, 1.4}});
    const auto stored = [](const Made& made) {
        const bool ahead = made.packet.stream == kSoundStream && made.belongs >= Us(50.8) &&
                           made.belongs < Us(51.56);
        return made.belongs - (ahead ? Us(0.45) : 0);
    };
    std::stable_sort(source.begin(), source.end(),
                     [&](const Made& a, const Made& b) { return stored(a) < stored(b); });
    SCOPED_TRACE("a middle part's late sound stored ahead, before a join back");
    const Placed placed = Clock(source, /*breaks=*/true);
    ExpectInPlace(source, placed);
    EXPECT_EQ(placed.breaks, 2);
}

TEST(SourceClock, AFormatWhoseClockCannotStartAgainKeepsItsTimes) {
    // Time that goes back is left to the placing of the frames, and a jump ahead is a gap: also
    // after a first stretch of pictures that the sound starts where it ends.
    const std::vector<Part> sources[] = {
        {{kWhole3, kWhole3}, {kWhole2, kWhole2, 20}},
        {{{{0, 0.48}, {1.32, 2.52}}, {{0.48, 2.52}}}},
    };
    for (const std::vector<Part>& parts : sources) {
        std::vector<Made> source = Source(parts);
        for (Made& made : source) made.belongs = *made.packet.dts;
        const Placed placed = Clock(source, /*breaks=*/false);
        ExpectInPlace(source, placed);
        EXPECT_EQ(placed.breaks, 0);
    }
}

TEST(SourceClock, AWrongTimeIsPutWhereItsStreamsPacketsSay) {
    struct Case {
        const char* name;
        std::vector<Fault> faults;
    };
    const int lastSound = static_cast<int>(Us(3) / kSound) - 1;
    const int lastPicture = static_cast<int>(Us(3) / kPicture) - 1;
    const Case cases[] = {
        {"sound 2 s late amid the sound", {{kSoundStream, 40, 2, 2}}},
        {"sound 2 s early amid the sound", {{kSoundStream, 40, 2, -2}}},
        {"sound 0.1 s late", {{kSoundStream, 40, 2, 0.1}}},
        {"sound 600 s late", {{kSoundStream, 40, 2, 600}}},
        {"sound 600 s early", {{kSoundStream, 40, 2, -600}}},
        {"the last sound 2 s late", {{kSoundStream, lastSound - 1, 2, 2}}},
        {"the last sound 600 s late", {{kSoundStream, lastSound - 1, 2, 600}}},
        // Longer than its jump, but put back it ends where the pictures do.
        {"the last 0.67 s of sound 0.5 s late", {{kSoundStream, lastSound - 27, 28, 0.5}}},
        // Not far enough back for a restart, and longer than its jump: put back it ends where
        // the pictures do.
        {"the last 0.67 s of sound 0.11 s early", {{kSoundStream, lastSound - 27, 28, -0.11}}},
        {"the first sound 2 s late", {{kSoundStream, 0, 1, 2}}},
        {"the first sound header 0.28 s late", {{kSoundStream, 0, 2, 0.28}}},
        {"the first sound header 3 s early", {{kSoundStream, 0, 3, -3}}},
        {"the first sound 0.5 s early", {{kSoundStream, 0, 1, -0.5}}},
        // What follows overlaps it: it is the one that is wrong.
        {"the first sound 0.11 s late", {{kSoundStream, 0, 1, 0.11}}},
        {"a picture 2 s late", {{kPictures, 30, 1, 2}}},
        {"a picture 2 s early", {{kPictures, 30, 1, -2}}},
        {"a picture 0.1 s early", {{kPictures, 30, 1, -0.1}}},
        {"the last picture 600 s late", {{kPictures, lastPicture, 1, 600}}},
        {"the first picture 2 s late", {{kPictures, 0, 1, 2}}},
        {"a picture and a sound header", {{kPictures, 30, 1, 5}, {kSoundStream, 60, 2, -5}}},
    };
    for (const bool breaks : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (breaks ? " (clock may start again)" : ""));
            std::vector<Made> source = Source({{kWhole3, kWhole3}});
            int moved = 0;
            int leaps = 0;
            for (const Fault& fault : c.faults) {
                MoveTimes(source, fault);
                moved += fault.packets;
                // Where the clock may start again, a jump back or far ahead looks like it did,
                // whatever it turns out to be: the source's stated length no longer holds. (A
                // stream's first packet is weighed against where the source stands instead.)
                if (fault.number == 0) leaps = -1;
                const double length = (fault.stream == kPictures ? kPicture : kSound) /
                                      static_cast<double>(kSecond);
                if (leaps >= 0 && breaks && (fault.seconds < -(length + 0.1) || fault.seconds > 10))
                    ++leaps;
            }
            const Placed placed = Clock(source, breaks);
            ExpectInPlace(source, placed);
            EXPECT_EQ(placed.breaks, 0);
            EXPECT_EQ(Wrong(placed), moved);
            if (leaps >= 0) {
                EXPECT_EQ(placed.leaps, leaps);
            }
        }
    }
    // The first sound packet late by as much as the sound after it then runs to reach its place,
    // the container stating each frame's length a little short (rounded): the sound that reaches
    // it goes on in line, and it alone was wrong.
    for (const bool breaks : {true, false}) {
        SCOPED_TRACE(breaks ? "the first sound as late as the stretch after it (clock may start "
                              "again)"
                            : "the first sound as late as the stretch after it");
        std::vector<Made> source = Source({{kWhole3, kWhole3}});
        for (Made& made : source) {
            if (made.packet.stream == kSoundStream) made.packet.duration = kSound - 300;
        }
        MoveTimes(source, {kSoundStream, 0, 1, 0.504});
        const Placed placed = Clock(source, breaks);
        // Put back, it ends where the next one starts by its stated length.
        ExpectMovedBy(source, placed, 0, 300);
        EXPECT_EQ(Wrong(placed), 1);
    }
    // Beside a place where the clock starts again, a wrong time moves neither the new clock's
    // start nor the place: one among the new clock's first packets, far before them or a little,
    // or one just before the place that jumps back towards the new clock.
    const int firstPicture = static_cast<int>(Us(3) / kPicture);
    const int firstSound = static_cast<int>(Us(3) / kSound);
    const Case beside[] = {
        {"a picture 2 s early after it", {{kPictures, firstPicture + 5, 1, -2}}},
        {"a sound header 65 s early after it", {{kSoundStream, firstSound + 8, 2, -65}}},
        {"the first sound header 0.18 s early", {{kSoundStream, firstSound, 4, -0.18}}},
    };
    for (const Case& c : beside) {
        SCOPED_TRACE(c.name);
        std::vector<Made> source = Source({{kWhole3, kWhole3, 30}, {kWhole3, kWhole3}});
        const Fault& fault = c.faults.front();
        MoveTimes(source, fault);
        const Placed placed = Clock(source, /*breaks=*/true);
        ExpectInPlace(source, placed);
        EXPECT_EQ(placed.breaks, 1);
        EXPECT_EQ(Wrong(placed), fault.packets);
    }
}

TEST(SourceClock, AWrongTimeThatStandsForARestartGoesWhereItsStreamWasDue) {
    // A jump that no other stream makes, whose packets after it tell nothing, stands as a restart.
    // Nothing of the other streams' parts ended there: the packet goes where its stream was due,
    // and what follows keeps its place.
    struct Case {
        const char* name;
        Fault fault;
    };
    const int firstPicture = static_cast<int>(Us(3) / kPicture);
    const int firstSound = static_cast<int>(Us(3) / kSound);
    const int lastSound = 2 * firstSound - 1;
    const Case cases[] = {
        {"the last picture before a restart 190 s early", {kPictures, firstPicture - 1, 1, -190}},
        {"the last sound header before a restart 88 s late", {kSoundStream, firstSound - 4, 4, 88}},
        {"the source's last sound headers 125 s early", {kSoundStream, lastSound - 5, 6, -125}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Made> source = Source({{kWhole3, kWhole3, 30}, {kWhole3, kWhole3}});
        MoveTimes(source, c.fault);
        ExpectInPlace(source, Clock(source, /*breaks=*/true));
    }
}

TEST(SourceClock, AWrongTimeBelowTheClocksZeroNextToAJoinGoesWhereItsStreamWasDue) {
    // Short parts whose clocks all start at 1.4 s. A time a few seconds early lies below the
    // clock's zero, and the file gives it a whole period later: a leap each way, however it
    // reads across the wrap. The other streams stay, and the join after it holds.
    struct Case {
        const char* name;
        std::vector<Part> parts;
        Fault fault;
        // A stream's first packet after the join starts where the source's latest packet did.
        std::int64_t slack = 1;
    };
    const Stretches part{{0, 0.48}};
    const std::vector<Part> three{{part, part, 1.4}, {part, part, 1.4}, {kWhole2, kWhole2, 1.4}};
    const Case cases[] = {
        {"the second part's last sound header 2.94 s early", three, {kSoundStream, 36, 4, -2.94}},
        {"the third part's first picture 5.13 s early", three, {kPictures, 24, 1, -5.13}},
        // No pictures before the join: the pictures' first packet, stored amid the stretch, lies
        // nearer it than where the sound stood, read across the wrap only.
        {"sound headers across a join 7.62 s early, after a part without pictures",
         {{{}, {{0, 3.96}}, 1.39}, {{{0, 0.88}}, {{0, 0.88}}, 1.4}},
         {kSoundStream, 150, 20, -7.62},
         kSound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Made> source = Source(c.parts);
        MoveTimes(source, c.fault);
        OnTheWrappingClock(source);
        const Placed placed = Clock(source, /*breaks=*/true);
        ExpectMovedBy(source, placed, 0, c.slack);
        EXPECT_EQ(Wrong(placed), c.fault.packets);
    }
}

TEST(SourceClock, ASecondOfSoundReadAcrossTheWrapLeavesTheOtherStreamsOnTheirClock) {
    // Five sound headers 5.4 s early amid a one-part transport stream, 1.2 s of sound: longer
    // than the clock follows a jump before it believes it. The file gives the stretch a period
    // later, so the ffmpeg program's reading leaps past its bound into the stretch, and again out
    // of it where the pictures and the sound go on as before.
    std::vector<Made> source = Source({{{{0, 2.52}}, {{0, 2.52}}, 1.4}});
    MoveTimes(source, {kSoundStream, 48, 50, -5.4});
    OnTheWrappingClock(source);
    ExpectInPlace(source, Clock(source, /*breaks=*/true));
}

TEST(SourceClock, AStreamsFirstPacketsReadAPeriodFromTheOthersStartWhereTheSourceStands) {
    // A demuxer that corrects the wrap stream by stream may give the sound's times a period away
    // from the pictures'.
    struct Case {
        const char* name;
        std::vector<Part> parts;
        Fault fault;
    };
    const std::vector<Part> afterAPartWithoutSound{{{{0, 1.04}}, kNone, 52669.32},
                                                   {{{0, 2.4}}, {{0, 2.4}}, 21971.32}};
    const Case cases[] = {
        {"after a part without sound, in place", afterAPartWithoutSound, {kSoundStream, 0, 0, 0}},
        {"after a part without sound, the first 0.6 s 0.54 s late",
         afterAPartWithoutSound,
         {kSoundStream, 0, 25, 0.54}},
        // The pictures, read a period from the sound that started the new clock, start 0.16 s
        // after it: a gap, not a leap.
        {"after a part without sound, starting 0.16 s before the pictures",
         {{{{0, 4}}, kNone, 30420.32}, {{{0.16, 0.88}}, {{0, 0.88}}, 18724.38}},
         {kSoundStream, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Made> source = Source(c.parts);
        MoveTimes(source, c.fault);
        for (Made& made : source) {
            made.packet.wrap = kWrap;
            if (made.packet.stream != kSoundStream) continue;
            *made.packet.dts += kWrap;
            *made.packet.pts += kWrap;
        }
        const Placed placed = Clock(source, /*breaks=*/true);
        ExpectInPlace(source, placed);
        EXPECT_EQ(Wrong(placed), c.fault.packets);
    }
}

TEST(SourceClock, WrongTimesBesideAJoinAreToldFromTheJoinAndItsHoles) {
    // Where a stretch of wrong times and a join (or a hole after one) read alike, what the other
    // streams do and where the file stores the stretch tell them apart.
    struct Case {
        const char* name;
        std::vector<Part> parts;
        std::vector<Fault> faults;
    };
    const Stretches first{{0, 0.4}};
    const Stretches second{{0, 0.64}};
    const Stretches holed{{0, 0.32}, {0.96, 2.04}};
    const Stretches shortPart{{0, 0.32}};
    const Case cases[] = {
        // Put back, the stretch ends 0.02 s before where it jumped to: the sound alone came back,
        // the pictures' clock did not start again.
        {"ten sound packets 0.26 s late",
         {{kWhole3, kWhole3, 100}},
         {{kSoundStream, 40, 10, 0.26}}},
        // Longer than its jump, it runs up to a join to a clock of its own; the pictures stored
        // beside it stayed.
        {"the last sound headers before a join 0.25 s early",
         {{kWhole2, kWhole2, 100}, {kWhole2, kWhole2, 5000}},
         {{kSoundStream, 73, 12, -0.25}}},
        // The last part's sound all late, stored beside the pictures of its own time.
        {"a short last part's sound 0.7 s late",
         {{kWhole2, kWhole2, 100}, {shortPart, shortPart, 5000}},
         {{kSoundStream, 85, 13, 0.7}}},
        // The sound's last headers before a part without sound, put back, end with the pictures.
        {"the sound's last headers 0.16 s late before a part without it",
         {{kWhole2, kWhole2, 100}, {kWhole2, kNone, 5000}},
         {{kSoundStream, 65, 20, 0.16}}},
        // Parts written alike, whose clocks start at one value: the hole after the third part's
        // start goes ahead exactly as far as its join went back, and stays.
        {"a hole after a join as long as the part before",
         {{first, first, 1.4}, {second, second, 1.4}, {holed, holed, 1.4}},
         {}},
        // After a hole, the parts start their clocks where it went.
        {"a hole after a join as long as the part before, the parts starting after a hole",
         {{{{0, 0.4}, {7.24, 7.64}}, {{0, 0.4}, {7.24, 7.64}}, 1.4},
          {second, second, 8.64},
          {holed, holed, 8.64}},
         {}},
        // Put back, the stretch ends with the pictures before the join: as it stands, the part's
        // sound would end 9.55 s after them.
        {"the last sound headers before a join 9.55 s late",
         {{kWhole3, kWhole3, 5001.4}, {shortPart, shortPart, 1.4}},
         {{kSoundStream, 96, 29, 9.55}}},
        // The stretch runs from the first part's last sound into the second's first: the second
        // part's sound first reads far from both where the pictures went and where they stood,
        // and tells nothing of the pictures' join.
        {"sound headers across a join 12.8 s late, before a jump ahead",
         {{{{0, 4.32}}, {{0, 4.32}}, 1.4},
          {{{0, 0.6}}, {{0, 0.6}}, 1.4},
          {kWhole2, kWhole2, 1.4 + 0.6 + 20.44}},
         {{kSoundStream, 156, 31, 12.82}}},
        // The new part's first picture header 0.26 s late at a join to a clock of its own: the
        // pictures after it step back to where the sound started the new clock, so it alone had
        // the wrong time, and the clock started again with them.
        {"the first picture after a join 0.26 s late",
         {{kWhole2, kWhole2, 100}, {kWhole2, kWhole2, 5000}},
         {{kPictures, 51, 1, 0.26}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Made> source = Source(c.parts);
        int moved = 0;
        for (const Fault& fault : c.faults) {
            MoveTimes(source, fault);
            moved += fault.packets;
        }
        const Placed placed = Clock(source, /*breaks=*/true);
        ExpectInPlace(source, placed);
        EXPECT_EQ(Wrong(placed), moved);
    }
}

TEST(SourceClock, ShortPartsWhoseClocksStartAlikeKeepTheirStreamsTogetherPastAWrongTime) {
    // Parts of half a second whose clocks all start at 1.4 s; a part's third picture header 20 s
    // late. Its sound's restart comes after the pictures', and after that wrong time: each
    // stream's first packet on the new clock lands where it was due by one move, though the
    // pictures leave it for the next part before the sound has gone on for a second.
    const Stretches part{{0, 0.48}};
    std::vector<Made> source = Source(
        {{part, part, 1.4}, {part, part, 1.4}, {part, part, 1.4}, {part, part, 1.4}});
    // The part's first three pictures are stored before its first sound, the wrong one last.
    const auto second = std::find_if(source.begin(), source.end(),
                                     [](const Made& m) { return m.belongs >= Us(1.4 + 0.48); });
    std::stable_partition(second, second + 12, [](const Made& m) {
        return m.packet.stream == kPictures && m.belongs < Us(1.4 + 0.48 + 0.12);
    });
    MoveTimes(source, {kPictures, 14, 1, 20.43});
    ExpectInPlace(source, Clock(source, /*breaks=*/true));
}

TEST(SourceClock, AStreamsFirstPacketFarOffTellsNothingOfWhereTheNextPartGoes) {
    // A part without sound, then one on a clock that starts where the first's did, whose sound
    // starts two frames after its pictures, with a header 517 s late stored before them. That
    // header starts the sound where the source stood, a guess: the next part goes on from where
    // the pictures were due.
    std::vector<Made> source = Source(
        {{{{0, 1.08}}, kNone, 1.36}, {kWhole2, {{0.048, 2.04}}, 1.36}});
    MoveTime(PacketOf(source, kSoundStream, 0), 517.31);
    const auto header = source.begin() + (&PacketOf(source, kSoundStream, 0) - source.data());
    const auto part = source.begin() + (&PacketOf(source, kPictures, 27) - source.data());
    std::rotate(part, header, header + 1);
    Placed placed = Clock(source, /*breaks=*/true);
    // Where the header itself goes, nothing tells.
    const auto at = static_cast<std::size_t>(part - source.begin());
    source.erase(source.begin() + static_cast<std::ptrdiff_t>(at));
    placed.times.erase(placed.times.begin() + static_cast<std::ptrdiff_t>(at));
    ExpectInPlace(source, placed);
}

// Every packet where it belongs once the whole timeline is moved by one amount: where a source
// has nothing before a stretch of wrong times, the timeline may start on either clock.
void ExpectInStep(const std::vector<Made>& source, const Placed& placed) {
    ASSERT_FALSE(source.empty());
    ASSERT_FALSE(placed.times.empty());
    ExpectMovedBy(source, placed, placed.times.front() - source.front().belongs);
}

// Moves the packets in [from, to) that match to its end, as a muxer that held them writes them.
void StoreLate(std::vector<Made>::iterator from, std::vector<Made>::iterator to,
               bool (*held)(const Made&)) {
    std::stable_partition(from, to, [&](const Made& m) { return !held(m); });
}

TEST(SourceClock, WhatTheFileStoresAroundAStreamsFirstAndLastPacketsTells) {
    // The first pictures' times wrong, 366 s ahead across a transport stream's wrap: the sound
    // stored among them is read near them, and tells.
    {
        std::vector<Made> source = Source({{kWhole2, kWhole2, 95442.7}});
        MoveTimes(source, {kPictures, 0, 5, 366.39});
        OnTheWrappingClock(source);
        SCOPED_TRACE("the first pictures 366 s ahead across the wrap");
        ExpectInStep(source, Clock(source, /*breaks=*/true));
    }
    // The first picture headers 250 s early, stored before the first sound packet: nothing else
    // is stored among them, and the pictures after them go on from their key picture.
    {
        std::vector<Made> source = Source({{kWhole2, kWhole2, 41.4}});
        for (int number : {0, 25}) PacketOf(source, kPictures, number).packet.key = true;
        MoveTimes(source, {kPictures, 0, 4, -250.59});
        std::stable_partition(source.begin(), source.begin() + 12, [](const Made& m) {
            return m.packet.stream == kPictures && *m.packet.dts < 0;
        });
        SCOPED_TRACE("the first picture headers 250 s early, before the first sound");
        const Placed placed = Clock(source, /*breaks=*/true);
        ExpectInPlace(source, placed);
        EXPECT_EQ(Wrong(placed), 4);
    }
    // The first picture header 10.24 s early in a first part without sound, then a part whose
    // clock starts where the first's did: the pictures after it go on from its key picture, so it
    // is the wrong one, and the part after them a join, not a hole after a wrong stretch.
    {
        std::vector<Made> source = Source({{{{0, 0.44}}, kNone, 1.4}, {kWhole2, kWhole2, 1.4}});
        for (int number : {0, 9, 11}) PacketOf(source, kPictures, number).packet.key = true;
        MoveTimes(source, {kPictures, 0, 1, -10.24});
        SCOPED_TRACE("the first picture header 10.24 s early in a part without sound");
        const Placed placed = Clock(source, /*breaks=*/true);
        ExpectInPlace(source, placed);
        EXPECT_EQ(Wrong(placed), 1);
    }
    // The last picture headers 7.65 s early (below the clock's zero) in a short source whose sound
    // starts late, coded as one stretch with the first: the shorter side had the wrong time, here
    // the one after the jump.
    {
        std::vector<Made> source = Source({{{{0, 0.4}}, {{0.16, 0.4}}, 1.4}});
        PacketOf(source, kPictures, 0).packet.key = true;
        MoveTimes(source, {kPictures, 5, 5, -7.65});
        OnTheWrappingClock(source);
        SCOPED_TRACE("the last picture headers 7.65 s early, after as many right ones");
        const Placed placed = Clock(source, /*breaks=*/true);
        ExpectInPlace(source, placed);
        EXPECT_EQ(Wrong(placed), 5);
    }
    // Two pictures, then five picture headers 31 s early (below the clock's zero), stored before
    // the sound, whose packets then go on beside the two: the five after the jump, though coded
    // as one stretch with the two and longer, are the wrong ones.
    {
        std::vector<Made> source = Source({{{{0, 0.28}}, {{0, 0.28}}, 1.4}});
        PacketOf(source, kPictures, 0).packet.key = true;
        std::stable_partition(source.begin(), source.end(), [](const Made& m) {
            return m.packet.stream == kPictures && m.belongs < Us(1.4 + 0.16);
        });
        MoveTimes(source, {kPictures, 2, 5, -31.21});
        OnTheWrappingClock(source);
        SCOPED_TRACE("five picture headers 31 s early after two right ones, the sound after them");
        const Placed placed = Clock(source, /*breaks=*/true);
        ExpectInPlace(source, placed);
        EXPECT_EQ(Wrong(placed), 5);
    }
    // A join whose clock starts where the first part's did, the new part's first four picture
    // headers 11 s late: far from both clocks, they tell nothing of where the sound went, and the
    // pictures after them, shown back on the new clock, do.
    {
        std::vector<Made> source = Source(
            {{kWhole2, kWhole2, 1.4}, {{{0, 0.28}}, {{0, 0.288}}, 1.4, true}});
        MoveTimes(source, {kPictures, 51, 4, 11.13});
        SCOPED_TRACE("a short part's first picture headers 11 s late");
        const Placed placed = Clock(source, /*breaks=*/true);
        ExpectInPlace(source, placed);
        EXPECT_EQ(Wrong(placed), 4);
    }
    // The first sound header 0.1 s late over ten frames, longer than its step back to the sound
    // after it, which overlaps them: put back, they start with the pictures, as they stand they
    // do not, so they had the wrong time.
    {
        std::vector<Made> source = Source({{kWhole2, kWhole2, 1.4}});
        MoveTimes(source, {kSoundStream, 0, 10, 0.1});
        SCOPED_TRACE("the first sound header 0.1 s late over ten frames");
        const Placed placed = Clock(source, /*breaks=*/true);
        ExpectInPlace(source, placed);
        EXPECT_EQ(Wrong(placed), 10);
    }
    // The first sound packet 0.4 s late, and a picture amid the source 0.36 s early, where the
    // sound waits to be told: the picture comes back, so its jump is no jump of the source.
    {
        std::vector<Made> source = Source({{{{0, 0.92}}, {{0, 0.92}}}});
        MoveTimes(source, {kSoundStream, 0, 1, 0.4});
        MoveTimes(source, {kPictures, 14, 1, -0.36});
        SCOPED_TRACE("the first sound packet late, a picture amid early");
        const Placed placed = Clock(source, /*breaks=*/false);
        ExpectInPlace(source, placed);
        EXPECT_EQ(Wrong(placed), 2);
    }
    // The first sound header 23 s late, where the clock then starts again 18 s ahead: the
    // pictures stored beside the sound are in place, the one sound header is not.
    {
        std::vector<Made> source = Source(
            {{{{0, 0.72}}, {{0, 0.72}}, 1.4}, {kWhole2, kWhole2, 1.4 + 0.72 + 17.96}});
        MoveTimes(source, {kSoundStream, 0, 5, 23.44});
        SCOPED_TRACE("the first sound header 23 s late before a restart");
        ExpectInPlace(source, Clock(source, /*breaks=*/true));
    }
    // The first part's sound 364 s late, then a part on a clock that starts where the first's
    // did: what comes back from that sound is on the new clock, and where the source stood tells.
    {
        const Stretches part{{0, 0.4}};
        std::vector<Made> source = Source({{part, part, 1.4}, {kWhole2, kWhole2, 1.4}});
        MoveTimes(source, {kSoundStream, 0, 16, 363.84});
        SCOPED_TRACE("the first part's sound 364 s late before a restart back");
        ExpectInPlace(source, Clock(source, /*breaks=*/true));
    }
    // The first sound headers 47 s early, then a hole in both streams: the sound comes back past
    // the hole, which tells nothing of where it stood.
    {
        const Stretches holed{{0, 0.4}, {1.92, 3.24}};
        std::vector<Made> source = Source({{holed, holed, 1.4}});
        for (Made& made : source) made.belongs = *made.packet.dts;
        MoveTimes(source, {kSoundStream, 0, 16, -47.45});
        SCOPED_TRACE("the first sound 47 s early before a hole");
        ExpectInPlace(source, Clock(source, /*breaks=*/true));
    }
    // The first three pictures 326 s late, the sound stored after them: a part of pictures alone
    // or wrong times, nothing tells; either way the sound starts with the pictures after them.
    {
        std::vector<Made> source = Source({{kWhole2, kWhole2, 1.4}});
        std::stable_partition(source.begin(), source.end(), [](const Made& m) {
            return m.packet.stream == kPictures && m.belongs < Us(1.4 + 0.16);
        });
        MoveTimes(source, {kPictures, 0, 3, 325.86});
        SCOPED_TRACE("the first pictures 326 s late, the sound stored after them");
        ExpectInStep(source, Clock(source, /*breaks=*/true));
    }
    // Sound that starts 1.08 s late, its last packet 1.65 s early: the packet that jumps back is
    // the wrong one, not the sound before it.
    for (const bool breaks : {false, true}) {
        std::vector<Made> source = Source({{kWhole2, {{1.08, 2.04}}}});
        MoveTimes(source, {kSoundStream, 39, 1, -1.65});
        SCOPED_TRACE(breaks ? "the last sound early (clock may start again)"
                            : "the last sound early");
        ExpectInPlace(source, Clock(source, breaks));
    }
    // A last part whose sound starts 0.19 s after its pictures, the sound of the part before having
    // ended early, and whose last sound packet is 0.18 s early: put back, the sound after the gap
    // would go on to it, but a stretch that long went on from its jump, and the last packet alone
    // had the wrong time.
    {
        const Stretches last{{0, 0.96}};
        std::vector<Made> source = Source({{kWhole3, {{0, 2.808}}}, {last, last, 3}});
        MoveTimes(source, {kSoundStream, 156, 1, -0.18});
        SCOPED_TRACE("a last part's sound starting late, its last packet early");
        const Placed placed = Clock(source, /*breaks=*/false);
        ExpectInPlace(source, placed);
        EXPECT_EQ(Wrong(placed), 1);
    }
    // A last part whose sound starts 0.46 s after the sound of the part before ended, with one
    // picture amid it 0.97 s early: that picture came back, so the pictures did not end there,
    // and the sound put back would not end with them.
    {
        const Stretches part{{0, 0.76}};
        std::vector<Made> source = Source(
            {{part, part}, {part, {{0, 0.288}}, 0.76}, {{{0, 1}}, {{0, 0.984}}, 1.52}});
        MoveTimes(source, {kPictures, 52, 1, -0.97});
        SCOPED_TRACE("a late last part's sound beside a picture early");
        const Placed placed = Clock(source, /*breaks=*/false);
        ExpectInPlace(source, placed);
        EXPECT_EQ(Wrong(placed), 1);
    }
    // The first five pictures 39.7 s late, then a hole in both streams: the pictures stored among
    // the sound's first packets do not tell where those lie.
    {
        std::vector<Made> source = Source(
            {{{{0, 0.4}, {2.16, 2.56}}, {{0, 0.384}, {2.16, 2.544}}}});
        MoveTimes(source, {kPictures, 0, 5, 39.71});
        // The pictures after the wrong ones are stored after the sound's first one past the hole.
        const auto afterSound = std::find_if(source.begin(), source.end(), [](const Made& m) {
            return m.packet.stream == kSoundStream && m.belongs == Us(2.16);
        });
        StoreLate(source.begin(), afterSound + 1, [](const Made& m) {
            return m.packet.stream == kPictures && m.belongs >= Us(0.2) && m.belongs <= Us(2.16);
        });
        SCOPED_TRACE("the first pictures 39.7 s late before a hole");
        ExpectInPlace(source, Clock(source, /*breaks=*/true));
    }
    // A last part whose streams ended 0.48 s apart in the part before: both go to the one new
    // place, the whole source starting again there.
    {
        std::vector<Made> source = Source(
            {{kWhole3, {{0, 3.48}}, 30}, {{{0, 0.36}}, {{0, 0.36}}, 30, true}});
        SCOPED_TRACE("a short last part after streams that ended apart");
        ExpectInPlace(source, Clock(source, /*breaks=*/true));
    }
    // Parts whose clocks start alike; five pictures 70.57 s late across the second join, the
    // last two of one part and the first three of the next: each stream goes on from its line.
    {
        const Stretches whole{{0, 0.96}};
        const Stretches last{{0, 0.48}};
        std::vector<Made> source = Source(
            {{whole, whole, 1.4}, {whole, whole, 1.4}, {last, last, 1.4}});
        MoveTimes(source, {kPictures, 46, 5, 70.57});
        SCOPED_TRACE("wrong pictures across a join");
        ExpectInPlace(source, Clock(source, /*breaks=*/true));
    }
    // A last part without pictures, the pictures' last packet written at the file's end with a
    // wrong time; a last part whose sound ends 1 s before its pictures, its sound written at the
    // end, on a clock 46 s back.
    {
        std::vector<Made> source = Source({{kWhole3, kWhole3}, {kNone, kWhole2, 40}});
        MoveTime(PacketOf(source, kPictures, 74), -78.82);
        StoreLate(source.begin(), source.end(),
                  [](const Made& m) { return m.packet.stream == kPictures && *m.packet.dts < 0; });
        SCOPED_TRACE("the last picture, wrong, written at the end after a part without pictures");
        ExpectInPlace(source, Clock(source, /*breaks=*/true));
    }
    // The same, 1.33 s early, the parts' clocks starting alike, after a short part: within a second
    // of the last part's first sound, but written after all of it, it is not on its clock.
    {
        const Stretches part{{0, 0.48}};
        std::vector<Made> source = Source(
            {{kWhole3, kWhole3, 1.4}, {part, part, 1.4}, {kNone, {{0, 0.6}}, 1.4}});
        MoveTime(PacketOf(source, kPictures, 86), -1.33);
        StoreLate(source.begin(), source.end(), [](const Made& m) {
            return m.packet.stream == kPictures && *m.packet.dts < Us(1);
        });
        SCOPED_TRACE(
            "a part's last picture 1.33 s early, written at the end after a part without "
            "pictures");
        ExpectInPlace(source, Clock(source, /*breaks=*/true));
    }
    // A short part's last pictures written at the end, after a last part without pictures whose
    // clock starts where the short part's did: read on the new clock they lie a little ahead of
    // where their stream was due, but nothing was stored after them.
    {
        const Stretches part{{0, 0.24}};
        std::vector<Made> source = Source(
            {{kWhole3, kWhole3, 1.4}, {part, part, 1.4}, {kNone, {{0, 0.6}}, 1.4}});
        StoreLate(source.begin(), source.end(), [](const Made& m) {
            return m.packet.stream == kPictures && m.belongs >= Us(4.4 + 0.16);
        });
        SCOPED_TRACE("a short part's last pictures written at the end, after a part without them");
        ExpectInPlace(source, Clock(source, /*breaks=*/true));
    }
    // A part's last picture written at the file's end, after a last part without pictures as long
    // as the first and on a clock that starts where the first's did: in line on either clock, and
    // nothing after it tells it started a part.
    {
        std::vector<Made> source = Source(
            {{{{0, 4.08}}, {{0, 4.08}}, 1.4}, {kNone, {{0, 4.08}}, 1.4}});
        StoreLate(source.begin(), source.end(), [](const Made& m) {
            return m.packet.stream == kPictures && m.belongs == Us(1.4 + 4.04);
        });
        SCOPED_TRACE("a part's last picture written at the end, in line on either clock");
        ExpectInPlace(source, Clock(source, /*breaks=*/true));
    }
    // A part without sound, then a last part whose sound ends early and is stored 0.8 s behind its
    // pictures, the clocks starting alike: the sound starts with its part, no packets held to the
    // end.
    {
        std::vector<Made> source = Source(
            {{kWhole3, kWhole3, 1.4}, {{{0, 0.4}}, kNone, 1.4}, {{{0, 0.88}}, {{0, 0.216}}, 1.4}});
        const auto after = std::find_if(source.begin(), source.end(), [](const Made& m) {
            return m.packet.stream == kPictures && m.belongs == Us(4.8 + 0.8);
        });
        StoreLate(source.begin(), after, [](const Made& m) {
            return m.packet.stream == kSoundStream && m.belongs >= Us(4.8);
        });
        SCOPED_TRACE("a last part's sound stored 0.8 s behind, after a part without sound");
        const Placed placed = Clock(source, /*breaks=*/true);
        ExpectInPlace(source, placed);
        EXPECT_EQ(Wrong(placed), 0);
    }
    // The same, 9.6 s late, the parts' clocks starting alike, the sound running on past the
    // pictures: within the bound of where the source ended, past it from where the pictures
    // were due.
    {
        std::vector<Made> source = Source(
            {{{{0, 1.2}}, {{0, 1.44}}, 1.4}, {kNone, {{0, 1.28}}, 1.4}});
        MoveTimes(source, {kPictures, 27, 3, 9.59});
        StoreLate(source.begin(), source.end(), [](const Made& m) {
            return m.packet.stream == kPictures && *m.packet.dts > Us(10);
        });
        SCOPED_TRACE("the last pictures 9.6 s late, written at the end after a part without them");
        ExpectInPlace(source, Clock(source, /*breaks=*/true));
    }
    {
        std::vector<Made> source = Source(
            {{kWhole3, kWhole3, 47.4}, {{{0, 1.2}}, {{0, 0.216}}, 1.4}});
        StoreLate(source.begin(), source.end(), [](const Made& m) {
            return m.packet.stream == kSoundStream && *m.packet.dts < Us(40);
        });
        SCOPED_TRACE("a last part's sound written at the end, 1 s before its pictures end");
        ExpectInPlace(source, Clock(source, /*breaks=*/true));
    }
}

// Stores the source's pictures in decoding order, each before the two it is shown after, in the
// places its pictures had; returns their presentation times in the order shown.
std::vector<std::int64_t> StoreInDecodingOrder(std::vector<Made>& source) {
    std::vector<Made> pictures;
    std::vector<std::int64_t> shown;
    for (const Made& made : source) {
        if (made.packet.stream != kPictures) continue;
        pictures.push_back(made);
        shown.push_back(*made.packet.pts);
    }
    for (std::size_t i = 1; i + 2 < pictures.size(); i += 3) {
        std::swap(pictures[i], pictures[i + 2]);
        std::swap(pictures[i + 1], pictures[i + 2]);
    }
    std::size_t next = 0;
    for (Made& made : source) {
        if (made.packet.stream == kPictures) made = pictures[next++];
    }
    return shown;
}

TEST(SourceClock, PicturesWithoutDecodingTimesAreJudgedOnTheirReorderedPresentationTimes) {
    // As a container that stores presentation times only gives them.
    std::vector<Made> source = Source({{kWhole3, kWhole3}});
    StoreInDecodingOrder(source);
    for (Made& made : source) {
        if (made.packet.stream == kPictures) made.packet.dts.reset();
    }
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "one 2 s late" : "in order");
        std::vector<Made> faulty = source;
        if (late) *PacketOf(faulty, kPictures, 31).packet.pts += Us(2);
        SourceClock clock({kSecond, false});
        const std::vector<ClockPlacement> placements = PlaceAll(clock, faulty);
        ASSERT_EQ(placements.size(), faulty.size());
        int wrong = 0;
        for (std::size_t i = 0; i < faulty.size(); ++i) {
            if (placements[i].wrongTime) {
                ++wrong;
                EXPECT_EQ(faulty[i].packet.stream, kPictures);
                EXPECT_LE(
                    std::llabs(*faulty[i].packet.pts + placements[i].shift - faulty[i].belongs),
                    3 * kPicture);
            } else {
                EXPECT_EQ(placements[i].shift, 0) << i;
            }
        }
        EXPECT_EQ(wrong, late ? 1 : 0);
    }
}

TEST(SourceClock, PicturesThatFirstStateNoDecodingTimesMakeNoJumpBesideALateFirstSoundPacket) {
    // The pictures' first two packets state presentation times only, the rest decoding times a
    // demuxer guessed from them, which start where the first presentation time stood: no jump of
    // theirs for the sound's to be like. The first sound packet, 0.27 s late and stored first,
    // is overlapped by the sound after it: its time was wrong.
    std::vector<Made> source = Source({{kWhole3, kWhole3}});
    const std::vector<std::int64_t> shown = StoreInDecodingOrder(source);
    std::size_t picture = 0;
    for (Made& made : source) {
        if (made.packet.stream != kPictures) continue;
        made.packet.dts = picture < 2 ? std::nullopt : std::optional(shown[picture - 2]);
        ++picture;
    }
    Made& sound = PacketOf(source, kSoundStream, 0);
    MoveTime(sound, 0.27);
    const auto at = source.begin() + (&sound - source.data());
    std::rotate(source.begin(), at, at + 1);
    SourceClock clock({kSecond, false});
    const std::vector<ClockPlacement> placements = PlaceAll(clock, source);
    ASSERT_EQ(placements.size(), source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        const ClockPacket& packet = source[i].packet;
        if (packet.stream == kSoundStream) {
            EXPECT_EQ(*packet.dts + placements[i].shift, source[i].belongs) << i;
            EXPECT_EQ(placements[i].wrongTime, i == 0) << i;
        } else {
            EXPECT_EQ(placements[i].shift, 0) << i;
        }
    }
}

TEST(SourceClock, ALoneFirstPictureThatWhatFollowsDecodesBeforeWasWrong) {
    // Pictures with two B-frames, decoded a picture before the first is shown; the first one's
    // times 0.14 s late, the sound starting 0.6 s after the pictures and stored after the third
    // picture, far ahead of them. No part is a picture long: the pictures after it tell it was
    // wrong.
    for (const bool breaks : {false, true}) {
        std::vector<Made> source = Source({{kWhole2, {{0.6, 2.04}}}});
        StoreInDecodingOrder(source);
        const auto sound = source.begin() + (&PacketOf(source, kSoundStream, 0) - source.data());
        std::rotate(source.begin() + 3, sound, sound + 1);
        std::int64_t decoded = -kPicture;
        for (Made& made : source) {
            if (made.packet.stream != kPictures) continue;
            made.packet.dts = decoded;
            made.belongs = decoded;
            decoded += kPicture;
        }
        MoveTimes(source, {kPictures, 0, 1, 0.14});
        SCOPED_TRACE(breaks ? "clock may start again" : "clock never starts again");
        ExpectInPlace(source, Clock(source, breaks));
    }
}

TEST(SourceClock, DecodingTimesGuessedAcrossAGapInThePicturesKeepThemInPlace) {
    // Pictures that stop for 0.2 s while the sound goes on, then go on without it, stored in
    // decoding order with the decoding times a demuxer guesses from presentation times: two
    // places behind, in their order. Those times jump at the gap only once pictures after it
    // were shown.
    std::vector<Made> source = Source({{{{0, 0.44}, {0.64, 0.84}}, {{0, 0.648}}}});
    const std::vector<std::int64_t> shown = StoreInDecodingOrder(source);
    std::size_t next = 0;
    for (Made& made : source) {
        if (made.packet.stream != kPictures) continue;
        made.packet.dts = next >= 2 ? shown[next - 2]
                                    : shown[0] - static_cast<std::int64_t>(2 - next) * kPicture;
        ++next;
    }
    SourceClock clock({kSecond, false});
    const std::vector<ClockPlacement> placements = PlaceAll(clock, source);
    ASSERT_EQ(placements.size(), source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        EXPECT_EQ(placements[i].shift, 0) << "packet " << i;
        EXPECT_FALSE(placements[i].wrongTime) << "packet " << i;
    }
}

TEST(SourceClock, AShortStretchOfAnotherClockFollowsOnInEveryStream) {
    // A splice: 0.36 s of another recording, whose clock stands elsewhere, between two stretches
    // of one clock, which runs on across it. Pictures and sound tell it alike: every packet of it
    // follows on.
    for (const double other : {500.0, 0.5, -3.0}) {
        SCOPED_TRACE(other);
        const std::vector<Made> source = Source(
            {{kWhole2, kWhole2}, {{{0, 0.36}}, {{0, 0.36}}, other}, {kWhole2, kWhole2, 2.4}});
        const Placed placed = Clock(source, /*breaks=*/true);
        ExpectInPlace(source, placed);
        EXPECT_EQ(placed.breaks, 0);
        EXPECT_EQ(Wrong(placed), 9 + 15);
    }
    // The last picture before a splice 0.12 s early: one packet back, too little for a restart,
    // then the splice; no part is a picture long, so it had the wrong time.
    {
        std::vector<Made> source = Source(
            {{kWhole2, kWhole2}, {{{0, 0.36}}, {{0, 0.36}}, 500}, {kWhole2, kWhole2, 2.4}});
        MoveTimes(source, {kPictures, 50, 1, -0.12});
        SCOPED_TRACE("the last picture before a splice early");
        const Placed placed = Clock(source, /*breaks=*/true);
        ExpectInPlace(source, placed);
        EXPECT_EQ(Wrong(placed), 1 + 9 + 15);
    }
    // A splice right after a part without sound, which started a clock of its own: the sound
    // jumps into the splice from where it stood before that part, and goes as far as the
    // pictures went. It starts a frame before them, its first packet stored after their first.
    {
        std::vector<Made> source = Source({{kWhole3, kWhole3, 100},
                                           {{{0, 0.48}}, kNone, 5000},
                                           {{{0, 0.72}}, {{0, 0.72}}, 5262},
                                           {kWhole2, kWhole2, 5001.2}});
        for (int i = 125; i < 125 + 30; ++i) {
            Made& made = PacketOf(source, kSoundStream, i);
            MoveTime(made, -0.024);
            made.belongs -= kSound;
        }
        ExpectInPlace(source, Clock(source, /*breaks=*/true));
    }
    // A splice after a part without sound, the sound absent since the restart before it: its
    // first packet in the splice stored after three pictures, it stood only roughly where the
    // source did, and where it comes back tells where it was, the pictures having come back from
    // the same jump.
    {
        std::vector<Made> source = Source({{kWhole2, kWhole2, 1.4},
                                           {kWhole2, kNone, 1.4},
                                           {{{0, 0.36}}, {{0, 0.36}}, 1.4 + 2.04 + 421},
                                           {{{0, 0.4}}, {{0, 0.408}}, 1.4 + 2.04 + 0.36}});
        const auto inSplice = [](const Made& m) { return *m.packet.dts > Us(400); };
        const auto sound = std::find_if(source.begin(), source.end(), [&](const Made& m) {
            return m.packet.stream == kSoundStream && inSplice(m);
        });
        const auto pictures = std::find_if(source.begin(), source.end(), [&](const Made& m) {
            return m.packet.stream == kPictures && inSplice(m);
        });
        std::stable_partition(sound, pictures + 6, [](const Made& m) {
            return m.packet.stream == kPictures && *m.packet.dts < Us(1.4 + 2.04 + 421 + 0.12);
        });
        SCOPED_TRACE("a splice after a part without sound, its sound stored after three pictures");
        ExpectInPlace(source, Clock(source, /*breaks=*/true));
    }
    // The splice's last two pictures come after a part without pictures that follows it, as a
    // transport stream's demuxer gives a stream's last packet out once its next one begins. That
    // part's clock goes back a little, and the next part's starts again: the late pictures still
    // go on from the splice.
    std::vector<Made> source = Source({{kWhole2, kWhole2},
                                       {{{0, 0.36}}, {{0, 0.36}}, 500},
                                       {kNone, kWhole2, 2.36},
                                       {kWhole2, kWhole2}});
    const auto fourth = std::find_if(source.begin(), source.end(), [](const Made& made) {
        return made.packet.stream == kPictures && *made.packet.dts == 0 && made.belongs > 0;
    });
    const std::vector<Made> late{PacketOf(source, kPictures, 58), PacketOf(source, kPictures, 59)};
    const auto lateAt = source.insert(fourth, late.begin(), late.end()) - source.begin();
    for (int i = 0; i < 2; ++i) {
        const auto first = std::find_if(
            source.begin(), source.begin() + lateAt, [&](const Made& made) {
                return made.packet.stream == kPictures && *made.packet.dts == *late[i].packet.dts;
            });
        source.erase(first);
    }
    // Whether the splice is told as wrong times or as two starts of a clock, each packet is
    // where it belongs.
    ExpectInPlace(source, Clock(source, /*breaks=*/true));
}

TEST(SourceClock, AShortPartBeforeASpliceFollowsOnWhereEveryStreamWentWithIt) {
    // A short part on a clock far back, then a splice whose clock lands within the bound of where
    // the first part stood: read from the short part alone it is a wrong time and a hole. The
    // pictures went back with the sound, so the short part is one of the source's, and each
    // start of a clock is followed on.
    for (const bool soundFirst : {false, true}) {
        SCOPED_TRACE(soundFirst);
        const std::vector<Made> source = Source({{kWhole3, kWhole3, 46.0, soundFirst},
                                                 {{{0, 0.24}}, {{0, 0.24}}, 1.4, soundFirst},
                                                 {{{0, 0.2}}, {{0, 0.192}}, 57.4, soundFirst},
                                                 {kWhole2, kWhole2, 1.84, soundFirst}});
        ExpectInPlace(source, Clock(source, /*breaks=*/true));
    }
}

TEST(SourceClock, PacketsWithoutTimesAndOtherStreamsGoWithTheSource) {
    std::vector<Made> source = Source({{kWhole3, kWhole3}, {kWhole2, kWhole2}});
    // Subtitles, shifted with the source and never judged; sound packets that state no time.
    source.insert(source.begin() + 10, Made{{7, ClockKind::Other, Us(100), Us(100), 0}, Us(100)});
    for (int n : {10, 11, 100}) {
        Made& made = PacketOf(source, kSoundStream, n);
        made.packet.pts.reset();
        made.packet.dts.reset();
    }
    // And a sound packet whose times lie beyond any clock (damage): they are to be dropped.
    Made& far = PacketOf(source, kSoundStream, 50);
    *far.packet.pts = *far.packet.dts = std::int64_t{1} << 62;
    SourceClock clock({kSecond, true});
    const std::vector<ClockPlacement> placements = PlaceAll(clock, source);
    ASSERT_EQ(placements.size(), source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (&source[i] == &far) {
            EXPECT_TRUE(placements[i].timeless);
        } else if (source[i].packet.dts) {
            EXPECT_FALSE(placements[i].timeless);
            EXPECT_EQ(*source[i].packet.dts + placements[i].shift, source[i].belongs) << i;
        }
    }
    EXPECT_EQ(clock.Breaks(), 1);
}

TEST(SourceClock, TimesAtTheEdgesOfTheRangeAreDroppedAndTheRestStaysInPlace) {
    for (const std::int64_t far : {INT64_MAX, INT64_MIN, INT64_MIN + 1, -(std::int64_t{1} << 62)}) {
        SCOPED_TRACE(far);
        std::vector<Made> source = Source({{kWhole3, kWhole3}});
        Made& wrong = PacketOf(source, kSoundStream, 40);
        *wrong.packet.pts = *wrong.packet.dts = far;
        // Lengths and a wrap no stream could have.
        PacketOf(source, kPictures, 10).packet.duration = INT64_MAX;
        PacketOf(source, kSoundStream, 20).packet.wrap = INT64_MAX;
        for (const bool breaks : {true, false}) {
            SourceClock clock({kSecond, breaks});
            const std::vector<ClockPlacement> placements = PlaceAll(clock, source);
            ASSERT_EQ(placements.size(), source.size());
            for (std::size_t i = 0; i < source.size(); ++i) {
                if (&source[i] == &wrong) continue;
                EXPECT_EQ(*source[i].packet.dts + placements[i].shift, source[i].belongs) << i;
            }
        }
    }
}

TEST(SourceClock, ReadingAheadOfAJumpStopsAtItsBound) {
    // A picture jumps ahead, and what follows states no time and carries neither sound nor
    // pictures: nothing answers whether the jump holds. The clock waits no further than its
    // bound, then places what it holds.
    std::vector<Made> source = Source({{kWhole3, kWhole3}});
    MoveTime(PacketOf(source, kPictures, 30), 5);
    const auto after = std::find_if(source.begin(), source.end(), [](const Made& made) {
        return made.packet.stream == kPictures && *made.packet.dts >= Us(5);
    });
    std::vector<Made> untimed(3 * ClockReadAhead::kPackets,
                              Made{{7, ClockKind::Other, std::nullopt, std::nullopt, 0}, 0});
    source.insert(after + 1, untimed.begin(), untimed.end());
    SourceClock clock({kSecond, true});
    std::size_t placed = 0;
    std::size_t mostWaiting = 0;
    for (const Made& made : source) {
        clock.Add(made.packet);
        mostWaiting = std::max(mostWaiting, clock.Waiting());
        while (clock.Ready()) {
            clock.Take();
            ++placed;
        }
    }
    clock.End();
    while (clock.Ready()) {
        clock.Take();
        ++placed;
    }
    EXPECT_EQ(placed, source.size());
    EXPECT_LE(mostWaiting, ClockReadAhead::kPackets + 1);
    EXPECT_GT(mostWaiting, 100u) << "nothing held";
}

TEST(SourceClock, TheTimelineStartsAtTheEarliestMovedStart) {
    struct Case {
        const char* name;
        std::vector<StatedStart> streams;
        std::optional<std::int64_t> start;
    };
    const Case cases[] = {
        {"none stated", {{std::nullopt, std::nullopt}, {std::nullopt, Us(1)}}, std::nullopt},
        {"as stated", {{Us(1.4), std::nullopt}, {Us(1.5), std::nullopt}}, Us(1.4)},
        {"moved by the clock", {{Us(61.4), -Us(60)}, {Us(1.5), 0}}, Us(1.4)},
        // Stated on a clock before a restart, then not placed yet: left out.
        {"stated before a restart", {{Us(1.4), 0}, {-Us(30), std::nullopt}}, Us(1.4)},
        {"a little before, not placed yet", {{Us(1.4), 0}, {Us(0.9), std::nullopt}}, Us(0.9)},
        {"out of range", {{INT64_MAX, std::nullopt}, {Us(2), 0}}, Us(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TimelineStart(c.streams, kSecond), c.start);
    }
}

TEST(SourceClock, HeadersSentAgainWithinAStreamAreToldFromItsPackets) {
    struct Case {
        const char* codec;
        std::string bytes;
        bool header;
    };
    const Case cases[] = {
        {"theora", std::string("\x80theora", 7), true},
        {"theora", std::string("\x82theora", 7), true},
        {"theora", std::string("\x40theora", 7), false},
        {"vorbis", std::string("\x01vorbis", 7), true},
        {"vorbis", std::string("\x02vorbis", 7), false},
        {"vorbis", std::string("\x01vorb", 5), false},
        {"opus", "OpusHead", true},
        {"opus", "OpusTags", true},
        {"opus", "Opus", false},
        {"h264", std::string("\x80theora", 7), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec + (" " + std::to_string(c.bytes.size())));
        const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        const auto size = static_cast<std::int64_t>(c.bytes.size());
        EXPECT_EQ(IsInBandHeader(c.codec, data, size), c.header);
        ClockPacketFacts facts;
        facts.sound = true;
        facts.codec = c.codec;
        facts.data = data;
        facts.size = size;
        EXPECT_EQ(ClockPacketOf(facts).kind, c.header ? ClockKind::Other : ClockKind::Sound);
    }
    EXPECT_FALSE(IsInBandHeader(nullptr, nullptr, 0));
}

TEST(SourceClock, ASeekStartsTheStreamsAfreshAtTheShiftItGives) {
    const std::vector<Made> source = Source({{kWhole3, kWhole3}, {kWhole3, kWhole3}});
    SourceClock clock({kSecond, true});
    for (std::size_t i = 0; i < source.size() / 4; ++i) clock.Add(source[i].packet);
    // Reading starts again in the second part, whose times the timeline moves 3 s on.
    clock.Restart(Us(3));
    std::vector<std::int64_t> placed;
    const std::size_t from = source.size() / 2 + 10;
    for (std::size_t i = from; i < source.size(); ++i) {
        clock.Add(source[i].packet);
        while (clock.Ready())
            placed.push_back(*source[from + placed.size()].packet.dts + clock.Take().shift);
    }
    clock.End();
    while (clock.Ready())
        placed.push_back(*source[from + placed.size()].packet.dts + clock.Take().shift);
    ASSERT_EQ(placed.size(), source.size() - from);
    for (std::size_t i = 0; i < placed.size(); ++i) EXPECT_EQ(placed[i], source[from + i].belongs);
}

}  // namespace
