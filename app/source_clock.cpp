#include "app/source_clock.h"

#include <algorithm>
#include <cstring>
#include <utility>

// The model and the reason for each constant: docs/clock-model.md.

namespace {

// A jump ahead beyond this, where the clock may start again, is a restart (the ffmpeg program's
// dts_delta_threshold).
constexpr double kBound = 10.0;
// A packet this far behind its stream's latest time, where the clock may start again, is a
// restart (the ffmpeg program's tenth of a second).
constexpr double kBehind = 0.1;
// Elsewhere, a time this far from where its stream is due is damage (dts_error_threshold).
constexpr double kFar = 30 * 3600.0;
// How long the packets after a jump must go on from it before it is believed without another
// stream's word: longer than one header's wrong time covers (a quarter second) or a run of a few.
constexpr double kConfirm = 1.0;
// A run of wrong times spans at most this many headers; a picture's header times that picture
// alone, so a stretch of more pictures than this after a jump had its own times.
constexpr int kRunHeaders = 5;
// When another stream read this much past the span while a jump waits, the stream that jumped has
// no more packets for now.
constexpr double kLinger = 0.5;
// Another stream that jumps as far as the one asked about, within this (and within half the jump:
// a short jump is not told from a stream going on), shows a jump of the whole source.
constexpr double kAlike = 0.25;
// Sound this near where it is due did not jump: container rounding, codecs' delays.
constexpr double kSoundSlack = 0.02;
// Pictures within half a picture more than their own length; this when their length is unknown.
constexpr double kPictureLengths = 1.5;
constexpr double kPictureSlack = 0.06;
// Pictures known by their presentation times alone, which their decoding order puts this far
// around each other.
constexpr double kReorder = 0.5;
// A stream absent across a restart comes back within this of where the source stands, or jumped.
constexpr double kAbsentSlack = 0.5;
// A stream's first packet this far behind where the source stands belongs to a clock that started
// again (files store their streams up to about half a second apart).
constexpr double kFirstSlack = 1.0;
// Times beyond this are damage in any format: they tell nothing. Keeps every sum of times and
// lengths far inside 64 bits.
constexpr std::int64_t kFarthest = std::int64_t{1} << 60;
// An offset is never moved beyond this.
constexpr std::int64_t kFarthestOffset = std::int64_t{1} << 61;

using Wide = __int128;

std::int64_t Distance(std::int64_t a, std::int64_t b) {
    const Wide d = static_cast<Wide>(a) - b;
    const Wide m = d < 0 ? -d : d;
    return m > INT64_MAX ? INT64_MAX : static_cast<std::int64_t>(m);
}

// a - b, held within 64 bits.
std::int64_t Diff(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(
        std::clamp<Wide>(static_cast<Wide>(a) - b, -Wide{INT64_MAX}, Wide{INT64_MAX}));
}

bool Within(std::optional<std::int64_t> t) { return t && *t <= kFarthest && *t >= -kFarthest; }

}  // namespace

ClockKind ClockKindOf(bool pictures, bool sound, bool attachedPicture) {
    if (attachedPicture) return ClockKind::Other;
    if (pictures) return ClockKind::Pictures;
    if (sound) return ClockKind::Sound;
    return ClockKind::Other;
}

bool IsInBandHeader(const char* codec, const std::uint8_t* data, std::int64_t size) {
    if (!codec || !data) return false;
    const auto starts = [&](std::int64_t at, const char* text) {
        const auto length = static_cast<std::int64_t>(std::strlen(text));
        return size >= at + length && std::memcmp(data + at, text, length) == 0;
    };
    // Each header starts with its type and the codec's name; a picture or sound packet cannot.
    if (std::strcmp(codec, "theora") == 0)
        return size > 0 && data[0] >= 0x80 && data[0] <= 0x82 && starts(1, "theora");
    if (std::strcmp(codec, "vorbis") == 0)
        return size > 0 && (data[0] == 1 || data[0] == 3 || data[0] == 5) && starts(1, "vorbis");
    if (std::strcmp(codec, "opus") == 0) return starts(0, "OpusHead") || starts(0, "OpusTags");
    return false;
}

ClockPacket ClockPacketOf(const ClockPacketFacts& facts) {
    ClockPacket packet;
    packet.stream = facts.stream;
    packet.kind = IsInBandHeader(facts.codec, facts.data, facts.size)
                      ? ClockKind::Other
                      : ClockKindOf(facts.pictures, facts.sound, facts.attachedPicture);
    packet.pts = facts.pts;
    packet.dts = facts.dts;
    packet.duration = facts.duration > 0 && facts.duration < kFarthest ? facts.duration : 0;
    packet.wrap = facts.wrap > 0 && facts.wrap < kFarthest ? facts.wrap : 0;
    packet.size = std::max<std::int64_t>(facts.size, 0);
    packet.key = facts.key;
    return packet;
}

std::optional<std::int64_t> TimelineStart(const std::vector<StatedStart>& streams,
                                          std::int64_t second) {
    std::optional<std::int64_t> earliestMoved;
    for (const StatedStart& s : streams) {
        if (Within(s.start) && s.firstShift && Within(*s.start + *s.firstShift))
            earliestMoved = std::min(earliestMoved.value_or(INT64_MAX), *s.start + *s.firstShift);
    }
    std::optional<std::int64_t> earliest;
    for (const StatedStart& s : streams) {
        if (!Within(s.start)) continue;
        std::int64_t start = *s.start;
        if (s.firstShift) {
            if (!Within(start + *s.firstShift)) continue;
            start += *s.firstShift;
        } else if (earliestMoved && start < *earliestMoved - second) {
            continue;
        }
        earliest = std::min(earliest.value_or(INT64_MAX), start);
    }
    return earliest;
}

SourceClock::SourceClock(ClockSettings settings) : settings_(settings) {}

std::int64_t SourceClock::Seconds(double seconds) const {
    return static_cast<std::int64_t>(seconds * static_cast<double>(settings_.second));
}

void SourceClock::Add(const ClockPacket& packet) {
    Entry& entry = entries_.emplace_back();
    entry.packet = packet;
    waitingBytes_ += std::clamp<std::int64_t>(packet.size, 0, kFarthest);
    if (packet.kind != ClockKind::Other) {
        Stream& stream = StreamOf(packet.stream, packet.kind);
        entry.ahead = LengthOf(stream, packet);
        stream.ahead += entry.ahead;
    }
    if (question_) Feed(entries_.size() - 1);
    Advance();
}

void SourceClock::End() {
    ended_ = true;
    Advance();
}

ClockPlacement SourceClock::Take() {
    const Entry& entry = entries_.front();
    const ClockPlacement placement = entry.placement;
    waitingBytes_ -= std::clamp<std::int64_t>(entry.packet.size, 0, kFarthest);
    if (entry.packet.kind != ClockKind::Other) {
        for (Stream& stream : streams_) {
            if (stream.id == entry.packet.stream) stream.ahead -= entry.ahead;
        }
    }
    entries_.pop_front();
    --decided_;
    if (question_) {
        --question_->index;
        if (question_->firstRun) --*question_->firstRun;
        if (question_->returning) --*question_->returning;
    }
    return placement;
}

void SourceClock::Restart(std::int64_t shift) {
    entries_.clear();
    decided_ = 0;
    question_.reset();
    ended_ = false;
    streams_.clear();
    offset_ = std::clamp(shift, -kFarthestOffset, kFarthestOffset);
    position_.reset();
    end_.reset();
    waitingBytes_ = 0;
    placements_ = 0;
    brokeAt_ = 0;
    partStart_.reset();
    brokeWrapped_ = false;
}

std::optional<std::int64_t> SourceClock::FirstShift(int stream) const {
    const Stream* s = FindStream(stream);
    return s ? s->firstShift : std::nullopt;
}

bool SourceClock::Started() const {
    if (ended_ || entries_.size() >= ClockReadAhead::kPackets ||
        waitingBytes_ >= ClockReadAhead::kBytes) {
        return true;
    }
    bool any = false;
    for (const Stream& stream : streams_) {
        if (stream.ahead >= Seconds(ClockReadAhead::kSeconds)) return true;
        any |= stream.firstShift.has_value();
    }
    for (std::size_t i = decided_; i < entries_.size(); ++i) {
        const ClockPacket& packet = entries_[i].packet;
        if (packet.kind == ClockKind::Other || !JudgedTime(packet)) continue;
        if (!FindStream(packet.stream)->firstShift) return false;
    }
    return any;
}

SourceClock::Stream& SourceClock::StreamOf(int id, ClockKind kind) {
    for (Stream& stream : streams_) {
        if (stream.id == id) return stream;
    }
    Stream& made = streams_.emplace_back();
    made.id = id;
    made.kind = kind;
    made.segment = breaks_;
    return made;
}

