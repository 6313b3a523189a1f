// Recordings joined byte for byte, each part's clock starting anew: however short the parts and
// however many, every part's pictures and sound are kept, one part right after the other, each
// part's sound with its own pictures.

#include "engine/ff_transcoder.h"

#include "engine/ff_api.h"
#include "tests/engine/ff_conversion_checks.h"
#include "tests/engine/ff_marked_seconds.h"
#include "tests/engine/ff_test_libraries.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace test;

const std::string kTransportAac =
    "-c:v libx264 -preset ultrafast -g 25 -c:a aac -b:a 128k -f mpegts";
const std::string kTransportMp2 = "-c:v libx264 -preset ultrafast -g 25 -c:a mp2 -f mpegts";
const std::string kProgram = "-c:v mpeg2video -q:v 4 -c:a mp2 -f vob";

// Sound and pictures stay together to within this at every mark; no silence this long or longer
// is heard (MarkedTimeline's quiet stretches are 50 ms or more).
constexpr double kInStep = 0.1;

class FfJoinedPartsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(BindSystemFfmpeg());
        g_ffUtil.av_log_set_level(AV_LOG_QUIET);
    }

    // The source converted as the MP4 preset converts it, measured.
    MarkedTimeline ConvertToMp4(const std::filesystem::path& source, bool withSound = true) {
        const PresetCase& mp4 = FindPreset("MP4");
        const std::filesystem::path target = dir.path() / "out.mp4";
        const Outcome run = Convert(source, target, VideoOf(mp4), AudioOf(mp4), mp4.muxer);
        EXPECT_EQ(run.errorCode, 0) << run.errorText;
        return MeasureMarkedTimeline(target, withSound);
    }

    TempDir dir;
};

struct JoinCase {
    const char* name;
    std::vector<MarkedRecording> parts;
};

// Every part of the join kept whole and in step, one right after the other, with no silence
// between; the sound ends within endsApart of the pictures.
void ExpectJoinedInStep(const JoinCase& join, const MarkedTimeline& got, double endsApart) {
    std::vector<double> seconds;
    double shown = 0;
    for (const MarkedRecording& r : join.parts) {
        seconds.push_back(r.part.seconds);
        shown += PicturesSeconds(r.part.seconds);
    }
    EXPECT_EQ(got.pictures.size(), static_cast<std::size_t>(std::lround(shown * 25))) << got;
    ExpectMarksInStep(got, MarksOfPartsInARow(seconds), kInStep);
    EXPECT_TRUE(got.quiet.empty()) << got;
    EXPECT_NEAR(got.pictureEnd, shown, 1e-3) << got;
    EXPECT_NEAR(got.soundEnd, got.pictureEnd, endsApart) << got;
}

TEST_F(FfJoinedPartsTest, PartsShorterThanASecondKeepTheirPicturesAndSoundInStep) {
    const auto three = [](const char* colour, const std::string& codecs) {
        return MarkedRecording{{3, colour, 300}, codecs};
    };
    const auto middle = [](double seconds, const std::string& codecs) {
        return MarkedRecording{{seconds, "blue", 500}, codecs};
    };
    std::vector<MarkedRecording> tenShort;
    for (int i = 0; i < 10; ++i)
        tenShort.push_back({{0.6, i % 2 ? "blue" : "green", i % 2 ? 500 : 700}, kTransportAac});
    const JoinCase joins[] = {
        {"0.6 s between 3 s parts",
         {three("red", kTransportAac), middle(0.6, kTransportAac), three("yellow", kTransportAac)}},
        {"0.5 s between 3 s parts",
         {three("red", kTransportAac), middle(0.5, kTransportAac), three("yellow", kTransportAac)}},
        {"0.3 s between 3 s parts",
         {three("red", kTransportAac), middle(0.3, kTransportAac), three("yellow", kTransportAac)}},
        {"ten 0.6 s parts", tenShort},
        {"0.6 s between 3 s parts, program streams",
         {three("red", kProgram), middle(0.6, kProgram), three("yellow", kProgram)}},
    };
    for (const JoinCase& join : joins) {
        SCOPED_TRACE(join.name);
        const std::filesystem::path source = dir.path() / "joined";
        JoinMarkedRecordings(join.parts, dir.path(), source);
        ExpectJoinedInStep(join, ConvertToMp4(source), kInStep);
    }
}

