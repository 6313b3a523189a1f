#pragma once
// The clock of one source: where each of its packets lies on the one timeline that all its streams
// share. The packets come in file order, before decoding, and go out in the same order once their
// place is decided; those after a packet whose place is not told yet wait with it.
//
// A stream's times may jump. The packets after the jump tell what it was (app/time_jump.h):
// - a wrong time (a faulty recorder, a damaged broadcast: one header's time, over the frames it
//   covers) is put in place, where the stream's packets before and after it say;
// - a gap (sound or pictures that truly pause) is kept;
// - in a format whose clock may start again mid-file (transport and program streams, which
//   recordings and captures are joined in end to end; chained Ogg), a jump back, or ahead beyond
//   ten seconds, is the source's clock starting again. It is decided once for the source, at its
//   place in the file, judged on every stream's packets, and every stream takes the same shift from
//   there: the source goes on from where its furthest stream stood, its streams in step as the
//   source had them; a stream absent from a part keeps its place (its next packet comes later: a
//   gap), and one that first appears after the jump takes it too.
// Pure; used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

enum class ClockKind {
    Pictures,
    Sound,
    // Neither (subtitles, data, cover pictures): shifted with the source, never judged.
    Other,
};

// A packet's times, in the clock's unit; the decoding time is what is judged, else the
// presentation time (pictures' only within half a second: their decoding reorders them). Give
// pictures' decoding times only where the file states them: a demuxer's guesses from the
// presentation times follow a wrong one astray.
struct ClockPacket {
    int stream = 0;
    ClockKind kind = ClockKind::Other;
    std::optional<std::int64_t> pts;
    std::optional<std::int64_t> dts;
    // 0 when the packet does not say.
    std::int64_t duration = 0;
    // The period after which the file's times of its stream start over (2^33 ticks of a transport
    // stream's 90 kHz clock), or 0. A demuxer unwraps each stream's times on its own, so that a
    // stream whose times lie just below the turn where its clock starts again comes a whole
    // period away from the others.
    std::int64_t wrap = 0;
};

struct ClockSettings {
    // Units a second.
    std::int64_t second = 1'000'000;
    // The format lets the clock start again mid-file (FFmpeg's AVFMT_TS_DISCONT).
    bool breaks = false;
};

// Where a packet goes: its times (pts and dts alike) move by shift.
struct ClockPlacement {
    std::int64_t shift = 0;
    // Its own time was wrong and the shift puts it where its stream's packets say.
    bool wrongTime = false;
    // Its times lie beyond any clock (damage): they tell nothing and are to be dropped, so that
    // it follows on.
    bool timeless = false;
};

// Of a source's streams' stated starts (the times of their first packets), the one its timeline
// starts at: the earliest, leaving out those that lie more than a second before the time of the
// first packet read. A stream that first appears after the source's clock started again states
// its start on the later clock. None when no start qualifies. One unit for all; second: units a
// second.
std::optional<std::size_t> TimelineStart(const std::vector<std::optional<std::int64_t>>& starts,
                                         std::optional<std::int64_t> firstRead,
                                         std::int64_t second);

class SourceClock {
public:
    explicit SourceClock(ClockSettings settings);

    // The source's next packet.
    void Add(const ClockPacket& packet);
    // No packet comes after those added: the jumps that wait are told with what came.
    void End();
    // The oldest packet not taken yet has its place.
    bool Ready() const { return decided_ > 0; }
    // Takes the oldest packet's place; only when Ready().
    ClockPlacement Take();
    // Packets added and not taken.
    std::size_t Waiting() const { return entries_.size(); }

