#include "app/source_clock.h"

#include "app/time_jump.h"

#include <algorithm>

namespace {

// How long the packets after a jump must go on from it before it is followed: longer than the
// frames one header's wrong time covers and than a short splice of another recording, so that
// every stream of a source tells such a stretch alike.
constexpr double kSpan = 1.0;
// A jump ahead beyond this, where the clock may start again, is the clock's, not a gap.
constexpr double kBound = 10.0;
// Sound this near where its stream stands did not jump: container rounding, codec delays.
constexpr double kSoundTolerance = 0.02;
// Pictures within half a picture more than their own length; 60 ms when their length is unknown.
constexpr double kPictureLengths = 1.5;
constexpr double kPictureTolerance = 0.06;
// A stream that gave no packet while another read this much, and across a jump of the source's
// clock, was absent (a part without it), and is expected about where that reading brought it,
// within the slack: files store their streams in stretches of up to about half a second each.
constexpr double kAbsent = 1.0;
constexpr double kAbsentSlack = 0.5;
// Another stream that reads this much on the old clock after a stream's clock jumped stays on it:
// the jump was that stream's alone. Less is what the file stored of it before the jump.
constexpr double kStays = 1.0;
// A stream's first packet this far behind where the source stands belongs to a clock that started
// again.
constexpr double kFirstSlack = 1.0;
// When the other streams read this much past a span while a jump waits, the stream that jumped has
// no more packets for now: its own end ends the wait.
constexpr double kLinger = 0.5;
// Another stream jumping as far, within this, shows a hole in the whole source.
constexpr double kShared = 0.25;
// Streams whose new clock would start less than this apart from where each ended follow on from
// themselves.
constexpr double kJoinSlack = 0.05;
// A packet stored this near where its stream's packets are stored against the others' is no wrong
// time.
constexpr double kLagSlack = 0.1;
// Pictures that state no decoding time are judged on their presentation times, which their
// decoding order puts this far around each other.
constexpr double kReorder = 0.5;
// At most this many packets wait for a jump to be told; then it is told with what came.
constexpr std::size_t kMostWaiting = 4096;
// Times beyond this are damage: they tell nothing.
constexpr std::int64_t kFarthest = std::int64_t{1} << 60;

std::int64_t Distance(std::int64_t a, std::int64_t b) { return a > b ? a - b : b - a; }

}  // namespace

std::optional<std::size_t> TimelineStart(const std::vector<std::optional<std::int64_t>>& starts,
                                         std::optional<std::int64_t> firstRead,
                                         std::int64_t second) {
    std::optional<std::size_t> earliest;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::optional<std::int64_t> start = starts[i];
        if (!start || (firstRead && *start < *firstRead - second)) continue;
        if (!earliest || *start < *starts[*earliest]) earliest = i;
    }
    return earliest;
}

SourceClock::SourceClock(ClockSettings settings) : settings_(settings) {}

std::int64_t SourceClock::Seconds(double seconds) const {
    return static_cast<std::int64_t>(seconds * static_cast<double>(settings_.second));
}

void SourceClock::Add(const ClockPacket& packet) {
    entries_.push_back({packet, {}});
    Advance();
}

void SourceClock::End() {
    ended_ = true;
    Advance();
}

ClockPlacement SourceClock::Take() {
    const ClockPlacement placement = entries_.front().placement;
    entries_.pop_front();
    --decided_;
    return placement;
}

void SourceClock::Restart(std::int64_t shift) {
    entries_.clear();
    decided_ = 0;
    ended_ = false;
    streams_.clear();
    shift_ = shift;
    previousShift_ = shift;
    now_.reset();
    end_.reset();
}

std::optional<std::int64_t> SourceClock::FirstShift(int stream) const {
    const Stream* s = FindStream(stream);
    return s ? s->firstShift : std::nullopt;
}

bool SourceClock::EveryStreamStarted() const {
    bool any = false;
    for (const Stream& stream : streams_) any |= stream.firstShift.has_value();
    for (std::size_t i = decided_; i < entries_.size(); ++i) {
        const ClockPacket& packet = entries_[i].packet;
        if (packet.kind == ClockKind::Other || !JudgedTime(packet)) continue;
        const Stream* stream = FindStream(packet.stream);
        if (!stream || !stream->firstShift) return false;
    }
    return any;
}