const SourceClock::Stream* SourceClock::FindStream(int id) const {
    for (const Stream& stream : streams_) {
        if (stream.id == id) return &stream;
    }
    return nullptr;
}

bool SourceClock::Reordered(const ClockPacket& packet) const {
    return packet.kind == ClockKind::Pictures && !packet.dts;
}

std::optional<std::int64_t> SourceClock::JudgedTime(const ClockPacket& packet) const {
    const std::optional<std::int64_t> time = packet.dts ? packet.dts : packet.pts;
    return Within(time) ? time : std::nullopt;
}

std::int64_t SourceClock::Unwrapped(const ClockPacket& packet, std::int64_t time,
                                    std::int64_t reference) const {
    if (packet.wrap <= 0 || packet.wrap >= kFarthest) return time;
    std::int64_t best = time;
    for (const std::int64_t t : {time - packet.wrap, time + packet.wrap}) {
        if (Distance(t, reference) < Distance(best, reference)) best = t;
    }
    return best;
}

bool SourceClock::AcrossTheWrap(const ClockPacket& packet, std::int64_t given, std::int64_t time,
                                std::optional<std::int64_t> turn) const {
    return turn && packet.wrap > 0 && Distance(Diff(time, given), *turn) > packet.wrap / 2;
}

std::int64_t SourceClock::LengthOf(const Stream& stream, const ClockPacket& packet) const {
    return packet.duration > 0 && packet.duration <= Seconds(kFar) ? packet.duration
                                                                   : stream.length;
}

bool SourceClock::Near(const Stream& stream, const ClockPacket& packet,
                       std::int64_t difference) const {
    const std::int64_t length = LengthOf(stream, packet);
    // A demuxer that guesses pictures' decoding times gives none for the first few: from their
    // presentation times to the first guessed one, decoding orders them too.
    if (Reordered(packet) || (stream.kind == ClockKind::Pictures && stream.reordered))
        return Distance(difference, 0) <= Seconds(kReorder);
    if (stream.kind == ClockKind::Sound) {
        const std::int64_t slack = Seconds(kSoundSlack);
        // Overlapping what came before by less than its own length is no jump: the frames'
        // placing cuts what overlaps.
        return difference <= slack && difference >= -std::max(slack, length);
    }
    const std::int64_t reach = length > 0 ? static_cast<std::int64_t>(static_cast<double>(length) *
                                                                      kPictureLengths)
                                          : Seconds(kPictureSlack);
    return Distance(difference, 0) <= reach;
}

std::int64_t SourceClock::Shown(const ClockPacket& packet, std::int64_t time) const {
    const std::optional<std::int64_t> judged = JudgedTime(packet);
    return Within(packet.pts) && judged ? Diff(time, Diff(*judged, *packet.pts)) : time;
}

bool SourceClock::Breaking(const Stream& stream, const ClockPacket& packet,
                           std::int64_t difference) const {
    return settings_.breaks && (difference > Seconds(kBound) ||
                                difference < -(LengthOf(stream, packet) + Seconds(kBehind)));
}

bool SourceClock::Absent(const Stream& stream) const {
    return settings_.breaks && stream.segment < breaks_ && stream.line && position_ &&
           *position_ - *stream.line > Seconds(kConfirm);
}

void SourceClock::Advance() {
    while (decided_ < entries_.size()) {
        if (question_) {
            // Once no more packets come, what came answers every question.
            if (!ended_) return;
            Answer(Outcome::Unanswered, entries_.size());
        }
        if (Decide()) ++decided_;
    }
}

bool SourceClock::Decide() {
    const std::size_t index = decided_;
    Entry& entry = entries_[index];
    const ClockPacket& packet = entry.packet;
    if (packet.kind == ClockKind::Other) {
        entry.placement = {offset_, false, false};
        return true;
    }
    const std::optional<std::int64_t> raw = JudgedTime(packet);
    if (!raw) {
        PlaceUntimed(index, packet.pts.has_value() || packet.dts.has_value());
        return true;
    }
    if (entry.verdict == Verdict::Wrong) {
        Place(index, entry.target, /*wrong=*/true, /*late=*/false, /*learn=*/false);
        return true;
    }
    Stream& stream = StreamOf(packet.stream, packet.kind);
    const bool absent = Absent(stream);
    // Where it is due: its stream's line, or where the source stands.
    const std::optional<std::int64_t> due = stream.line && !absent ? stream.line : position_;
    const std::int64_t time = Unwrapped(packet, *raw + offset_, due.value_or(*raw + offset_));
    if (entry.verdict == Verdict::Real) {
        const std::int64_t move = entry.move.value_or(0);
        if (entry.move) {
            Break(move);
            brokeWrapped_ = entry.moveWrapped;
        }
        const bool guessed = entry.move && !stream.line;
        Place(index, time + move, /*wrong=*/false, /*late=*/false, /*learn=*/false);
        stream.guessed = guessed;
        return true;
    }
    if (!settings_.breaks && due && Distance(time, *due) > Seconds(kFar)) {
        PlaceUntimed(index, /*timeless=*/true);
        return true;
    }
    Question question;
    question.index = index;
    question.stream = packet.stream;
    question.to = time;
    if (!stream.line) {
        // Its first timed packet: one far from where the source stands starts a clock of its
        // own; otherwise its stream's next packets tell whether its time holds.
        question.jump = Jump::First;
        question.from = time;
        question.crossed = true;
        // Pictures are judged where they are shown too: an encoder that reorders times the first
        // one's decoding as far before it as the pictures after it lie (across a hole).
        const auto off = [&](std::int64_t t) {
            return t < *position_ - Seconds(kFirstSlack) || t > *position_ + Seconds(kBound);
        };
        const bool far = position_ && off(time) && off(Shown(packet, time));
        // Near where the source stands only read across the wrap, it leaps past the bound for the
        // ffmpeg program, as a far one does: the stream's next packets tell where it belongs.
        const bool across = AcrossTheWrap(packet, *raw + offset_, time, LatestTurn());
        if (settings_.breaks && position_ && (far || across)) {
            question.jump = Jump::Restart;
            question.from = *position_;
            question.rough = true;
            question.firstAcross = !far;
        }
        Ask(question);
        return false;
    }
    if (stream.segment < breaks_) {
        // Stored after a restart, a packet of the clock its stream was last on goes on from it
        // (a transport stream's demuxer gives a stream's last packet out once its next one
        // begins, or at the file's end). Where the latest clock puts it a little ahead instead
        // (parts whose clocks start alike: a late start of the new part's stream as long as the
        // part before), the packets after it tell which, as after any gap. A stream absent
        // since the restart that the latest clock puts where the source stands comes back there
        // (a part without it, then one whose clock starts where its own did), as the ffmpeg
        // program's one offset puts it.
        const std::int64_t before = Unwrapped(packet, *raw + stream.shift, *stream.line);
        const std::int64_t ahead = Diff(time, *stream.line);
        const bool gap = ahead > 0 && !Breaking(stream, packet, ahead) && !absent;
        const bool rejoins = absent && Distance(time, *position_) <= Seconds(kAbsentSlack);
        const bool inLine = Near(stream, packet, Diff(before, *stream.line));
        if (!gap && !rejoins && inLine) {
            Place(index, before, /*wrong=*/false, /*late=*/true, /*learn=*/true);
            return true;
        }
        // In line on either clock (a part without it as long as what was left of its own): what
        // comes after tells, as after a gap. Nothing at all does where a muxer held it to the end.
        if (rejoins && inLine && ahead > 0 && !Breaking(stream, packet, ahead)) {
            question.from = *stream.line;
            question.crossed = true;
            question.jump = Jump::Gap;
            Ask(question);
            return false;
        }
    }
    if (absent) {
        // So does one that starts with the latest part (within a frame and 20 ms, as a part's
        // streams start), however far behind the others the file stores it, where that part
        // started after a part without it (not where the stream left off: a part whose clock
        // starts where that one's did reads so before its own clock is met).
        const std::int64_t slack = LengthOf(stream, packet) + Seconds(kSoundSlack);
        const bool startsWithThePart = partStart_ && Diff(*partStart_, *stream.line) > slack &&
                                       Distance(Shown(packet, time), *partStart_) <= slack;
        if (Distance(time, *position_) <= Seconds(kAbsentSlack) || startsWithThePart) {
            Place(index, time, /*wrong=*/false, /*late=*/false, /*learn=*/false);
            return true;
        }
        question.from = *position_;
        question.rough = true;
        question.jump = time < *position_ - Seconds(kBehind) || time > *position_ + Seconds(kBound)
                            ? Jump::Restart
                            : Jump::Gap;
        Ask(question);
        return false;
    }
    const std::int64_t difference = Diff(time, *stream.line);
    if (Near(stream, packet, difference)) {
        Place(index, time, /*wrong=*/false, /*late=*/false, /*learn=*/true);
        return true;
    }
    // Decoding times that a demuxer guesses from presentation times jump at a gap in what the
    // pictures show once pictures after it were shown: a packet whose decoding time lands among
    // pictures its stream already showed went on in line.
    if (stream.kind == ClockKind::Pictures && difference > 0 && stream.shownLast &&
        time <= *stream.shownLast) {
        Place(index, time, /*wrong=*/false, /*late=*/false, /*learn=*/false);
        return true;
    }
    question.from = *stream.line;
    question.crossed = stream.segment < breaks_;
    // Only read across the wrap does it land within the bound: the file gives it a period away
    // from the stream's latest packet, on the same offset (after a restart, from the packets of
    // the streams that went onto the latest offset).
    const std::optional<std::int64_t> turn = question.crossed ? LatestTurn() : stream.turn;
    question.wrapped = AcrossTheWrap(packet, *raw + offset_, time, turn) &&
                       Distance(time, *stream.line) <= Seconds(kBound);
    if (question.wrapped) question.period = Diff(*raw + offset_, time);
    // Read a period away, it lies beyond the bound for the ffmpeg program, which moves its offset
    // there as at any restart: a stretch followed on comes back in line. Across a restart, only
    // where that restart's jump was itself read across the wrap: a demuxer that corrects the wrap
    // stream by stream may read streams a period apart where nothing jumped.
    const bool leaps = Breaking(stream, packet, difference) ||
                       (settings_.breaks && question.wrapped &&
                        (!question.crossed || brokeWrapped_));
    question.jump = leaps ? Jump::Restart : difference > 0 ? Jump::Gap : Jump::Back;
    Ask(question);
    return false;
}

