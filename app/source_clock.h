#pragma once
// The clock of one source: where each of its packets lies on the one timeline that all its streams
// share. The packets come in file order, before decoding, and go out in the same order once their
// place is decided; those after a packet whose place is not decided yet wait with it. The model
// is written down in docs/clock-model.md; this code reads as that page.
// Pure; used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

enum class ClockKind {
    Pictures,
    Sound,
    // Neither (subtitles, data, cover pictures): moved with the source, never judged.
    Other,
};

// A packet's times, in the clock's unit.
struct ClockPacket {
    int stream = 0;
    ClockKind kind = ClockKind::Other;
    std::optional<std::int64_t> pts;
    std::optional<std::int64_t> dts;
    // 0 when the packet does not say.
    std::int64_t duration = 0;
    // The period after which the file's times of its stream start over (2^33 ticks of a transport
    // stream's 90 kHz clock), or 0.
    std::int64_t wrap = 0;
    // Its bytes, for the bound on reading ahead.
    std::int64_t size = 0;
    // The demuxer marks it a key packet: a coded stretch of pictures starts at one.
    bool key = false;
};

struct ClockSettings {
    // Units a second.
    std::int64_t second = 1'000'000;
    // The format lets the clock start again mid-file (FFmpeg's AVFMT_TS_DISCONT: transport and
    // program streams, Ogg).
    bool breaks = false;
};

// How far a source is read ahead of what its clock placed, at most: for a jump to be told, and at
// the start for every stream stored there to have its first packet placed. Whichever comes first.
struct ClockReadAhead {
    static constexpr std::size_t kPackets = 4096;
    static constexpr std::int64_t kBytes = std::int64_t{32} << 20;
    static constexpr double kSeconds = 10;
};

// Where a packet goes: its times (pts and dts alike) move by shift.
struct ClockPlacement {
    std::int64_t shift = 0;
    // Its own time was wrong and the shift puts it where its stream's packets say.
    bool wrongTime = false;
    // Its times tell nothing (damage): they are to be dropped, so that it follows on.
    bool timeless = false;
};

// What the clock is told of a packet, from what its demuxer gives, one rule for every reader of a
// source: times already in the clock's unit, none where the demuxer gives none.
struct ClockPacketFacts {
    int stream = 0;
    bool pictures = false;
    bool sound = false;
    // A cover picture: one still, not a stream of pictures.
    bool attachedPicture = false;
    std::optional<std::int64_t> pts;
    std::optional<std::int64_t> dts;
    std::int64_t duration = 0;
    std::int64_t wrap = 0;
    std::int64_t size = 0;
    bool key = false;
    // The stream's codec by its FFmpeg name, and the packet's bytes (size of them): a codec's
    // headers that a chained file sends again where a link begins carry no sound or picture, and
    // times of their own.
    const char* codec = nullptr;
    const std::uint8_t* data = nullptr;
};
ClockKind ClockKindOf(bool pictures, bool sound, bool attachedPicture);
// Whether the packet is one of the codec's headers sent within the stream (Theora, Vorbis, Opus).
bool IsInBandHeader(const char* codec, const std::uint8_t* data, std::int64_t size);
ClockPacket ClockPacketOf(const ClockPacketFacts& facts);

// Where a source's timeline starts: of its streams' stated starts (the times of their first
// packets, in the clock's unit), each moved by how far the clock moved that stream's first packet
// (FirstShift), the earliest; a stream the clock has not placed yet counts as stated, unless that
// lies more than a second before the earliest moved start (it states its start on a clock before
// a restart). None when no stream states a start.
struct StatedStart {
    std::optional<std::int64_t> start;
    std::optional<std::int64_t> firstShift;
};
std::optional<std::int64_t> TimelineStart(const std::vector<StatedStart>& streams,
                                          std::int64_t second);

class SourceClock {
public:
    explicit SourceClock(ClockSettings settings);