void SourceClock::Advance() {
    while (decided_ < entries_.size() && Decide(decided_)) ++decided_;
}

SourceClock::Stream& SourceClock::StreamOf(int id, ClockKind kind) {
    for (Stream& stream : streams_) {
        if (stream.id == id) return stream;
    }
    Stream& made = streams_.emplace_back();
    made.id = id;
    made.kind = kind;
    made.shift = shift_;
    made.clock = breaks_;
    return made;
}

const SourceClock::Stream* SourceClock::FindStream(int id) const {
    for (const Stream& stream : streams_) {
        if (stream.id == id) return &stream;
    }
    return nullptr;
}

std::optional<std::int64_t> SourceClock::JudgedTime(const ClockPacket& packet) const {
    const std::optional<std::int64_t> time = packet.dts ? packet.dts : packet.pts;
    if (time && (*time > kFarthest || *time < -kFarthest)) return std::nullopt;
    return time;
}

std::int64_t SourceClock::Unwrapped(const ClockPacket& packet, std::int64_t time,
                                    std::int64_t reference) {
    if (packet.wrap <= 0 || packet.wrap > kFarthest) return time;
    std::int64_t best = time;
    for (const std::int64_t t : {time - packet.wrap, time + packet.wrap}) {
        if (Distance(t, reference) < Distance(best, reference)) best = t;
    }
    return best;
}

bool SourceClock::Reordered(const ClockPacket& packet) {
    return packet.kind == ClockKind::Pictures && !packet.dts;
}

std::int64_t SourceClock::LengthOf(const Stream& stream, const ClockPacket& packet) const {
    return packet.duration > 0 && packet.duration < kFarthest ? packet.duration : stream.length;
}

std::optional<std::int64_t> SourceClock::OthersNow(const Stream& stream) const {
    std::optional<std::int64_t> now;
    for (const Stream& other : streams_) {
        if (&other == &stream || other.kind == ClockKind::Other || !other.last) continue;
        now = now ? std::max(*now, *other.last) : *other.last;
    }
    return now;
}

std::optional<SourceClock::Expectation> SourceClock::Expect(const Stream& stream) const {
    if (!stream.next) return std::nullopt;
    // How much another stream read since this one's latest packet.
    std::int64_t without = 0;
    for (std::size_t slot = 0; slot < streams_.size(); ++slot) {
        const Stream& other = streams_[slot];
        if (&other == &stream || other.kind == ClockKind::Other) continue;
        const std::int64_t before = slot < stream.othersAt.size() ? stream.othersAt[slot] : 0;
        without = std::max(without, other.read - before);
    }
    // Only across a jump of the source's clock: a stream the file merely stores late (a muxer
    // that flushes it at the end) goes on from itself.
    if (without > Seconds(kAbsent) && stream.clock != breaks_)
        return Expectation{*stream.next + without, true};
    return Expectation{*stream.next, false};
}

bool SourceClock::Near(const Stream& stream, std::int64_t difference, std::int64_t length,
                       bool absent, bool reordered) const {
    if (absent) return Distance(difference, 0) <= Seconds(kAbsentSlack);
    if (reordered && Distance(difference, 0) <= Seconds(kReorder)) return true;
    if (stream.kind == ClockKind::Sound) {
        const std::int64_t tolerance = Seconds(kSoundTolerance);
        // Overlapping what came before by less than its own length is no jump: the frames'
        // placing cuts what overlaps.
        return difference <= tolerance && difference >= -std::max(tolerance, length);
    }
    const std::int64_t reach = length > 0 ? static_cast<std::int64_t>(static_cast<double>(length) *
                                                                      kPictureLengths)
                                          : Seconds(kPictureTolerance);
    return Distance(difference, 0) <= reach;
}