template <typename Keep>
const SourceClock::Stream* SourceClock::LatestPlaced(Keep keep) const {
    const Stream* latest = nullptr;
    for (const Stream& other : streams_) {
        if (other.kind != ClockKind::Other && other.last && keep(other) &&
            (!latest || other.placedAt > latest->placedAt)) {
            latest = &other;
        }
    }
    return latest;
}

std::optional<std::int64_t> SourceClock::LatestTurn() const {
    const Stream* latest = LatestPlaced([&](const Stream& s) { return s.segment == breaks_; });
    return latest ? std::optional(latest->turn) : std::nullopt;
}

std::optional<std::int64_t> SourceClock::OthersPlaced(int stream, bool sinceOwn) const {
    const Stream* own = FindStream(stream);
    const std::uint64_t since = own && sinceOwn ? own->placedAt : 0;
    const Stream* latest = LatestPlaced(
        [&](const Stream& s) { return s.id != stream && s.placedAt > since; });
    return latest ? latest->shownLast : std::nullopt;
}

void SourceClock::Ask(Question question) {
    const Entry& entry = entries_[question.index];
    question.covered = LengthOf(*FindStream(question.stream), entry.packet);
    question.lastTime = question.to;
    question.reach = Shown(entry.packet, question.to);
    question.reordered = Reordered(entry.packet);
    question.others = OthersPlaced(question.stream, /*sinceOwn=*/true);
    if (question.others)
        question.storedLag = Diff(*question.others, Shown(entry.packet, question.to));
    question.storedLagAmong = question.storedLag;
    question.othersBefore = OthersPlaced(question.stream, /*sinceOwn=*/false);
    question_ = std::move(question);
    for (std::size_t i = question_->index + 1; question_ && i < entries_.size(); ++i) Feed(i);
}

SourceClock::Track& SourceClock::TrackOf(int stream) {
    for (Track& track : question_->tracks) {
        if (track.stream == stream) return track;
    }
    Track& made = question_->tracks.emplace_back();
    made.stream = stream;
    if (const Stream* s = FindStream(stream); s && s->line && !Absent(*s)) {
        made.due = s->line;
        made.latest = s->shownLast;
    }
    return made;
}

bool SourceClock::AsFar(std::int64_t by, std::int64_t jump) const {
    return Distance(by, jump) <= std::min(Seconds(kAlike), Distance(jump, 0) / 2);
}

bool SourceClock::JumpsAsFar(std::int64_t by) const {
    const Question& q = *question_;
    return AsFar(by, Diff(q.to, q.from));
}

bool SourceClock::JumpStands(const Track& track) const {
    return track.jumpedBy &&
           !(track.leftTo && AsFar(Diff(*track.leftTo, *track.jumpedTo), -*track.jumpedBy));
}

bool SourceClock::Alike() const {
    const Question& q = *question_;
    const auto alike = [&](std::int64_t by, std::int64_t to) {
        return JumpsAsFar(by) && Distance(to, q.to) <= Seconds(kAlike);
    };
    // Once a packet after it told: a jump the stream comes back from was a wrong time of its own.
    for (const Track& track : q.tracks) {
        if (JumpStands(track) && track.afterJump && alike(*track.jumpedBy, *track.jumpedTo))
            return true;
    }
    // ...or did so since this stream's packet before.
    const Stream& asked = *FindStream(q.stream);
    for (const Stream& other : streams_) {
        if (&other != &asked && other.jumpedBy && other.jumpedAt > asked.placedAt &&
            alike(*other.jumpedBy, other.jumpedTo)) {
            return true;
        }
    }
    return false;
}