    // The source's next packet.
    void Add(const ClockPacket& packet);
    // No packet comes after those added: the questions that wait are answered with what came.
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
    // The source's offset now: what its times move by on the timeline.
    std::int64_t Shift() const { return offset_; }
    // Times the source's clock started again so far.
    int Breaks() const { return breaks_; }
    // Times a stream's clock seemed to start again, whether it did or wrong times came: a
    // source with any states a length its times do not bear out.
    int Leaps() const { return leaps_; }
    // Where the source's furthest stream ends on the timeline; none before its first timed packet.
    std::optional<std::int64_t> Reached() const { return end_; }
    // How far the stream's first timed packet was moved; none before one is placed.
    std::optional<std::int64_t> FirstShift(int stream) const;
    // The streams stored so far have all had their first packet placed, or reading ahead met its
    // bound (ClockReadAhead), or the source ended: where its timeline starts is known.
    bool Started() const;

private:
    enum class Jump {
        // Further ahead than the bound, or back, where the source's clock may start again.
        Restart,
        // Ahead, within the bound (or anywhere the clock cannot start again): a gap.
        Gap,
        // Back, where the clock cannot start again.
        Back,
        // A stream's first packets: whether their times hold, what follows tells.
        First,
    };
    enum class Verdict {
        None,
        // Placed at target, its own time having been wrong.
        Wrong,
        // The jump stands: the source's offset moves by move (a restart), or the packet keeps
        // its time (a gap).
        Real,
    };
    struct Entry {
        ClockPacket packet;
        ClockPlacement placement;
        Verdict verdict = Verdict::None;
        std::int64_t target = 0;
        // With Real: a restart's move of the source's offset, and whether its jump was only read
        // across the wrap.
        std::optional<std::int64_t> move;
        bool moveWrapped = false;
        // What it counts for in its stream's reading ahead.
        std::int64_t ahead = 0;
        // Its jump was counted among the leaps (its question may be asked twice).
        bool leapt = false;
    };
    struct Stream {
        int id = 0;
        ClockKind kind = ClockKind::Other;
        // Where its next packet is due on the timeline; none before its first timed packet.
        std::optional<std::int64_t> line;
        // Its latest timed packet's time on the timeline, and where its packets shown end.
        std::optional<std::int64_t> last;
        std::optional<std::int64_t> end;
        // Where the file stands at its latest packet: as far as its packets were shown.
        std::optional<std::int64_t> shownLast;
        // Its packets' usual length, and its untimed packets since its latest timed one.
        std::int64_t length = 0;
        int untimed = 0;
        // Its latest timed packet was judged on its presentation time.
        bool reordered = false;
        std::optional<std::int64_t> firstShift;
        // The file's time of its first packet whose time held, and of where its latest jump that
        // stood landed: where parts written alike start their clocks.
        std::optional<std::int64_t> firstTime;
        std::optional<std::int64_t> startedAt;
        // Its only packet so far started a clock of its own where the source stood: where it is
        // due is a guess, not its own clock's word.
        bool guessed = false;
        // The source's breaks when it last placed a packet on the latest offset, and the shift of
        // its latest packet whose time held.
        int segment = 0;
        std::int64_t shift = 0;
        // How far reading that packet across the wrapping clock moved it from the file's time
        // and the source's offset.
        std::int64_t turn = 0;
        // The lengths of its packets added and not taken.
        std::int64_t ahead = 0;
        // The placements so far when it last placed a packet, and its latest jump that stood (by
        // how much, to where, and when).
        std::uint64_t placedAt = 0;
        std::optional<std::int64_t> jumpedBy;
        std::int64_t jumpedTo = 0;
        std::uint64_t jumpedAt = 0;
        // Its latest jump that came back (a wrong time, a stretch of another clock), when, and
        // from where.
        std::optional<std::int64_t> returnedBy;
        std::uint64_t returnedAt = 0;
        std::int64_t returnedFrom = 0;
    };
    // What one stream's packets did while a question waits: where they were due (from its line,
    // or from its first packet met), how much they covered, and the first jump they made.
    struct Track {
        int stream = 0;
        std::optional<std::int64_t> due;
        // How much of it was read since the asked stream last went on along its line.
        std::int64_t read = 0;
        std::optional<std::int64_t> jumpedBy;
        std::optional<std::int64_t> jumpedTo;
        // Its first packet met on the new clock of a restart asked about, as placed unmoved, and
        // whether its packets went on from it.
        std::optional<std::int64_t> firstNew;
        std::int64_t firstShown = 0;
        // That packet's length (its stream may have placed none yet).
        std::int64_t firstLength = 0;
        // How far from where the asked stream's packets had reached it was stored, as shown.
        std::int64_t firstLag = 0;
        // Where it was due just before that packet, having gone on along the clock it was on.
        std::optional<std::int64_t> dueBeforeNew;
        // Where its packets met are shown to end, and where its latest stands (pictures that
        // decoding orders: the latest shown so far).
        std::optional<std::int64_t> shownEnd;
        std::optional<std::int64_t> latest;
        // Where its packets met before it jumped are shown to end.
        std::optional<std::int64_t> oldEnd;
        // Its latest packet was judged on its presentation time.
        bool reordered = false;
        // Its first timed packet after the packet asked about was counted.
        bool voted = false;
        // Its latest packet was read after its jump.
        bool afterJump = false;
        // Where it jumped again, from the new clock; none while it holds to its jump.
        std::optional<std::int64_t> leftTo;
        // It jumped again, and that jump only a restart explains.
        bool brokeAgain = false;
    };
    // A jump of one stream, waiting for what comes after it to tell what it was.
    struct Question {
        std::size_t index = 0;
        int stream = 0;
        Jump jump = Jump::Gap;
        // Where the stream stood (its line, or roughly: where the source stands) and where it
        // jumped to.
        std::int64_t from = 0;
        std::int64_t to = 0;
        bool rough = false;
        // A stream's first packet near where the source stands that the file gives a period of
        // the wrapping clock away from the latest packets.
        bool firstAcross = false;
        // The stream has no place of its own on the source's clock to come back to: its first
        // packet, or one after a restart that it stood before.
        bool crossed = false;
        // The file gives the jump's time a whole period of the wrapping clock away from where the
        // stream stood: only read across the wrap does it land near (a wrong time below zero).
        bool wrapped = false;
        // Where the file gives it, less where it was read (a period of the wrapping clock).
        std::int64_t period = 0;
        // The stream's packets' lengths since the jump (counting its own).
        std::int64_t covered = 0;
        // A stream's first packets asked about, up to the entry where it then jumped.
        std::optional<std::size_t> firstRun;
        std::int64_t firstCovered = 0;
        // Its first packets after the first one.
        int firstPackets = 0;
        // How far the other streams had read past the packets asked about where the file stores
        // them (their lag: the nearest of those stored among them), and past the packet the
        // stream jumped at after its first ones.
        std::optional<std::int64_t> storedLag;
        std::optional<std::int64_t> jumpLag;
        // storedLag as it stood at the asked stream's latest packet: what was stored among them,
        // not only after the last.
        std::optional<std::int64_t> storedLagAmong;
        // The time of the other streams' packet met last, and of the last one fed after the
        // packet asked about.
        std::optional<std::int64_t> others;
        // The other streams' packet placed last before the one asked about, and how many of
        // theirs after it stayed where the asked stream stood or went where it jumped.
        std::optional<std::int64_t> othersBefore;
        int othersStayed = 0;
        int othersMoved = 0;
        // The stream's latest timed packet on the new line, its untimed packets since, and the
        // length of its packets learned from their times where they state none.
        std::int64_t lastTime = 0;
        // As far as its packets since the jump are shown, and how many came after the jump.
        std::int64_t reach = 0;
        // Where the stream jumped again after its jump, leaving the place it went to.
        std::optional<std::int64_t> leftTo;
        int packets = 0;
        bool reordered = false;
        int untimed = 0;
        // The packet where the stream came back, and its time, while the next other stream's
        // packet tells whether the source started again there.
        std::optional<std::size_t> returning;
        std::int64_t returnedTo = 0;
        std::int64_t estimate = 0;
        std::vector<Track> tracks;
        std::size_t fed = 0;
    };
    enum class Outcome {
        // A packet of the stream came back to where it stood: the jump was a wrong time.
        Returned,
        // Another stream jumped alike: the whole source jumped.
        Alike,
        // The stream went on from the jump for the span, or jumped again elsewhere.
        Followed,
        // Nothing told: the stream ended, paused, or reading ahead met its bound.
        Unanswered,
    };