bool SourceClock::Decide(std::size_t index) {
    const ClockPacket& packet = entries_[index].packet;
    if (packet.kind == ClockKind::Other) {
        entries_[index].placement = {shift_, false};
        return true;
    }
    const std::optional<std::int64_t> raw = JudgedTime(packet);
    if (!raw) {
        PlaceUntimed(index);
        return true;
    }
    const Stream* stream = FindStream(packet.stream);
    std::int64_t time = *raw + shift_;
    if (const std::optional<Expectation> expected = stream ? Expect(*stream) : std::nullopt) {
        time = Unwrapped(packet, time, expected->at);
    } else if (now_) {
        time = Unwrapped(packet, time, *now_);
    }
    const Verdict verdict = stream && stream->next ? DecideTimed(index, time)
                                                   : DecideFirst(index, time);
    switch (verdict.kind) {
    case Verdict::Undecided: return false;
    case Verdict::Placed: Place(index, time, /*wrong=*/false); return true;
    case Verdict::Gap: {
        const std::int64_t from = FindStream(packet.stream)->next.value_or(time);
        Place(index, time, /*wrong=*/false);
        StreamOf(packet.stream, packet.kind).jump = Jump{from, time, placements_};
        return true;
    }
    case Verdict::Wrong:
        Place(index, verdict.at, /*wrong=*/!verdict.late || FindStream(packet.stream)->wrong,
              verdict.late);
        return true;
    case Verdict::Jumped: {
        // The source's clock started again: from here on its times move so that the new clock's
        // earliest packet starts where the source's furthest stream ended.
        const std::int64_t by = verdict.at;
        previousShift_ = shift_;
        shift_ += by;
        ++breaks_;
        Place(index, time + by, /*wrong=*/false);
        return true;
    }
    }
    return false;
}

SourceClock::Verdict SourceClock::DecideTimed(std::size_t index, std::int64_t time) {
    const ClockPacket& packet = entries_[index].packet;
    const Stream& stream = *FindStream(packet.stream);
    const Expectation expected = *Expect(stream);
    const std::int64_t length = LengthOf(stream, packet);
    // A packet that goes on from its stream's latest one, from before the source's clock jumped,
    // which the file stored (or the demuxer gave out: a stream's last packet waits for its next
    // one to begin) after the jump's place: it goes on where its stretch puts it.
    const std::int64_t before = time - shift_ + stream.shift;
    if (stream.clock != breaks_ &&
        Near(stream, before - *stream.next, length, false, Reordered(packet))) {
        return {Verdict::Wrong, before, /*late=*/true};
    }
    const std::int64_t difference = time - expected.at;
    if (Near(stream, difference, length, expected.absent, Reordered(packet)))
        return {Verdict::Placed};
    const bool clock = settings_.breaks && (difference < 0 || difference > Seconds(kBound));
    return Judge(index, time, expected.at, clock);
}

SourceClock::Verdict SourceClock::DecideFirst(std::size_t index, std::int64_t time) {
    const ClockPacket& packet = entries_[index].packet;
    const Stream& stream = StreamOf(packet.stream, packet.kind);
    const std::int64_t length = LengthOf(stream, packet);
    // The stream's packets after its first one tell whether its time was wrong (with those of the
    // same header, which share it): they go on from it for a span, or they go on from elsewhere.
    if (length > 0) {
        const bool ending = ended_ || entries_.size() >= kMostWaiting || EndedAfter(index);
        std::int64_t covered = length;
        // From the first packet that does not go on from it: the run the stream went on with.
        std::vector<TimedFrame> run;
        std::int64_t runFrom = 0;
        for (std::size_t j = index + 1; j < entries_.size(); ++j) {
            const ClockPacket& next = entries_[j].packet;
            if (next.stream != packet.stream) continue;
            const std::optional<std::int64_t> raw = JudgedTime(next);
            const std::optional<std::int64_t> at =
                raw ? std::optional<std::int64_t>(Unwrapped(
                          next, *raw + shift_, run.empty() ? time + covered : *run.front().start))
                    : std::nullopt;
            if (run.empty()) {
                if (at && !Near(stream, *at - (time + covered), length, false, Reordered(packet))) {
                    run.push_back({at, LengthOf(stream, next)});
                    runFrom = covered;
                } else if (covered >= Seconds(kSpan)) {
                    break;
                }
            } else {
                run.push_back({at, LengthOf(stream, next)});
            }
            covered += LengthOf(stream, next);
        }
        if (run.empty() && covered < Seconds(kSpan) && !ending) return {Verdict::Undecided};
        if (!run.empty()) {
            // The run going on from its own first packet, not from the first one's times: those
            // were wrong.
            switch (JudgeJump(run, time + runFrom, Seconds(kSpan), ending)) {
            case JumpVerdict::Jumped:
                // Unless another stream jumps alike there: a hole in the whole source, after the
                // first packets, follows them.
                if (OtherJumpsAlike(index, time + runFrom, *run.front().start)) break;
                return {Verdict::Wrong, *run.front().start - runFrom};
            case JumpVerdict::Undecided: return {Verdict::Undecided};
            case JumpVerdict::Wrong: break;
            }
        }
    }
    // ...and where the source stands whether its clock started again before it.
    if (settings_.breaks && now_ &&
        (time < *now_ - Seconds(kFirstSlack) || time > *now_ + Seconds(kBound))) {
        return Judge(index, time, *now_, /*clock=*/true);
    }
    return {Verdict::Placed};
}