void SourceClock::Feed(std::size_t index) {
    Question& q = *question_;
    const ClockPacket& packet = entries_[index].packet;
    ++q.fed;
    if (q.fed >= ClockReadAhead::kPackets || waitingBytes_ >= ClockReadAhead::kBytes) {
        Answer(Outcome::Unanswered, index + 1);
        return;
    }
    if (packet.kind == ClockKind::Other) return;
    const Stream& stream = *FindStream(packet.stream);
    const std::optional<std::int64_t> raw = JudgedTime(packet);
    if (packet.stream == q.stream) {
        const std::int64_t stated = LengthOf(stream, packet);
        const std::optional<std::int64_t> unwrapped = raw ? std::optional(Unwrapped(
                                                                packet, *raw + offset_, q.lastTime))
                                                          : std::nullopt;
        if (q.returning) {
            // The stream goes on from the jump after the packet that came back, as if that one
            // had stood in its line: that one alone had a wrong time, and the stretch goes on.
            // Else it went on from where it came back, alone.
            const std::int64_t returned = LengthOf(stream, entries_[*q.returning].packet);
            const bool lone = unwrapped &&
                              Near(stream, packet, Diff(*unwrapped, q.to + q.covered + returned));
            if (!lone) {
                Answer(Outcome::Returned, *q.returning);
                return;
            }
            q.returning.reset();
            q.covered += returned;
            ++q.packets;
        }
        if (!raw) {
            q.covered += stated > 0 ? stated : q.estimate;
            ++q.untimed;
            ++q.packets;
            return;
        }
        const std::int64_t time = *unwrapped;
        // A stream whose packets state no length: their times tell it.
        if (stated <= 0 && q.estimate <= 0 && time > q.lastTime &&
            Diff(time, q.lastTime) <= Seconds(kReorder) * (q.untimed + 1)) {
            q.estimate = Diff(time, q.lastTime) / (q.untimed + 1);
            q.covered = q.estimate * (q.untimed + 1);
        }
        const std::int64_t length = stated > 0 ? stated : q.estimate;
        const std::int64_t back = Diff(time, q.from + q.covered);
        const std::int64_t on = Diff(time, q.to + q.covered);
        // Back where the stream stood, as a wrong time's stream comes back: to the packet (what
        // is near enough for a stream that goes on is not: a hole that lands there is no return).
        // Where a stream that had stood nowhere yet, or was absent, stood is where the source
        // stands, roughly.
        // A demuxer that guesses decoding times gives the packets after a wrong one the times
        // they would have had without it: they come back to where the stream stood before it.
        // Not where another stream's clock started again meanwhile (since the stream stood there,
        // or while the question waits): parts whose clocks start alike come back there too.
        const std::int64_t stood = Diff(time, q.from);
        const std::int64_t closer = Distance(stood, 0) < Distance(back, 0) && !q.crossed &&
                                            !OthersBroke()
                                        ? stood
                                        : back;
        // Sound that comes back overlapping where it stood by less than a frame came back: the
        // placing of frames cuts the overlap, as for sound that goes on (a part's first frame
        // starts before the last one of the part before ends).
        const bool returned = q.rough ? Distance(back, 0) <= Seconds(kAbsentSlack)
                              : Reordered(packet)
                                  ? Near(stream, packet, back)
                                  : Distance(closer, 0) <=
                                            std::max(Seconds(kSoundSlack), length / 2) ||
                                        (stream.kind == ClockKind::Sound &&
                                         Near(stream, packet, closer));
        // Where its packets since the jump cover the jump, coming back and its clock starting
        // over where the jump went are one place: joined parts whose clocks start alike do so.
        // After a gap, the other streams tell which, as for any return after one.
        const bool startedOver = settings_.breaks && Breaking(stream, packet, on) &&
                                 Distance(Diff(time, q.to), 0) <=
                                     std::max(Seconds(kSoundSlack), length / 2);
        if (startedOver && q.jump != Jump::First && !(returned && q.jump == Jump::Gap)) {
            q.leftTo = time;
            Answer(Outcome::Followed, index);
            return;
        }
        // A restart every stream made alike, to where the stream's clock first started or where
        // its latest jump that stood landed, is a join of parts written alike, whose clocks start
        // at one value: going ahead from it within the bound is a hole after the join, wherever
        // it lands, as the ffmpeg program keeps it (a stretch of another recording starts
        // elsewhere on its clock).
        const auto holeAfterJoin = [&] {
            if (q.jump != Jump::Restart || on <= 0 || Breaking(stream, packet, on)) return false;
            const std::optional<std::int64_t> jumpedAt = JudgedTime(entries_[q.index].packet);
            const std::optional<std::int64_t> started = q.firstRun
                                                            ? JudgedTime(
                                                                  entries_[*q.firstRun].packet)
                                                            : stream.firstTime;
            const auto near = [&](const std::optional<std::int64_t>& at) {
                return at && Distance(*jumpedAt, *at) <= LengthOf(stream, packet) / 2;
            };
            return jumpedAt && (near(started) || near(stream.startedAt)) && Alike();
        };
        // Sound that comes back where the stretch since its jump goes on (a jump back as long as
        // that stretch) went on, as the ffmpeg program takes its times: a wrong time comes back
        // to where its stretch ends.
        const bool inLine = stream.kind == ClockKind::Sound && Near(stream, packet, on);
        if (q.jump != Jump::First && returned && Distance(closer, 0) < Distance(on, 0) && !inLine &&
            !holeAfterJoin()) {
            if (q.jump != Jump::Gap) {
                Answer(Outcome::Returned, index);
                return;
            }
            // Another stream that started again there already, stored before it, tells as one
            // stored after it does.
            if (OthersStartedAgainNear(time, Seconds(kAlike))) {
                q.leftTo = time;
                Answer(Outcome::Followed, index);
                return;
            }
            q.returning = index;
            q.returnedTo = time;
            return;
        }
        // After pictures judged on their presentation times, from the first one the demuxer could
        // guess a decoding time for, decoding orders them too.
        const bool onLine = q.reordered && stream.kind == ClockKind::Pictures
                                ? Distance(on, 0) <= Seconds(kReorder)
                                : Near(stream, packet, on);
        if (onLine) {
            // Its guessed decoding times start where its presentation times stood.
            if (q.reordered && !Reordered(packet)) q.to = Diff(time, q.covered);
            q.covered += length;
            ++q.packets;
            q.lastTime = time;
            q.reach = std::max(q.reach, Shown(packet, time));
            q.untimed = 0;
            q.reordered = Reordered(packet);
            q.storedLagAmong = q.storedLag;
            // A stream that goes on is not paused, however far the others were stored ahead of it.
            for (Track& t : q.tracks) t.read = 0;
            if (q.covered >= Seconds(kConfirm)) Answer(Outcome::Followed, index);
            return;
        }
        if (q.jump == Jump::First) {
            // Its first packets were followed by a jump: they had a wrong time, or the whole
            // source jumped there; this packet's jump is asked about with them.
            if (q.others) q.jumpLag = Diff(*q.others, Shown(packet, time));
            // Other streams' packets stored only after its first ones (more than one: no part is
            // a packet long), right before the jump, lie where the jump went whether those had
            // wrong times or were a part without them.
            if (q.packets > 0) q.storedLag = q.storedLagAmong;
            q.othersMoved = 0;
            q.othersStayed = 0;
            // Where the other streams stood among the first packets tells nothing of the jump.
            for (Track& t : q.tracks) {
                t.voted = false;
                t.latest.reset();
            }
            q.firstRun = q.index;
            q.firstCovered = q.covered;
            q.firstPackets = q.packets;
            q.crossed = false;
            q.index = index;
            q.from = q.to + q.covered;
            q.to = time;
            q.jump = Breaking(stream, packet, on) ? Jump::Restart : on > 0 ? Jump::Gap : Jump::Back;
            q.covered = length;
            q.packets = 0;
            q.lastTime = time;
            q.reach = Shown(packet, time);
            q.untimed = 0;
            if (q.jump != Jump::Restart && Alike()) Answer(Outcome::Alike, index);
            return;
        }
        // It jumped again elsewhere: the stretch since the jump was one of its own (a short part;
        // each start of a clock is followed, as by the ffmpeg program), unless another stream came
        // back from the same jump (a stretch of another clock, whose sound was coded apart; what
        // follows it is asked about afresh), or it is one packet that started a clock again and
        // leaves by a restart to where another stream started that clock, within 0.25 s (no part
        // is a packet long: it had the wrong time, and the clock starts again with the packet after
        // it), or the stream made the stretch alone and
        // - only the clock starting again explains leaving it, where from the place the stream
        //   stood a gap does, and the other streams did not go where it went (a wrong time, then
        //   a hole);
        // - the file gives it a period of the wrapping clock away (a wrong time below the clock's
        //   zero, next to a join): it leaves as a restart from wherever it goes;
        // - it started the stream's clock again and leaves by a restart, where the other streams'
        //   packets stored after its jump stayed: the last headers before a join had a wrong time,
        //   and go where the ffmpeg program's move puts them, with the others kept;
        // - it went ahead within the bound and leaves by a restart, and put back it would end where
        //   the other streams ended (a part's streams end together): the part's last headers had
        //   a wrong time;
        // - it is one packet that stepped back too little for a restart and leaves by one (no part
        //   is a packet long): its time was wrong.
        // Alone: no other stream jumped alike, or started again within a second of where it went
        // (as far apart as files store their streams: a part whose sound starts early is stored
        // among the part before's last pictures).
        const std::optional<bool> stayed = OthersStayed();
        const bool leaves = Breaking(stream, packet, on);
        const bool alone = !Alike() && !OthersStartedAgainNear(q.to, Seconds(kFirstSlack));
        // After a stream's first packets that the file tells had a wrong time, the stretch is the
        // stream's own: it was due where that run, put back, goes on.
        const bool firstRunWrong = q.firstRun && StoredInPlace() == false;
        const bool loneRestart = q.jump == Jump::Restart && q.packets == 0 && leaves &&
                                 OthersStartedAgainNear(time, Seconds(kAlike));
        const bool splice =
            ReturnedAlike().has_value() || loneRestart ||
            (alone && !firstRunWrong &&
             ((leaves && !Breaking(stream, packet, back) && stayed.value_or(true)) ||
              (q.wrapped && stayed.value_or(true)) ||
              (q.jump == Jump::Restart && leaves && stayed == true && FewHeaders(stream, q)) ||
              (q.jump == Jump::Gap && leaves && EndingWithTheOthers(q) == Ending::PutBack) ||
              (q.jump == Jump::Back && leaves && q.packets == 0)));
        q.leftTo = time;
        Answer(splice ? Outcome::Returned : Outcome::Followed, index);
        return;
    }
    Track& track = TrackOf(packet.stream);
    const std::int64_t length = LengthOf(stream, packet);
    track.read += length;
    if (raw) {
        // Read near where its stream is due, or where the source stands; before anything was
        // placed, where the asked stream stands does.
        const std::int64_t time = Unwrapped(packet, *raw + offset_,
                                            track.due.value_or(position_.value_or(q.lastTime)));
        if (q.returning) {
            // Where another stream that went on along the clock while the stream left a gap
            // starts again where the stream came back, right after it, the clock started again
            // there (parts whose clocks start alike): the gap was the stream's own (a late
            // start).
            const bool restarted = !track.jumpedBy && track.due && time < *track.due &&
                                   Breaking(stream, packet, Diff(time, *track.due)) &&
                                   Distance(time, q.returnedTo) <= Seconds(kAlike);
            // Else the stream's own next packet tells.
            if (restarted) {
                Answer(Outcome::Followed, *q.returning);
                return;
            }
        }
        // Where the file stands: as far as the stream's packets were shown (pictures decode in an
        // order of their own, within the half second it moves them: a picture shown further back
        // than that left the place the ones before stood at, wrong times of theirs or its own).
        const std::int64_t shown = Shown(packet, time);
        const std::int64_t at = stream.kind == ClockKind::Pictures && track.latest &&
                                        Distance(shown, *track.latest) <= Seconds(kReorder)
                                    ? std::max(*track.latest, shown)
                                    : shown;
        track.latest = at;
        // At the file's start the other streams' packets stored among its first ones tell where
        // they are stored, while it goes on from them (after it jumped, they are no longer around
        // it): the one nearest them in time does, as one of theirs may have had a wrong time.
        const Entry& asked = entries_[q.index];
        // The asked stream's places, as shown.
        const std::int64_t shownOffset = Diff(Shown(asked.packet, q.to), q.to);
        if (const std::int64_t lag = Diff(at, q.reach);
            !q.firstRun && (!q.storedLag || Distance(lag, 0) < Distance(*q.storedLag, 0))) {
            q.storedLag = lag;
        }
        q.others = at;
        // Whether it stands nearer where the asked stream would stand without its jump (past
        // where the stream stood, before a jump ahead: not ended with it) or with it.
        const std::int64_t without = q.from + q.covered + shownOffset;
        const std::int64_t with = q.to + q.covered + shownOffset;
        // Each other stream's first packet after it stands where the file stood when it was
        // stored (later ones only where the file went on to).
        if (!track.voted) {
            // Each stream's times are read near where it stood: readings a period of the
            // wrapping clock apart are one place.
            const auto apart = [&](std::int64_t a, std::int64_t b) {
                const std::int64_t d = Distance(a, b);
                return packet.wrap > 0 && packet.wrap < kFarthest
                           ? std::min(d, Distance(d, packet.wrap))
                           : d;
            };
            // A stretch only read across the wrap is followed by another stream read there too:
            // the ffmpeg program's reading puts it a period away.
            const std::int64_t toWith = q.wrapped ? Distance(at, Diff(with, -q.period))
                                                  : apart(at, with);
            const std::int64_t toWithout = q.wrapped ? Distance(at, without) : apart(at, without);
            // One further from both places than files store their streams apart had a wrong time
            // of its own (or stands on a clock of its own): the next one votes.
            if (std::min(toWith, toWithout) <= Seconds(kFirstSlack)) {
                track.voted = true;
                if (toWith <= toWithout) {
                    // A stream that starts after a stream's first packets jumped tells they belong
                    // where the jump went only where it starts with them, put back there: a
                    // part's streams start together (within a frame), and one that starts later
                    // starts a part of its own or late.
                    const bool startsApart = q.firstRun && !track.due &&
                                             Distance(at,
                                                      Diff(q.to, q.firstCovered) + shownOffset) >
                                                 std::max(length, LengthOf(*FindStream(q.stream),
                                                                           asked.packet)) +
                                                     Seconds(kSoundSlack);
                    if (!startsApart) ++q.othersMoved;
                } else if (q.to < q.from || at > q.from + shownOffset) {
                    ++q.othersStayed;
                }
            }
        }
        track.afterJump = track.jumpedBy.has_value();
        if (const std::optional<std::int64_t> off = track.due
                                                        ? std::optional(Diff(time, *track.due))
                                                        : std::nullopt;
            off && !Near(stream, packet, *off) &&
            !(track.reordered && Distance(*off, 0) <= Seconds(kReorder))) {
            if (track.jumpedBy) {
                if (!track.leftTo) track.leftTo = time;
                track.brokeAgain = track.brokeAgain || Breaking(stream, packet, *off);
            } else {
                track.jumpedBy = off;
                track.jumpedTo = time;
            }
        }
        if (!track.firstNew && (!track.due || track.jumpedBy)) {
            track.firstNew = time;
            track.firstShown = Shown(packet, time);
            track.firstLength = length;
            track.firstLag = Diff(track.firstShown, q.reach);
            track.dueBeforeNew = track.due;
        }
        track.due = Reordered(packet) && track.due ? std::max(*track.due, time + length)
                                                   : time + length;
        // From pictures judged on their presentation times to the first guessed decoding time,
        // decoding orders them too, as for a stream.
        track.reordered = Reordered(packet);
        const std::int64_t shownEnd = Diff(Shown(packet, time), -length);
        track.shownEnd = std::max(track.shownEnd.value_or(shownEnd), shownEnd);
        // Packets of its stream's clock before the jump, stored after it, end the part too (not
        // those already put elsewhere, having had wrong times).
        if (!track.firstNew && track.due && entries_[index].verdict != Verdict::Wrong)
            track.oldEnd = std::max(track.oldEnd.value_or(shownEnd), shownEnd);
    } else if (track.due) {
        *track.due += length;
    }
    // A restart is told by its own stream alone: a stretch of another clock in every stream (a
    // splice) comes back as a wrong time does.
    if (q.jump != Jump::First && q.jump != Jump::Restart && Alike()) {
        Answer(Outcome::Alike, index);
        return;
    }
    if (track.read >= Seconds(kConfirm + kLinger)) Answer(Outcome::Unanswered, index + 1);
}