    void Advance();
    // Decides entries_[decided_]: false when it opened a question instead.
    bool Decide();
    void Ask(Question question);
    void Feed(std::size_t index);
    Track& TrackOf(int stream);
    // The track's stream jumped and did not come back from it (as far as read).
    bool JumpStands(const Track& track) const;
    // Another stream's packets jumped as this one did: the whole source jumped.
    bool Alike() const;
    // A jump by this much is as far as one by jump; JumpsAsFar: as the asked stream's.
    bool AsFar(std::int64_t by, std::int64_t jump) const;
    bool JumpsAsFar(std::int64_t by) const;
    // Another stream's clock started again since the jump; Breaks: a jump by this much is
    // one only the clock starting again explains.
    bool OthersBroke() const;
    bool Breaks(std::int64_t jump) const;
    // The track's first jump while the question waits was one only a restart explains; where
    // another stream's was, to within `within` of at.
    bool StartedAgain(const Track& track) const;
    // straightAway: its first packet met after the asked one was already on the new clock.
    bool OthersStartedAgainNear(std::int64_t at, std::int64_t within,
                                bool straightAway = false) const;
    // Whether the other streams' packets around the one asked about stayed where its stream stood
    // (true) or went where it jumped (false); none when nothing tells.
    std::optional<bool> OthersStayed() const;
    // Which place of the stream's packets asked about ends where the other streams end: put back
    // where it stood, or where they stand (the nearer of the two, within a packet).
    enum class Ending { Apart, PutBack, AsTheyStand };
    Ending EndingWithTheOthers(const Question& question) const;
    // The asked stream's packets are no more than a run of wrong headers spans.
    static bool FewHeaders(const Stream& asked, const Question& question);
    // Another stream came back from a jump alike since the asked stream's packet before: by how
    // far it had jumped.
    std::optional<std::int64_t> ReturnedAlike() const;
    // Where the file stores the packets asked about tells: beside the other streams' packets of
    // their own times (true) or of the times they jumped from (false); none when nothing tells.
    std::optional<bool> StoredInPlace() const;
    // Of the streams that placed a timed packet and that keep holds for, the one that placed last.
    template <typename Keep>
    const Stream* LatestPlaced(Keep keep) const;
    // How far reading across the wrap moved the latest packet placed on the latest offset.
    std::optional<std::int64_t> LatestTurn() const;
    // The time of the other streams' packet placed last (sinceOwn: when it was placed after the
    // stream's latest): where the file stores the stream's next packet.
    std::optional<std::int64_t> OthersPlaced(int stream, bool sinceOwn) const;
    void Answer(Outcome outcome, std::size_t until);
    // Sets the verdict Wrong on the stream's timed packets in entries_[from, until), placed one
    // after the other from at.
    void PlaceRunAt(int stream, std::size_t from, std::size_t until, std::int64_t at);
    // The stream's packets asked about, up to until, had a wrong time (or were a stretch of
    // another clock): they go where it stood. othersBroke: another stream's clock started again
    // while the question waited.
    void CameBack(const Question& question, std::size_t until, std::optional<std::int64_t> alike,
                  bool othersBroke);
    // The packet at until, back from a stretch of another clock that was put back to end at end:
    // see the .cpp.
    void ResumeAfter(const Question& question, std::size_t until, std::int64_t end);
    // The stream's first packet after the jump asked about lies on its new clock, as files store
    // their streams; OthersOnNewClock: some other stream's does.
    bool OnNewClock(const Question& question, const Track& track) const;
    bool OthersOnNewClock(const Question& question) const;
    // The stream's packets went on from its first one on the new clock, as far as the asked
    // stream's did.
    bool WentOn(const Question& question, const Track& track) const;
    // The shift a restart moves the source's offset by: its new clock's start where the content
    // of the source's latest part ended.
    std::int64_t RestartMove(const Question& question) const;
    // The shift at the asked stream's first packets where they start a clock that another stream
    // then started again to (see the .cpp); none otherwise.
    std::optional<std::int64_t> FirstRestartMove() const;