SourceClock::Verdict SourceClock::Judge(std::size_t index, std::int64_t time, std::int64_t from,
                                        bool clock) {
    const ClockPacket& packet = entries_[index].packet;
    const std::int64_t jump = time - from;
    const std::int64_t span = Seconds(kSpan);
    // Where each other stream met on the way is expected on the old clock, whether it went over to
    // the new one, and how much it read on the old one since.
    // A run of a stream's packets on the new clock that go on one from another: where it puts
    // the stream's first packet there (as shown), where its next packet goes, and its length.
    struct Run {
        std::int64_t first = 0;
        std::int64_t next = 0;
        std::int64_t covered = 0;
    };
    struct Met {
        int id = 0;
        std::optional<std::int64_t> expected;
        bool over = false;
        std::int64_t stayed = 0;
        // Where its packets on the old clock end, as shown.
        std::optional<std::int64_t> end;
        // Its packets on the new clock: their lengths summed, the latest run and the longest
        // before it.
        std::int64_t read = 0;
        std::optional<Run> run;
        std::optional<Run> longest;
        // Where its packets on the new clock start, as shown: as their longest run puts it, so
        // that a wrong time among them (a header of a few frames) moves it not.
        std::optional<std::int64_t> First() const {
            const std::optional<Run>& best = longest && (!run || longest->covered >= run->covered)
                                                 ? longest
                                                 : run;
            return best ? std::optional(best->first) : std::nullopt;
        }
    };
    std::vector<Met> met;
    const auto meet = [&](int id) -> Met& {
        for (Met& m : met) {
            if (m.id == id) return m;
        }
        Met& m = met.emplace_back();
        m.id = id;
        const Stream* stream = FindStream(id);
        const std::optional<Expectation> expectation = stream ? Expect(*stream) : std::nullopt;
        m.expected = expectation ? std::optional(expectation->at) : now_;
        if (stream) m.end = stream->end;
        return m;
    };
    // Where a packet placed at judged shows.
    const auto presented = [this](const ClockPacket& p, std::int64_t judged) {
        const std::optional<std::int64_t> pts = p.pts;
        return pts && *pts <= kFarthest && *pts >= -kFarthest ? *pts + (judged - *JudgedTime(p))
                                                              : judged;
    };
    // A packet of the stream went over to the new clock, at judged.
    const auto overAt = [&](Met& m, const Stream* stream, const ClockPacket& p, std::int64_t at,
                            std::int64_t length) {
        const bool reordered = Reordered(p);
        Stream unknown;
        unknown.kind = p.kind;
        if (!m.run ||
            !Near(stream ? *stream : unknown, at - m.run->next, length, false, reordered)) {
            if (m.run && (!m.longest || m.run->covered > m.longest->covered)) m.longest = m.run;
            m.run = Run{presented(p, at) - m.read, at + length, 0};
        }
        m.run->next = reordered ? std::max(m.run->next, at + length) : at + length;
        m.run->covered += length;
        m.read += length;
        m.over = true;
    };
    const Stream& own = *FindStream(packet.stream);
    if (!clock) {
        // Another stream jumped alike since this one's packet before: a hole in the whole source,
        // however short what follows it.
        for (const Stream& other : streams_) {
            if (&other != &own && other.jump && other.jump->at > own.placedAt &&
                Distance(other.jump->to - other.jump->from, jump) <= Seconds(kShared) &&
                Distance(other.jump->to, time) <= Seconds(kShared)) {
                return {Verdict::Gap};
            }
        }
    }
    // The stream's own packets tell a jump from a wrong time by the one rule. Whether its clock's
    // jump is the source's, the other streams show: they go over to the new clock with it (a few
    // packets of the old one may still come, as the file stores its streams a little apart), or
    // they read on on the old one, and the stream alone keeps other times.
    std::vector<TimedFrame> frames{{time, LengthOf(own, packet)}};
    overAt(meet(packet.stream), &own, packet, time, frames.front().length);
    std::int64_t stand = end_ ? *end_ : from;
    bool followed = false;
    // Where the stream's clock jumped again before it went on from the packet for a span.
    std::optional<std::int64_t> again;
    // The source's clock jumped: the new clock's earliest packet goes where the source's furthest
    // stream ended. Streams that stood a fraction of a picture apart (rounding, not the source's
    // shape) follow on from themselves instead, the pictures exactly, so that no picture is
    // doubled or left out there; the sound's placing takes the few milliseconds.
    const auto jumped = [&]() -> Verdict {
        // Another stream went over to the new clock where this one jumped again: the source's
        // clock jumped there, and the packet began a stretch too short to follow (a wrong time,
        // or a short splice).
        for (const Met& m : met) {
            const std::optional<std::int64_t> first = m.First();
            if (again && m.id != packet.stream && first &&
                Distance(*first, *again) <= Seconds(kShared)) {
                return {Verdict::Wrong, from};
            }
        }
        std::optional<std::int64_t> earliest;
        for (const Met& m : met) {
            if (const std::optional<std::int64_t> first = m.First())
                earliest = earliest ? std::min(*earliest, *first) : *first;
        }
        const std::int64_t by = stand - *earliest;
        std::optional<std::int64_t> most;
        std::optional<std::int64_t> pictures;
        for (const Met& m : met) {
            if (!m.over || !m.end || !m.First()) continue;
            const std::int64_t own = *m.end - *m.First();
            most = most ? std::max(*most, own) : own;
            const Stream* stream = FindStream(m.id);
            if (stream && stream->kind == ClockKind::Pictures) pictures = own;
        }
        const std::int64_t slack = Seconds(kJoinSlack);
        if (!most || by - *most > slack) return {Verdict::Jumped, by};
        return {Verdict::Jumped, pictures && *most - *pictures <= slack ? *pictures : *most};
    };
    const auto told = [&](bool ending) -> std::optional<Verdict> {
        if (!clock) return std::nullopt;
        bool waiting = false;
        for (const Met& m : met) {
            if (m.over) continue;
            if (m.stayed >= Seconds(kStays)) return Verdict{Verdict::Placed};
            waiting = true;
        }
        if (waiting && !ending) return std::nullopt;
        return jumped();
    };
    // Where a stream that was absent, or had no packet yet, would stand is a guess.
    const std::optional<Expectation> ownExpected = Expect(own);
    const std::int64_t roughly = !ownExpected || ownExpected->absent ? Seconds(kAbsentSlack) : 0;
    std::int64_t ownCovered = frames.front().length;
    for (std::size_t j = index + 1; j < entries_.size(); ++j) {
        const ClockPacket& next = entries_[j].packet;
        if (next.kind == ClockKind::Other) continue;
        const std::optional<std::int64_t> raw = JudgedTime(next);
        if (next.stream == packet.stream) {
            const std::optional<std::int64_t> at =
                raw ? std::optional<std::int64_t>(Unwrapped(next, *raw + shift_, time + ownCovered))
                    : std::nullopt;
            if (clock && !followed && at && !again) {
                const std::int64_t off = *at - (time + ownCovered);
                if ((off < 0 || off > Seconds(kBound)) &&
                    !Near(own, off, LengthOf(own, next), false, Reordered(next))) {
                    again = presented(next, *at);
                }
            }
            frames.push_back({at, LengthOf(own, next)});
            ownCovered += frames.back().length;
            if (at) overAt(meet(next.stream), &own, next, *at, frames.back().length);
            if (followed) continue;
            switch (JudgeJump(frames, from, span, /*ending=*/false, roughly)) {
            case JumpVerdict::Wrong: return {Verdict::Wrong, from};
            case JumpVerdict::Jumped:
                if (!clock) return {Verdict::Gap};
                followed = true;
                break;
            case JumpVerdict::Undecided: break;
            }
        } else {
            Met& m = meet(next.stream);
            const Stream* stream = FindStream(next.stream);
            const std::int64_t length = stream ? LengthOf(*stream, next) : next.duration;
            if (!raw || !m.expected) {
                if (m.expected) *m.expected += length;
                continue;
            }
            // As the old clock or as the new one puts it, a wrap period apart where it lies nearer.
            const std::int64_t old = Unwrapped(next, *raw + shift_, *m.expected);
            const std::int64_t moved = Unwrapped(next, *raw + shift_, *m.expected + jump);
            const bool jumpedToo = Distance(moved - *m.expected, jump) <
                                   Distance(old - *m.expected, 0);
            const std::optional<std::int64_t> at = jumpedToo ? moved : old;
            const std::int64_t off = *at - *m.expected;
            if (jumpedToo) {
                // Another stream jumped alike: a hole in the whole source, however short what
                // follows.
                if (!clock && Distance(off, jump) <= Seconds(kShared)) return {Verdict::Gap};
                overAt(m, stream, next, *at, length);
                m.expected = *at - jump + length;
            } else if (Distance(off, 0) <= Seconds(kAbsentSlack)) {
                // Back on the old clock after the new one: the jump was a wrong time, or a
                // stretch of another clock too short to follow.
                if (m.over && !followed) return {Verdict::Wrong, from};
                if (!m.over) {
                    const std::int64_t end = presented(next, *at) + length;
                    stand = std::max(stand, end);
                    m.end = m.end ? std::max(*m.end, end) : end;
                    m.stayed += length;
                }
                m.expected = *at + length;
            }
        }
        if (followed) {
            if (const std::optional<Verdict> verdict = told(/*ending=*/false)) return *verdict;
        }
    }
    const bool ending = ended_ || entries_.size() >= kMostWaiting || EndedAfter(index);
    if (!ending) return {Verdict::Undecided};
    if (followed) return *told(/*ending=*/true);
    if (!clock) {
        // The stream ended or paused before its packets could tell. Where the file stores the
        // packet tells then: beside the other streams' packets of about its time (less the way
        // the file stores this stream apart from them), which a wrong time is not.
        const std::optional<std::int64_t> others = OthersNow(own);
        if (own.lag && others && Distance(*others - time, *own.lag) <= Seconds(kLagSlack))
            return {Verdict::Gap};
        return {Verdict::Wrong, from};
    }
    // Nothing confirmed the jump for a span: a wrong time, unless the source's other streams went
    // over to the new clock with it.
    if (clock && std::any_of(met.begin(), met.end(),
                             [&](const Met& m) { return m.over && m.id != packet.stream; }))
        return jumped();
    return {Verdict::Wrong, from};
}