bool SourceClock::Breaks(std::int64_t jump) const {
    return jump > Seconds(kBound) || jump < -Seconds(kBehind);
}

bool SourceClock::StartedAgain(const Track& track) const {
    return track.jumpedBy && Breaks(*track.jumpedBy);
}

bool SourceClock::OthersBroke() const {
    return std::any_of(question_->tracks.begin(), question_->tracks.end(),
                       [&](const Track& t) { return t.brokeAgain || StartedAgain(t); });
}

bool SourceClock::OthersStartedAgainNear(std::int64_t at, std::int64_t within,
                                         bool straightAway) const {
    return std::any_of(question_->tracks.begin(), question_->tracks.end(), [&](const Track& t) {
        return StartedAgain(t) && Distance(*t.jumpedTo, at) <= within &&
               !(straightAway && t.oldEnd);
    });
}

std::optional<bool> SourceClock::OthersStayed() const {
    // Nearer where the stream would stand without the jump than with it, they stayed, unless
    // before a jump ahead they start no further than the stream stood (they ended with it, and it
    // went on alone).
    // The other streams' first packets after it tell by their majority; without any, the one
    // before it does.
    const Question& q = *question_;
    if (q.othersMoved > 0 || q.othersStayed > 0) {
        if (q.othersStayed > q.othersMoved) return true;
        if (q.othersMoved >= q.othersStayed) return false;
    }
    if (!q.othersBefore) return std::nullopt;
    const std::int64_t at = *q.othersBefore;
    const std::int64_t offset = Diff(Shown(entries_[q.index].packet, q.to), q.to);
    if (Distance(at, q.to + offset) <= Distance(at, q.from + offset)) return false;
    if (q.to > q.from && at <= q.from + offset) return std::nullopt;
    return true;
}

bool SourceClock::FewHeaders(const Stream& asked, const Question& q) {
    // A picture's header times that picture alone.
    return asked.kind != ClockKind::Pictures || q.packets + 1 <= kRunHeaders;
}

SourceClock::Ending SourceClock::EndingWithTheOthers(const Question& q) const {
    std::optional<std::int64_t> othersEnd;
    for (const Stream& other : streams_) {
        if (other.id != q.stream && other.kind != ClockKind::Other && other.end)
            othersEnd = std::max(othersEnd.value_or(*other.end), *other.end);
    }
    // A stream whose clock then started again ended its part where it was before (not one that
    // came back from its jump: a wrong time of its own).
    for (const Track& track : q.tracks) {
        const std::optional<std::int64_t> end = StartedAgain(track) && JumpStands(track)
                                                    ? track.oldEnd
                                                    : track.shownEnd;
        if (end) othersEnd = std::max(othersEnd.value_or(*end), *end);
    }
    // Where the stream's packets would end, put back and as they stand: a jump too short to move
    // them off the others' end tells nothing.
    const Stream& asked = *FindStream(q.stream);
    const ClockPacket& first = entries_[q.index].packet;
    const std::int64_t putBack = Diff(Shown(first, q.from), -q.covered);
    const std::int64_t asIs = Diff(Shown(first, q.to), -q.covered);
    if (!othersEnd) return Ending::Apart;
    // Where they start just where the others end (within a sound frame, as parts' edges lie),
    // they are a part of this stream alone after a part without it: the ffmpeg program takes
    // their times.
    std::int64_t frame = 0;
    for (const Stream& stream : streams_)
        if (stream.kind == ClockKind::Sound) frame = std::max(frame, stream.length);
    if (Distance(*othersEnd, Shown(first, q.to)) <= frame + Seconds(kSoundSlack))
        return Ending::Apart;
    const std::int64_t within = asked.length + 2 * Seconds(kSoundSlack);
    const std::int64_t fromPutBack = Distance(*othersEnd, putBack);
    const std::int64_t fromAsIs = Distance(*othersEnd, asIs);
    if (fromPutBack <= within && fromPutBack < fromAsIs) return Ending::PutBack;
    if (fromAsIs <= within && fromAsIs < fromPutBack) return Ending::AsTheyStand;
    return Ending::Apart;
}