    // Reading starts again elsewhere in the file (a seek), where the timeline is at shift from the
    // source's own times: the packets that wait are dropped, the streams start afresh.
    void Restart(std::int64_t shift);
    // The shift of the source's timeline now: of the packets of the latest clock, none wrong.
    std::int64_t Shift() const { return shift_; }
    // Times the source's clock started again or jumped so far.
    int Breaks() const { return breaks_; }
    // Where the source's furthest stream ends on the timeline; none before its first timed packet.
    std::optional<std::int64_t> Reached() const { return end_; }
    // How far the stream's first packet in place was moved (its clock, or its own time that was
    // wrong); none before one is placed.
    std::optional<std::int64_t> FirstShift(int stream) const;
    // Every stream of the packets that wait already has a packet in place, and one is: the
    // streams stored so far have all started on the timeline.
    bool EveryStreamStarted() const;

private:
    struct Entry {
        ClockPacket packet;
        ClockPlacement placement;
    };
    // A jump a stream's times took where it had a gap, and when (in placements).
    struct Jump {
        std::int64_t from = 0;
        std::int64_t to = 0;
        std::uint64_t at = 0;
    };
    struct Stream {
        int id = 0;
        ClockKind kind = ClockKind::Other;
        // Where its next packet starts on the timeline; none before its first timed packet.
        std::optional<std::int64_t> next;
        // Its packets' usual length, from the latest that stated one.
        std::int64_t length = 0;
        // The start of its latest timed packet, and where its packets shown so far end.
        std::optional<std::int64_t> last;
        std::optional<std::int64_t> end;
        // The shift of its first timed packet in place.
        std::optional<std::int64_t> firstShift;
        // How far the other streams' latest packets lay past its latest when that was placed: how
        // the file stores it apart from them.
        std::optional<std::int64_t> lag;
        // Of its packets so far, their lengths summed.
        std::int64_t read = 0;
        // The other streams' read when its latest packet was placed, by slot.
        std::vector<std::int64_t> othersAt;
        // The placements so far when its latest packet was placed.
        std::uint64_t placedAt = 0;
        // How far its latest packet in place was moved, and whether for a time that was wrong.
        std::int64_t shift = 0;
        bool wrong = false;
        // The source clock's breaks when it last had a packet put in place (not a late one).
        int clock = 0;
        std::optional<Jump> jump;
    };
    // Where a stream's next packet is expected.
    struct Expectation {
        std::int64_t at = 0;
        // The source read on without it: only roughly where.
        bool absent = false;
    };
    struct Verdict {
        // Placed: where its time puts it; Gap: there too, after a gap in its stream.
        enum { Placed, Gap, Wrong, Jumped, Undecided } kind = Undecided;
        // Wrong: where the packet goes. Jumped (the clock): how far the new clock's times move.
        std::int64_t at = 0;
        // Wrong: the packet is a late one of the stretch its stream was on before the source's
        // clock jumped; its time was wrong only when theirs was.
        bool late = false;
    };

    void Advance();
    // Decides the place of the first undecided packet; false when the packets after it have not
    // told yet.
    bool Decide(std::size_t index);
    Verdict DecideTimed(std::size_t index, std::int64_t time);
    Verdict DecideFirst(std::size_t index, std::int64_t time);
    // The packet at index jumped to time from where its stream stood: its own stream's packets
    // after it tell a jump from a wrong time, and the other streams' show whether the source
    // jumped with it. clock: a jump the source's clock may make (back, or far ahead), decided for
    // the source: Jumped once the packets went on from it for a span. Otherwise a jump of the
    // stream's own: Placed (a gap) or Wrong.
    Verdict Judge(std::size_t index, std::int64_t time, std::int64_t from, bool clock);
    // The packets that wait show that the stream of the one at index has no more for now: the other
    // streams read on well past a span, or no more packets come.
    bool EndedAfter(std::size_t index) const;
    // Another stream's packets after the one at index jump from about from to about to.
    bool OtherJumpsAlike(std::size_t index, std::int64_t from, std::int64_t to) const;

    Stream& StreamOf(int id, ClockKind kind);
    const Stream* FindStream(int id) const;
    std::optional<Expectation> Expect(const Stream& stream) const;
    // The latest start the other streams' packets reached.
    std::optional<std::int64_t> OthersNow(const Stream& stream) const;
    std::optional<std::int64_t> JudgedTime(const ClockPacket& packet) const;
    // The time, or the time a wrap period away, whichever lies nearest reference.
    static std::int64_t Unwrapped(const ClockPacket& packet, std::int64_t time,
                                  std::int64_t reference);
    // Judged on a presentation time that decoding reorders.
    static bool Reordered(const ClockPacket& packet);
    std::int64_t LengthOf(const Stream& stream, const ClockPacket& packet) const;
    // The most a difference from where the stream stands may be and count as no jump.
    bool Near(const Stream& stream, std::int64_t difference, std::int64_t length, bool absent,
              bool reordered) const;
    // The packet at index goes to time on the timeline. late: it is one of the clock before the
    // latest jump that the file gave out after it, which tells nothing of where its stream is now.
    void Place(std::size_t index, std::int64_t time, bool wrong, bool late = false);
    void PlaceUntimed(std::size_t index);
    std::int64_t Seconds(double seconds) const;

    const ClockSettings settings_;
    std::deque<Entry> entries_;
    // entries_[0, decided_) have their place.
    std::size_t decided_ = 0;
    bool ended_ = false;
    std::vector<Stream> streams_;
    std::int64_t shift_ = 0;
    // The shift before the latest jump of the clock.
    std::int64_t previousShift_ = 0;
    int breaks_ = 0;
    // The latest start and end any packet of pictures or sound reached on the timeline.
    std::optional<std::int64_t> now_;
    std::optional<std::int64_t> end_;
    // Packets placed so far.
    std::uint64_t placements_ = 0;
};