bool SourceClock::OtherJumpsAlike(std::size_t index, std::int64_t from, std::int64_t to) const {
    const int id = entries_[index].packet.stream;
    const std::int64_t shared = Seconds(kShared);
    // Where each other stream's packets met so far end.
    std::vector<std::pair<int, std::int64_t>> ends;
    for (std::size_t j = index + 1; j < entries_.size(); ++j) {
        const ClockPacket& next = entries_[j].packet;
        const std::optional<std::int64_t> raw = JudgedTime(next);
        if (next.stream == id || next.kind == ClockKind::Other || !raw || Reordered(next)) continue;
        const std::int64_t at = *raw + shift_;
        const Stream* stream = FindStream(next.stream);
        const std::int64_t length = stream ? LengthOf(*stream, next) : next.duration;
        auto end = std::find_if(ends.begin(), ends.end(),
                                [&](const auto& e) { return e.first == next.stream; });
        if (end == ends.end()) {
            ends.push_back({next.stream, at + length});
            continue;
        }
        const std::int64_t jumped = at - end->second;
        if (Distance(at, to) <= shared && Distance(jumped, to - from) <= shared &&
            Distance(jumped, to - from) < Distance(jumped, 0)) {
            return true;
        }
        end->second = at + length;
    }
    return false;
}