std::optional<std::int64_t> SourceClock::ReturnedAlike() const {
    const Question& q = *question_;
    const Stream& asked = *FindStream(q.stream);
    const std::int64_t jump = Diff(q.to, q.from);
    for (const Stream& other : streams_) {
        // Since its packet before, or from the same place (decided before it). A stream that
        // stood apart since a restart (absent from a part) jumped from its own place: where it
        // jumped to tells.
        if (&other != &asked && other.returnedBy &&
            (other.returnedAt > asked.placedAt ||
             Distance(other.returnedFrom, q.from) <= Seconds(kAlike)) &&
            (AsFar(*other.returnedBy, jump) ||
             (q.crossed &&
              Distance(Diff(other.returnedFrom, -*other.returnedBy), q.to) <= Seconds(kAlike)))) {
            return other.returnedBy;
        }
    }
    return std::nullopt;
}

std::optional<bool> SourceClock::StoredInPlace() const {
    const Question& q = *question_;
    const std::int64_t jump = Diff(q.to, q.from);
    if (!q.firstRun) {
        // The other streams' packets around it stand where the file stood: on this side, the
        // file had not got where the packet jumped to (its time was wrong).
        return OthersStayed() == true ? std::optional(false) : std::nullopt;
    }
    // A stream's first packets followed by a jump had a wrong time when the file tells so: they
    // lie apart from the packet after them by the jump, and are stored further from the other
    // streams' packets of their time. Else they stand (a part the other streams are absent from,
    // a hole after them). With no other packet stored around them, where the other streams go on
    // after the jump fits a part without them as well as wrong first times, unless the stream's
    // first packets were one (no part is a packet long): then the other streams going on where
    // the packet after it does tell its time was wrong. So do pictures after a jump that the
    // clock could not have made (beyond the bound ahead, or back) that go on from the run's key
    // picture, coded as one stretch with it, for longer than the run: a part's pictures start at
    // a key picture of their own (a hole after the first pictures goes on from them, within the
    // bound), and of one stretch the shorter side had the wrong time, unless the other streams'
    // packets after the jump stay with the run (the longer side was a run of wrong headers).
    if (!q.storedLag || !q.jumpLag) {
        if (q.firstPackets == 0 && q.othersMoved > q.othersStayed) return false;
        const ClockPacket& first = entries_[*q.firstRun].packet;
        const ClockPacket& jumped = entries_[q.index].packet;
        if (first.kind == ClockKind::Pictures && first.key && !jumped.key &&
            q.covered > q.firstCovered && Breaking(*FindStream(q.stream), jumped, jump) &&
            q.othersStayed <= q.othersMoved) {
            return false;
        }
        return std::nullopt;
    }
    // Other streams stored further from the stream than a file interleaves even after its jump
    // stand on a footing of their own (their own wrong times): nothing to measure by.
    if (Distance(*q.jumpLag, 0) > Seconds(kBound)) return std::nullopt;
    const std::int64_t difference = Diff(*q.storedLag, *q.jumpLag);
    return Distance(difference, 0) <= Distance(difference, jump) ||
           Distance(*q.storedLag, 0) <= Distance(*q.jumpLag, 0);
}

void SourceClock::PlaceRunAt(int stream, std::size_t from, std::size_t until, std::int64_t at) {
    // The run moves as one, its earliest packet to at: its packets keep where they lie against one
    // another (pictures decoded in an order of their own among them).
    std::vector<std::pair<std::size_t, std::int64_t>> run;
    std::optional<std::int64_t> earliest;
    for (std::size_t i = from; i < until && i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        const std::optional<std::int64_t> raw = JudgedTime(entry.packet);
        if (entry.packet.stream != stream || !raw) continue;
        const std::int64_t time = Unwrapped(entry.packet, *raw + offset_,
                                            run.empty() ? *raw + offset_ : run.back().second);
        run.emplace_back(i, time);
        earliest = std::min(earliest.value_or(time), time);
    }
    for (const auto& [index, time] : run) {
        entries_[index].verdict = Verdict::Wrong;
        entries_[index].target = Diff(time, Diff(*earliest, at));
    }
}