    Stream& StreamOf(int id, ClockKind kind);
    const Stream* FindStream(int id) const;
    std::optional<std::int64_t> JudgedTime(const ClockPacket& packet) const;
    // Read at time, the packet lies a period of the wrapping clock from where the file gives it
    // (given), unlike the packets whose reading turned by turn.
    bool AcrossTheWrap(const ClockPacket& packet, std::int64_t given, std::int64_t time,
                       std::optional<std::int64_t> turn) const;
    std::int64_t Unwrapped(const ClockPacket& packet, std::int64_t time,
                           std::int64_t reference) const;
    std::int64_t LengthOf(const Stream& stream, const ClockPacket& packet) const;
    bool Reordered(const ClockPacket& packet) const;
    // Where a packet placed with its judged time at time is shown.
    std::int64_t Shown(const ClockPacket& packet, std::int64_t time) const;
    // Whether a time off by difference from where the stream is due is no jump.
    bool Near(const Stream& stream, const ClockPacket& packet, std::int64_t difference) const;
    // Whether a time off by difference from where the stream is due takes the clock starting
    // again to explain: back, or further ahead than the bound, where the format lets it.
    bool Breaking(const Stream& stream, const ClockPacket& packet, std::int64_t difference) const;
    // Whether the stream was absent across a restart: its line tells nothing of where it is due.
    bool Absent(const Stream& stream) const;
    std::int64_t Seconds(double seconds) const;

    // late: a packet of the clock before the latest restart that the file stores after it.
    // learn: its time tells its stream's usual length.
    void Place(std::size_t index, std::int64_t time, bool wrong, bool late, bool learn);
    void PlaceUntimed(std::size_t index, bool timeless);
    void Break(std::int64_t move);

    const ClockSettings settings_;
    std::deque<Entry> entries_;
    // entries_[0, decided_) have their place.
    std::size_t decided_ = 0;
    std::optional<Question> question_;
    bool ended_ = false;
    std::vector<Stream> streams_;
    std::int64_t offset_ = 0;
    int breaks_ = 0;
    int leaps_ = 0;
    // The latest time any packet of pictures or sound was placed at, and where they end.
    std::optional<std::int64_t> position_;
    std::optional<std::int64_t> end_;
    // Packets placed so far, and when the offset last moved.
    std::uint64_t placements_ = 0;
    std::uint64_t brokeAt_ = 0;
    // Where the pictures and sound placed on the latest offset start, as shown: the latest
    // part's start.
    std::optional<std::int64_t> partStart_;
    // The offset last moved for a jump only read across the wrap.
    bool brokeWrapped_ = false;
    // The bytes of the packets waiting.
    std::int64_t waitingBytes_ = 0;
};
