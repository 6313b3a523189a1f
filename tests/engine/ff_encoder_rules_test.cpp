#include "engine/ff_encoder_rules.h"

#include "engine/ff_audio_placement.h"
#include "engine/ff_packet_timestamps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

TEST(FfEncoderRules, FitFrameSizeFollowsTheZoomRule) {
    struct Case {
        int boxW, boxH, srcW, srcH, zoom;
        FfFrameSize expected;
    };
    const Case cases[] = {
        {640, 480, 1920, 1080, 1, {640, 360}}, {640, 480, 1920, 1080, 2, {852, 480}},
        {640, 480, 1920, 1080, 3, {640, 360}}, {640, 480, 1920, 1080, 0, {640, 480}},
        {500, 500, 1280, 720, 3, {500, 280}},   // 281 rounds down to even
        {480, 480, 640, 1280, 3, {240, 480}},   // a tall source fits the height
        {0, 480, 1921, 1081, 1, {1920, 1080}},  // no box: the source size, made even
        {7, 5, 1920, 1080, 0, {6, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitFrameSize(c.boxW, c.boxH, c.srcW, c.srcH, c.zoom), c.expected)
            << c.boxW << "x" << c.boxH << " from " << c.srcW << "x" << c.srcH << " zoom " << c.zoom;
    }
}

TEST(FfEncoderRules, SampleRateBecomesTheNearestSupportedOne) {
    const int listed[] = {44100, 48000, 0};
    const int opus[] = {48000, 24000, 16000, 12000, 8000, 0};
    EXPECT_EQ(NearestSampleRate(96000, listed), 48000);
    EXPECT_EQ(NearestSampleRate(8000, listed), 44100);  // below every listed rate: never 0
    EXPECT_EQ(NearestSampleRate(44100, listed), 44100);
    EXPECT_EQ(NearestSampleRate(46050, listed), 48000);  // a tie goes up
    EXPECT_EQ(NearestSampleRate(44100, opus), 48000);
    EXPECT_EQ(NearestSampleRate(22050, opus), 24000);
    EXPECT_EQ(NearestSampleRate(11025, nullptr), 11025);

    EXPECT_EQ(FlvSampleRate(48000), 44100);
    EXPECT_EQ(FlvSampleRate(12000), 11025);
    EXPECT_EQ(FlvSampleRate(16000), 22050);
    EXPECT_EQ(FlvSampleRate(22050), 22050);
}

TEST(FfEncoderRules, BitRates) {
    EXPECT_EQ(SnapLayer2BitRate(200000, 44100), 224000);
    EXPECT_EQ(SnapLayer2BitRate(200000, 22050), 160000);
    EXPECT_EQ(SnapLayer2BitRate(192000, 48000), 192000);
    EXPECT_EQ(SnapLayer2BitRate(999000, 48000), 384000);  // past the table: its last entry

    EXPECT_EQ(CapAacBitRate(2, 44100, 600000), 529199);
    EXPECT_EQ(CapAacBitRate(2, 44100, 128000), 128000);
    EXPECT_EQ(CapAacBitRate(2, 0, 128000), 128000);  // no division by a rate of 0

    FfStreamVideo video;
    video.mode = RateModeAverageBitRate;
    video.mode_value = 800;  // kbit/s
    EXPECT_EQ(VideoBitRate(video), 800000);
    video.mode = RateModeConstantBitRate;
    video.mode_value = 1200000;  // the track settings already carry bit/s
    EXPECT_EQ(VideoBitRate(video), 1200000);
}

TEST(FfEncoderRules, SampleFormatFallsBackInPreferenceOrder) {
    const AVSampleFormat s16Only[] = {AV_SAMPLE_FMT_S32, AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_NONE};
    const AVSampleFormat u8Only[] = {AV_SAMPLE_FMT_U8, AV_SAMPLE_FMT_NONE};
    const AVSampleFormat none[] = {AV_SAMPLE_FMT_NONE};
    EXPECT_EQ(PreferredSampleFormat(AV_SAMPLE_FMT_S32, s16Only), AV_SAMPLE_FMT_S32);
    EXPECT_EQ(PreferredSampleFormat(AV_SAMPLE_FMT_FLTP, s16Only), AV_SAMPLE_FMT_S16);
    EXPECT_EQ(PreferredSampleFormat(AV_SAMPLE_FMT_FLTP, u8Only), AV_SAMPLE_FMT_U8);
    EXPECT_EQ(PreferredSampleFormat(AV_SAMPLE_FMT_FLTP, none), -1);
    EXPECT_EQ(PreferredSampleFormat(AV_SAMPLE_FMT_DBL, nullptr), AV_SAMPLE_FMT_DBL);
}

TEST(FfPacketTimestamps, RaisesDtsAndKeepsPtsAtOrAboveIt) {
    constexpr std::int64_t none = AV_NOPTS_VALUE;
    struct Case {
        std::int64_t pts, dts, last;
        bool nonStrict;
        std::int64_t expectedPts, expectedDts;
    };
    const Case cases[] = {
        {10, 10, 9, false, 10, 10},   // in order: untouched
        {10, 10, 10, false, 11, 11},  // same dts twice: one up
        {10, 10, 10, true, 10, 10},   // a muxer that takes equal dts
        {12, 10, 10, false, 12, 11},  // pts already above the new dts stays
        {8, 10, 5, false, 10, 10},    // pts below dts: raised to dts instead of refused
        {8, 10, 12, false, 13, 13},   // pts below dts and dts raised: pts follows
        {none, 10, 10, false, none, 11}, {5, none, 10, false, 5, none},
    };
    for (const Case& c : cases) {
        std::int64_t pts = c.pts, dts = c.dts;
        RaiseMuxTimestamps(pts, dts, c.last, c.nonStrict);
        EXPECT_EQ(pts, c.expectedPts) << c.pts << "/" << c.dts << " after " << c.last;
        EXPECT_EQ(dts, c.expectedDts) << c.pts << "/" << c.dts << " after " << c.last;
    }
}

TEST(FfAudioPlacement, FillsGapsAndCutsOverlapsBeyondTheTolerance) {
    // 48000 Hz: a tolerance of 20 ms, frames of 1024 samples.
    constexpr std::int64_t tolerance = 960, frame = 1024, second = 48000;
    constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* name;
        std::int64_t expected, written;
        std::int64_t silence, skip;
    };
    const Case cases[] = {
        {"in place", 48000, 48000, 0, 0},
        {"late by the tolerance", 48960, 48000, 0, 0},
        {"early by the tolerance", 47040, 48000, 0, 0},
        {"a gap", 120000, 48000, 72000, 0},
        {"a late start", 48000, 0, 48000, 0},
        {"overlapping part of the frame", 47000, 48000, 0, 1000},
        // Overlaps are cut as far as the whole frame, so that none carries over to the next.
        {"behind its whole length", 48000 - frame, 48000, 0, frame},
        {"behind a second", 48000 - second, 48000, 0, frame},
        {"behind more than a second", 48000 - second - 1, 48000, 0, 0},
        {"far behind anything", least, 48000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FfAudioPlace place = PlaceAudioFrame(c.expected, c.written, frame, tolerance, second);
        EXPECT_EQ(place.silence, c.silence);
        EXPECT_EQ(place.skip, c.skip);
    }
}

}  // namespace