void SourceClock::Answer(Outcome outcome, std::size_t until) {
    const Question q = *question_;
    // A return waiting on the next other stream's packet stands where nothing else told, unless
    // it was the stream's last packet after a stretch as long as its jump or longer: that stretch
    // went on from the jump (a wrong time covers a few headers' frames), and the packet alone is
    // judged afresh, a last header's wrong time.
    if (outcome == Outcome::Unanswered && q.returning &&
        !(ended_ && q.covered >= Distance(q.to, q.from))) {
        outcome = Outcome::Returned;
        until = *q.returning;
    }
    // A stream's first packets' question may leave the jump after them to be asked afresh.
    if (q.jump == Jump::Restart && !std::exchange(entries_[q.index].leapt, true)) ++leaps_;
    const std::optional<std::int64_t> move = q.jump == Jump::Restart ? std::optional(RestartMove(q))
                                                                     : std::nullopt;
    const std::optional<std::int64_t> firstMove = FirstRestartMove();
    // What the file tells of the packets asked about, while the question holds what was read.
    const bool storedInPlace = StoredInPlace().value_or(true);
    const Ending ending = EndingWithTheOthers(q);
    const bool fillsUp = ending == Ending::PutBack;
    const bool alike = Alike();
    // Another stream went onto the same new clock, whatever it left (streams that ended apart,
    // a part whose sound starts early): the whole source started again there.
    const bool othersWentThere = OthersOnNewClock(q);
    const std::optional<std::int64_t> returnedAlike = ReturnedAlike();
    const bool othersBroke = OthersBroke();
    const bool othersJumpedAsFar = std::any_of(
        q.tracks.begin(), q.tracks.end(),
        [&](const Track& t) { return JumpStands(t) && JumpsAsFar(*t.jumpedBy); });
    question_.reset();
    Entry& jumped = entries_[q.index];
    // What the stream's packets after the jump told of their length, where they state none.
    if (Stream& asked = StreamOf(q.stream, ClockKind::Other); asked.length <= 0 && q.estimate > 0)
        asked.length = q.estimate;
    const auto stands = [&] {
        jumped.verdict = Verdict::Real;
        jumped.move = q.jump == Jump::First ? firstMove : move;
        jumped.moveWrapped = q.wrapped;
        // A stream's first packet is no jump for the others' to be like.
        if (q.jump == Jump::First) return;
        Stream& asked = StreamOf(q.stream, ClockKind::Other);
        asked.startedAt = JudgedTime(jumped.packet);
        asked.jumpedBy = Diff(q.to, q.from);
        asked.jumpedTo = q.to;
        asked.jumpedAt = placements_ + 1;
    };
    if (q.jump == Jump::Restart && q.rough && !FindStream(q.stream)->line &&
        outcome != Outcome::Returned && (!othersBroke || q.firstAcross) &&
        Distance(q.to, q.from) <= Seconds(kBound)) {
        // A stream's first packet within the bound of where the source stands, and no other
        // stream's clock started again meanwhile: the file stores its streams further apart than
        // usual. Its time holds, as for the ffmpeg program. So does one near where the source
        // stands, read a period away only as its demuxer corrects the wrap.
        jumped.verdict = Verdict::Real;
        return;
    }
    if (q.firstRun) {
        // Only the stream's first packets are told here: the packet it jumped at, after other
        // streams' packets that wait before it, is asked about afresh when its turn comes.
        Entry& first = entries_[*q.firstRun];
        switch (outcome) {
        case Outcome::Returned:
            first.verdict = Verdict::Real;
            CameBack(q, until, returnedAlike, othersBroke);
            return;
        case Outcome::Alike:
            first.verdict = Verdict::Real;
            first.move = firstMove;
            return;
        case Outcome::Followed:
        case Outcome::Unanswered:
            // A stream's first packets followed by a jump that no other stream made, stored where
            // their time was wrong, go right before where the stream went on. So do first sound
            // packets that what follows them overlaps (sound is not heard twice, and more of it
            // went on from the jump), and a lone first picture that what follows decodes before
            // (no part is a picture long). As after any jump, a run as long as the jump or longer
            // had its own times, unless it is overlapped and, put back, starts with the other
            // streams (within a frame and 20 ms) where as it stands it does not: a part's streams
            // start together.
            const bool overlapped = q.jump == Jump::Back && q.covered > q.firstCovered &&
                                    (FindStream(q.stream)->kind == ClockKind::Sound ||
                                     q.firstPackets == 0);
            const std::int64_t slack = LengthOf(*FindStream(q.stream), first.packet) +
                                       Seconds(kSoundSlack);
            const bool startsWithThem = overlapped && partStart_ &&
                                        Distance(Diff(q.to, q.firstCovered), *partStart_) <=
                                            slack &&
                                        Distance(Diff(q.from, q.firstCovered), *partStart_) > slack;
            if ((q.firstCovered < Distance(q.to, q.from) || startsWithThem) && !othersJumpedAsFar &&
                (!storedInPlace || overlapped)) {
                PlaceRunAt(q.stream, *q.firstRun, q.index, q.to - q.firstCovered);
            } else {
                first.verdict = Verdict::Real;
                first.move = firstMove;
            }
            return;
        }
    }
    switch (outcome) {
    case Outcome::Returned: CameBack(q, until, returnedAlike, othersBroke); return;
    case Outcome::Alike:
    case Outcome::Followed: stands(); return;
    case Outcome::Unanswered:
        // Nothing after it told. A stretch as long as its jump or longer went on from it (a wrong
        // time covers a few headers' frames, and lies further off than that), unless it ran to
        // the source's end after a gap or a step back (or to where the others started again,
        // without it, after a gap) and, put back, ends just where the other streams end (the last
        // headers' wrong time: a step back too short for a restart is laid end to end by the
        // ffmpeg program's muxer, as the sound it cannot tell from overlapping); so did
        // one where another stream jumped alike (a part shorter than its jump); for a shorter one,
        // where the file stores it tells, or where the other streams end: a stream's last packets
        // that had a wrong time leave it short of them by their own length, and one that ran to
        // the source's end after a gap and ends with them as it stands started late in the last
        // part (a program stream stores sound up to half a second ahead of the pictures of its
        // time). Else it stands, as the ffmpeg program takes any time. Where another stream came
        // back from a jump alike, this one was part of the same stretch of another clock. A
        // stream's first packets after a restart start late where they will (the join only guesses
        // where they were due), unless they are the last headers, stored where the file had not got
        // to their time.
        const Stream& asked = *FindStream(q.stream);
        const bool wrongTail = fillsUp && FewHeaders(asked, q) &&
                               ((q.jump == Jump::Gap && (ended_ || othersBroke)) ||
                                (q.jump == Jump::Back && ended_));
        // A stream absent since a restart stood roughly where the source stands, unless the
        // source ended after its packets with the other streams going on as they were: a muxer
        // holds a stream's last packets and writes them at the end, so they belong where their
        // stream was due. Where they lie past the bound from there, the ffmpeg program's move
        // puts them back there whatever else holds.
        const bool heldToTheEnd = q.rough && asked.line && ended_ &&
                                  std::none_of(
                                      q.tracks.begin(), q.tracks.end(),
                                      [](const Track& t) { return t.jumpedBy.has_value(); });
        const bool heldPastTheBound = heldToTheEnd && q.jump == Jump::Gap && !alike &&
                                      Breaking(asked, jumped.packet, Diff(q.to, *asked.line)) &&
                                      q.covered < Distance(q.to, *asked.line);
        // A stream's packets of the clock before a restart, stored after it and last of all, no
        // other stream's after them, that the new clock puts ahead of their line: a muxer held
        // them and wrote them at the end, and they belong where their stream was due.
        const bool heldPastTheRestart = q.crossed && !q.rough && q.jump == Jump::Gap && ended_ &&
                                        q.tracks.empty();
        if (q.jump != Jump::First && returnedAlike) {
            CameBack(q, until, returnedAlike, othersBroke);
        } else if (heldPastTheBound || heldPastTheRestart) {
            PlaceRunAt(q.stream, q.index, until, *asked.line);
        } else if (q.jump == Jump::First || (q.crossed && !(wrongTail && !storedInPlace)) ||
                   (q.covered >= Distance(q.to, q.from) && !wrongTail) || alike ||
                   (q.jump == Jump::Restart && othersWentThere) || (storedInPlace && !fillsUp) ||
                   (q.jump == Jump::Gap && ended_ && ending == Ending::AsTheyStand)) {
            stands();
        } else {
            PlaceRunAt(q.stream, q.index, until, heldToTheEnd ? *asked.line : q.from);
        }
        return;
    }
}

void SourceClock::CameBack(const Question& q, std::size_t until, std::optional<std::int64_t> alike,
                           bool othersBroke) {
    // Where a stream that stood nowhere (or was absent) stood is known only roughly: where it
    // came back to tells, as near as that rough place, unless another stream's clock started
    // again meanwhile (what came back may be on the new clock; not where that stream came back
    // from a jump alike: a stretch of another clock in both) or it came back past a gap (a wrong
    // time, then a hole). One that stood apart since a restart went as far as another stream that
    // jumped to the same place.
    std::int64_t at = q.crossed && alike ? Diff(q.to, *alike) : q.from;
    if (q.rough && (!othersBroke || alike) && until < entries_.size()) {
        if (const std::optional<std::int64_t> raw = JudgedTime(entries_[until].packet)) {
            const std::int64_t back = Diff(
                Unwrapped(entries_[until].packet, *raw + offset_, q.from), q.covered);
            if (Distance(back, q.from) <= Seconds(kAbsentSlack)) at = back;
        }
    }
    PlaceRunAt(q.stream, q.index, until, at);
    ResumeAfter(q, until, at + q.covered);
    Stream& asked = StreamOf(q.stream, ClockKind::Other);
    asked.returnedBy = Diff(q.to, q.from);
    asked.returnedAt = placements_ + 1;
    asked.returnedFrom = at;
}

void SourceClock::ResumeAfter(const Question& q, std::size_t until, std::int64_t end) {
    // Pictures that come back from a stretch of another clock a little before that stretch's end
    // (the clock it left ran on for less than the stretch lasted) go on after it, the source with
    // them, as at a restart: no picture of either is shown over another. Sound is coded in
    // frames, and overlaps by as much as a frame wherever stretches coded apart meet.
    if (q.jump != Jump::Restart || until >= entries_.size()) return;
    Entry& back = entries_[until];
    const Stream& stream = *FindStream(q.stream);
    const std::optional<std::int64_t> raw = JudgedTime(back.packet);
    if (stream.kind != ClockKind::Pictures || back.packet.stream != q.stream || !raw ||
        Reordered(back.packet)) {
        return;
    }
    const std::int64_t time = Unwrapped(back.packet, *raw + offset_, end);
    if (time < end && Diff(end, time) <= Seconds(kBehind)) {
        back.verdict = Verdict::Real;
        back.move = Diff(end, time);
    }
}

bool SourceClock::OnNewClock(const Question& q, const Track& track) const {
    // Near the asked packet, and stored near where the asked stream had got to, as files store
    // their streams (within the half second a stream that goes on lingers): a packet a muxer held
    // back and wrote later (a part's last picture written at the file's end) is no start of a new
    // clock.
    return track.firstNew && Distance(*track.firstNew, q.to) <= Seconds(kFirstSlack) &&
           Distance(track.firstLag, 0) <= Seconds(kLinger);
}

bool SourceClock::WentOn(const Question& q, const Track& track) const {
    // A stream that left the new clock where the asked stream then left it too went on from it
    // as far as the asked one did: the next join, on parts shorter than the asked stream's
    // confirmation.
    return !track.leftTo || (q.leftTo && Distance(*track.leftTo, *q.leftTo) <= Seconds(kAlike));
}

bool SourceClock::OthersOnNewClock(const Question& q) const {
    return std::any_of(q.tracks.begin(), q.tracks.end(),
                       [&](const Track& track) { return OnNewClock(q, track); });
}