TEST_F(FfJoinedPartsTest, ManyJoinsLeaveTheSoundNeitherAheadNorBehind) {
    // Twenty joins: were a join to cost the sound or the pictures a few milliseconds, the last
    // parts would be out of step and the sound would end apart from the pictures.
    const auto twenty = [](const std::string& codecs, bool unrelatedClocks) {
        std::vector<MarkedRecording> parts;
        for (int i = 0; i < 20; ++i) {
            // Clocks that jump by an hour, by tens of thousands of seconds, forward and back.
            static const char* const kOffsets[] = {"0", "3600", "40000", "700"};
            const std::string clock = unrelatedClocks
                                          ? std::string(" -output_ts_offset ") + kOffsets[i % 4]
                                          : "";
            parts.push_back({{2}, codecs + clock});
        }
        return parts;
    };
    const JoinCase joins[] = {
        {"transport streams, AAC", twenty(kTransportAac, false)},
        {"transport streams, MPEG audio", twenty(kTransportMp2, false)},
        {"transport streams on unrelated clocks", twenty(kTransportAac, true)},
        {"program streams", twenty(kProgram, false)},
    };
    for (const JoinCase& join : joins) {
        SCOPED_TRACE(join.name);
        const std::filesystem::path source = dir.path() / "joined";
        JoinMarkedRecordings(join.parts, dir.path(), source);
        // The source's last frame of sound, and the output's, may each run on past the pictures
        // by up to its length.
        ExpectJoinedInStep(join, ConvertToMp4(source), 0.05);
    }
}

TEST_F(FfJoinedPartsTest, AChainedOggFilesLinksFollowOneAnother) {
    // Ogg links of the same streams (the same serial numbers), whose clocks each start at 0: the
    // demuxer reads on through the second link, which belongs right after the first. Pictures
    // alone it reads on whatever the serial numbers. The white pictures let the test picture show
    // through, so that no two are alike and Theora's encoder keeps every one.
    const std::string withSound = "-c:v libtheora -q:v 7 -c:a libvorbis -fflags +bitexact -f ogg";
    const std::string picturesOnly = "-an -c:v libtheora -q:v 7 -fflags +bitexact -f ogg";
    const auto link = [](const char* colour, const std::string& codecs, int serials) {
        MarkedPart part{3, colour, 300};
        part.flashOpacity = 0.9;
        return MarkedRecording{part, codecs + " -serial_offset " + std::to_string(serials)};
    };
    const struct {
        JoinCase join;
        bool sound;
    } chains[] = {
        {{"sound and pictures, the same streams",
          {link("red", withSound, 0), link("yellow", withSound, 0)}},
         true},
        {{"pictures only, the same streams",
          {link("red", picturesOnly, 0), link("yellow", picturesOnly, 0)}},
         false},
        {{"pictures only, other streams",
          {link("red", picturesOnly, 0), link("yellow", picturesOnly, 10)}},
         false},
    };
    for (const auto& chain : chains) {
        SCOPED_TRACE(chain.join.name);
        const std::filesystem::path source = dir.path() / "chained.ogv";
        JoinMarkedRecordings(chain.join.parts, dir.path(), source);
        const MarkedTimeline got = ConvertToMp4(source, chain.sound);
        if (chain.sound) {
            ExpectJoinedInStep(chain.join, got, kInStep);
        } else {
            EXPECT_EQ(got.pictures.size(), 150u) << got;
            ExpectMarks(got, MarksOfPartsInARow({3, 3}), {}, kInStep);
            EXPECT_NEAR(got.pictureEnd, 6, 1e-3) << got;
        }
    }
}

TEST_F(FfJoinedPartsTest, PicturesTheirEncoderLeftOutAsRepeatsLeaveTheirTimesEmpty) {
    // Theora's encoder leaves out a picture just like the one before: of each second's three white
    // pictures only the first is stored, and the next picture comes 0.12 s after it. Each such
    // stretch is kept where it is, the last as the first.
    const std::filesystem::path source = dir.path() / "repeats.ogv";
    MakeMarkedPart({3}, "-c:v libtheora -q:v 7 -c:a libvorbis", source);
    const MarkedTimeline original = MeasureMarkedTimeline(source);
    ASSERT_EQ(original.pictures.size(), 75u - 3 * 2) << original;
    const MarkedTimeline got = ConvertToMp4(source);
    ASSERT_EQ(got.pictures.size(), original.pictures.size()) << got;
    const auto moved = std::mismatch(
        got.pictures.begin(), got.pictures.end(), original.pictures.begin(),
        [](double out, double in) { return std::fabs(out - in) < 1e-3; });
    EXPECT_TRUE(moved.first == got.pictures.end())
        << "picture " << moved.first - got.pictures.begin() << " at " << *moved.first << " s, not "
        << *moved.second << " s; " << got;
    ExpectMarksInStep(got, {0, 1, 2}, kInStep);
}

}  // namespace