bool SourceClock::EndedAfter(std::size_t index) const {
    const int id = entries_[index].packet.stream;
    const std::int64_t linger = Seconds(kSpan) + Seconds(kLinger);
    std::vector<std::pair<int, std::int64_t>> read;
    for (std::size_t j = index + 1; j < entries_.size(); ++j) {
        const ClockPacket& next = entries_[j].packet;
        if (next.stream == id || next.kind == ClockKind::Other) continue;
        const Stream* stream = FindStream(next.stream);
        const std::int64_t length = stream ? LengthOf(*stream, next) : next.duration;
        auto it = std::find_if(read.begin(), read.end(),
                               [&](const auto& r) { return r.first == next.stream; });
        if (it == read.end()) it = read.insert(read.end(), {next.stream, 0});
        if ((it->second += length) >= linger) return true;
    }
    return false;
}

void SourceClock::Place(std::size_t index, std::int64_t time, bool wrong, bool late) {
    Entry& entry = entries_[index];
    const ClockPacket& packet = entry.packet;
    const std::int64_t raw = *JudgedTime(packet);
    entry.placement = {time - raw, wrong};
    Stream& stream = StreamOf(packet.stream, packet.kind);
    stream.shift = entry.placement.shift;
    stream.wrong = wrong;
    const bool reordered = Reordered(packet);
    if (packet.duration > 0 && packet.duration < kFarthest) {
        stream.length = packet.duration;
    } else if (!reordered && stream.last && time > *stream.last &&
               time - *stream.last < Seconds(kSpan)) {
        // A packet that states no length lasts as long as the one before it did, until it.
        stream.length = time - *stream.last;
    }
    const std::int64_t length = LengthOf(stream, packet);
    // Pictures in their decoding order go on from the latest one shown so far.
    stream.next = reordered && stream.next ? std::max(*stream.next, time + length) : time + length;
    stream.last = reordered && stream.last ? std::max(*stream.last, time) : time;
    stream.read += length;
    const std::optional<std::int64_t> pts = packet.pts;
    const std::int64_t shown = pts && *pts <= kFarthest && *pts >= -kFarthest
                                   ? *pts + entry.placement.shift
                                   : time;
    now_ = now_ ? std::max(*now_, time) : time;
    end_ = end_ ? std::max(*end_, shown + length) : shown + length;
    stream.end = stream.end ? std::max(*stream.end, shown + length) : shown + length;
    if (!stream.firstShift) stream.firstShift = entry.placement.shift;
    ++placements_;
    if (late) return;
    stream.clock = breaks_;
    stream.placedAt = placements_;
    if (const std::optional<std::int64_t> others = OthersNow(stream)) stream.lag = *others - time;
    stream.othersAt.resize(streams_.size());
    for (std::size_t slot = 0; slot < streams_.size(); ++slot)
        stream.othersAt[slot] = streams_[slot].read;
}

void SourceClock::PlaceUntimed(std::size_t index) {
    Entry& entry = entries_[index];
    const auto far = [](const std::optional<std::int64_t>& t) {
        return t && (*t > kFarthest || *t < -kFarthest);
    };
    entry.placement = {shift_, false, far(entry.packet.pts) || far(entry.packet.dts)};
    Stream& stream = StreamOf(entry.packet.stream, entry.packet.kind);
    const std::int64_t length = LengthOf(stream, entry.packet);
    if (stream.next) *stream.next += length;
    stream.read += length;
    stream.placedAt = ++placements_;
}