std::int64_t SourceClock::RestartMove(const Question& q) const {
    const auto clamped = [](Wide move) {
        return static_cast<std::int64_t>(std::clamp<Wide>(move, -kFarthestOffset, kFarthestOffset));
    };
    // The packet where its stream was due, in decoding order (where the source stands, for a
    // stream that had no place of its own): the ffmpeg program's move.
    const Wide dueMove = static_cast<Wide>(q.from) - q.to;
    // A restart no other stream made with it (their packets after it went on along the clock it
    // left, or elsewhere, or none came): the new clock is the asked stream's own (a wrong time
    // that stood), and nothing ended where the others went.
    if (!OthersOnNewClock(q)) return clamped(dueMove);
    // Sound is coded in frames: an encoder pads its last one with silence past the content and
    // starts its first before it (its delay). Within a frame of the pictures, sound counts as
    // ending and starting with them.
    const std::int64_t slack = Seconds(kSoundSlack);
    // Where every stream's first packet on the new clock lands where its stream was due, moved
    // alike (within a frame), the new clock goes on from each stream as it was: it does, by the
    // pictures' move where they are among them. The content's edges may say otherwise where one
    // stream's last packets were a stretch of its own.
    {
        const Stream& asked = *FindStream(q.stream);
        std::vector<std::pair<ClockKind, Wide>> moves;
        std::int64_t frame = asked.length;
        if (!q.rough) moves.emplace_back(asked.kind, dueMove);
        // A stream whose due was guessed goes with any move.
        bool guessed = false;
        for (const Track& track : q.tracks) {
            const Stream* stream = FindStream(track.stream);
            if (!stream || !track.dueBeforeNew || !WentOn(q, track) || !OnNewClock(q, track))
                continue;
            if (stream->guessed) {
                guessed = true;
                continue;
            }
            moves.emplace_back(stream->kind,
                               static_cast<Wide>(*track.dueBeforeNew) - *track.firstNew);
            frame = std::max(frame, stream->length);
        }
        const auto [low, high] = std::minmax_element(
            moves.begin(), moves.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; });
        if ((moves.size() >= 2 || (guessed && !moves.empty())) &&
            high->second - low->second <= frame + slack) {
            const auto pictures = std::find_if(moves.begin(), moves.end(), [](const auto& m) {
                return m.first == ClockKind::Pictures;
            });
            return clamped(pictures != moves.end() ? pictures->second : moves.front().second);
        }
    }
    struct Edge {
        ClockKind kind;
        std::int64_t time;
        std::int64_t length;
    };
    const auto outer = [slack](const std::vector<Edge>& edges, bool latest) {
        std::optional<std::int64_t> pictures;
        for (const Edge& e : edges) {
            if (e.kind == ClockKind::Pictures)
                pictures = latest ? std::max(pictures.value_or(e.time), e.time)
                                  : std::min(pictures.value_or(e.time), e.time);
        }
        std::optional<std::int64_t> outermost = pictures;
        for (const Edge& e : edges) {
            std::int64_t time = e.time;
            if (e.kind == ClockKind::Sound && pictures &&
                Distance(time, *pictures) <= e.length + slack &&
                (latest ? time > *pictures : time < *pictures)) {
                time = *pictures;
            }
            outermost = latest ? std::max(outermost.value_or(time), time)
                               : std::min(outermost.value_or(time), time);
        }
        return outermost;
    };
    // Where the content of the latest part ended, and where the new clock's starts.
    // Where they are shown: pictures decode before they show.
    std::vector<Edge> ends;
    for (const Stream& stream : streams_) {
        // Streams placed since the latest restart: those of the latest part, and packets of the
        // clock before it stored after it.
        if (!stream.end || stream.kind == ClockKind::Other || stream.placedAt <= brokeAt_) continue;
        std::int64_t end = *stream.end;
        for (const Track& track : q.tracks) {
            if (track.stream == stream.id && track.oldEnd) end = std::max(end, *track.oldEnd);
        }
        ends.push_back({stream.kind, end, stream.length});
    }
    const Stream& asked = *FindStream(q.stream);
    // A latest part of the asked stream alone no longer than a run of wrong headers spans (the
    // stream's own first packets, stored with no other stream's: a part alone or wrong times,
    // nothing tells) leaves nothing to match the new clock's streams against: the packet goes
    // where its stream was due, as above. Pictures beyond that were a part of their own, whose
    // content ended where they did: the new clock's earliest stream starts there (a part whose
    // sound starts before its pictures, after a part without sound).
    const bool partOfItsOwn = asked.kind == ClockKind::Pictures && partStart_ && asked.end &&
                              Diff(*asked.end, *partStart_) > kRunHeaders * asked.length;
    if (!partOfItsOwn &&
        std::all_of(ends.begin(), ends.end(), [&](const Edge& e) { return e.kind == asked.kind; }))
        return clamped(dueMove);
    const ClockPacket& jumped = entries_[q.index].packet;
    std::vector<Edge> starts{{asked.kind, Shown(jumped, q.to), LengthOf(asked, jumped)}};
    for (const Track& track : q.tracks) {
        const Stream* stream = FindStream(track.stream);
        if (stream && WentOn(q, track) && OnNewClock(q, track))
            starts.push_back({stream->kind, track.firstShown, track.firstLength});
    }
    return clamped(static_cast<Wide>(outer(ends, true).value_or(q.from)) - *outer(starts, false));
}

std::optional<std::int64_t> SourceClock::FirstRestartMove() const {
    // A stream's first packets that lie back from where the source stands by more than a restart
    // steps, where another stream's clock started again to their place while the question waited
    // (stored right after them, none of its old clock's packets between), start that new clock: a
    // part whose sound starts before its pictures, stored before them. The source's offset moves at
    // them, as at a restart from where it stands.
    const Question& q = *question_;
    if (!settings_.breaks || !position_ || (q.jump != Jump::First && !q.firstRun)) return {};
    const std::size_t first = q.firstRun ? *q.firstRun : q.index;
    const std::int64_t start = q.firstRun ? Diff(q.from, q.firstCovered) : q.to;
    // The other stream's first packet after them is already on the new clock: where packets of
    // its old clock were stored after them, they lie among the old clock's, stored late.
    if (!Breaking(*FindStream(q.stream), entries_[first].packet, Diff(start, *position_)) ||
        !OthersStartedAgainNear(start, Seconds(kAlike), /*straightAway=*/true)) {
        return {};
    }
    Question restart = q;
    restart.jump = Jump::Restart;
    restart.index = first;
    restart.from = *position_;
    restart.to = start;
    restart.rough = true;
    return RestartMove(restart);
}

void SourceClock::Break(std::int64_t move) {
    const Wide moved = static_cast<Wide>(offset_) + move;
    if (moved > kFarthestOffset || moved < -kFarthestOffset) return;
    offset_ = static_cast<std::int64_t>(moved);
    ++breaks_;
    brokeAt_ = placements_;
    partStart_.reset();
}

void SourceClock::Place(std::size_t index, std::int64_t time, bool wrong, bool late, bool learn) {
    Entry& entry = entries_[index];
    const ClockPacket& packet = entry.packet;
    const std::int64_t raw = *JudgedTime(packet);
    entry.placement = {static_cast<std::int64_t>(static_cast<Wide>(time) - raw), wrong, false};
    Stream& stream = StreamOf(packet.stream, packet.kind);
    const bool reordered = Reordered(packet);
    if (packet.duration > 0 && packet.duration <= Seconds(kFar)) {
        stream.length = packet.duration;
    } else if ((learn || stream.length <= 0) && !reordered && stream.last && time > *stream.last &&
               Diff(time, *stream.last) <= Seconds(kReorder) * (stream.untimed + 1)) {
        // A packet that states no length lasts as long as those since the latest timed one did.
        stream.length = Diff(time, *stream.last) / (stream.untimed + 1);
    }
    const std::int64_t length = LengthOf(stream, packet);
    stream.line = reordered && stream.line ? std::max(*stream.line, time + length) : time + length;
    stream.last = reordered && stream.last ? std::max(*stream.last, time) : time;
    stream.untimed = 0;
    stream.reordered = reordered;
    const std::int64_t shown = Shown(packet, time);
    end_ = std::max(end_.value_or(shown + length), shown + length);
    stream.shownLast = stream.kind == ClockKind::Pictures && stream.shownLast
                           ? std::max(*stream.shownLast, shown)
                           : shown;
    stream.end = std::max(stream.end.value_or(shown + length), shown + length);
    position_ = std::max(position_.value_or(time), time);
    if (!wrong && !late) partStart_ = std::min(partStart_.value_or(shown), shown);
    if (!stream.firstShift) stream.firstShift = entry.placement.shift;
    if (!wrong && !stream.firstTime) stream.firstTime = raw;
    stream.guessed = false;
    if (!late) stream.segment = breaks_;
    if (!wrong) stream.shift = entry.placement.shift;
    if (!wrong && !late) stream.turn = Diff(entry.placement.shift, offset_);
    stream.placedAt = ++placements_;
}

void SourceClock::PlaceUntimed(std::size_t index, bool timeless) {
    Entry& entry = entries_[index];
    entry.placement = {offset_, false, timeless};
    Stream& stream = StreamOf(entry.packet.stream, entry.packet.kind);
    if (stream.line) *stream.line += LengthOf(stream, entry.packet);
    ++stream.untimed;
    stream.placedAt = ++placements_;
}
