/*
 * Probes generated clips through FfInfo and compares the result with the description each clip was
 * made from. The fixture binds the FFmpeg libraries before its first test, while the duration test
 * needs no libraries because it fills an FfInfo by hand. A table and a few helpers translate muxer
 * and codec names into the ones FFmpeg reports, so one loop can check every clip. Further tests
 * cover walking the streams, input that must fail, unusual paths, parallel probing and
 * interruption.
 */
#include "engine/ff_info.h"

#include "engine/ff_api.h"
#include "platform/wide_path.h"
#include "tests/engine/ff_test_libraries.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>
#include <thread>

namespace {

class FfInfoTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the binding is complete before the parallel
    // test starts its threads.
    static void SetUpTestSuite() { ASSERT_TRUE(test::BindSystemFfmpeg()); }
};

// The demuxer FFmpeg picks for each muxer the clips are written with.
const std::map<std::string, std::string> kDemuxer = {
    {"mp4", "mov,mp4,m4a,3gp,3g2,mj2"},
    {"ipod", "mov,mp4,m4a,3gp,3g2,mj2"},
    {"mov", "mov,mp4,m4a,3gp,3g2,mj2"},
    {"matroska", "matroska,webm"},
    {"webm", "matroska,webm"},
    {"avi", "avi"},
    {"mpegts", "mpegts"},
    {"flv", "flv"},
    {"asf", "asf"},
    {"ogg", "ogg"},
    {"mp3", "mp3"},
    {"wav", "wav"},
    {"flac", "flac"},
};

// The decoder FFmpeg prefers for a codec, where its name differs from the codec's.
std::string DecoderName(const std::string& codec) {
    if (codec == "mp3") return "mp3float";
    if (codec == "flv1") return "flv";
    // Every other name passes through unchanged. A new clip whose decoder is named differently
    // from its codec needs a line above.
    return codec;
}

std::string Lower(std::string text) {
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // bytes above 0x7F become where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Container tags, else stream tags (ogg keeps its comments on the stream).
std::string FindTag(const FfInfo& info, const std::string& key) {
    // Only the stored key is lowered, so the key asked for must already be lower case. The first
    // match wins.
    auto search = [&key](const FfTags& tags) -> std::string {
        for (const auto& [k, v] : tags) {
            if (Lower(k) == key) return v;
        }
        // Empty stands for not found, so a container tag that exists with an empty value also
        // sends the search on to the streams.
        return {};
    };
    std::string value = search(info.file.tags);
    for (std::size_t i = 0; value.empty() && i < info.streams.size(); ++i)
        value = search(info.streams[i]->tags);
    return value;
}

TEST_F(FfInfoTest, ProbesEveryClipAsItWasMade) {
    for (const std::string& name : test::Media::Names()) {
        SCOPED_TRACE(name);
        const test::MediaClip& made = test::Media::Describe(name);
        FfInfo info;
        ASSERT_TRUE(info.Open(WideFromPath(test::Media::Get(name))));
        EXPECT_GT(info.probe_score, 25);
        // The lookup throws for a muxer missing from the table, so a clip with a new muxer fails
        // here until its demuxer is added.
        EXPECT_EQ(info.file.format_name, kDemuxer.at(made.muxer));
        EXPECT_FALSE(info.file.format_long_name.empty());
        EXPECT_EQ(info.file.extension, "");  // the probe reads through its own I/O context
        // An empty codec name means the clip has no video. For a clip with video, two audio
        // tracks, a subtitle and an attachment this gives 1 + 2 + 1 + 1 = 5.
        int expectedStreams = (made.video.codec.empty() ? 0 : 1) +
                              static_cast<int>(made.audio.size()) + (made.subtitle ? 1 : 0) +
                              (made.attachment ? 1 : 0);
        EXPECT_EQ(info.file.stream_count, expectedStreams);
        ASSERT_EQ(info.streams.size(), static_cast<std::size_t>(expectedStreams));
        EXPECT_NEAR(info.GetDurationSeconds(), made.seconds, 0.25);

        auto video = info.FirstVideoStream();
        if (made.video.codec.empty()) {
            EXPECT_EQ(video, nullptr);
        } else {
            ASSERT_NE(video, nullptr);
            EXPECT_EQ(video->codec_name, DecoderName(made.video.codec));
            EXPECT_FALSE(video->codec_long_name.empty());
            EXPECT_EQ(video->width, made.video.width);
            EXPECT_EQ(video->height, made.video.height);
            // Compare as fractions: containers store the rate in their own terms.
            EXPECT_EQ(std::int64_t{video->frame_rate_num} * made.video.rate_den,
                      std::int64_t{made.video.rate_num} * video->frame_rate_den)
                << video->frame_rate_num << "/" << video->frame_rate_den;
            // FFmpeg's value for no pixel format is -1, so zero is already a real format.
            EXPECT_GE(video->pix_fmt, 0);
            EXPECT_GT(video->gop_size, 0);
            // FLV stores no pixel shape: unknown there.
            const bool shapeStored = made.muxer != "flv";
            EXPECT_EQ(video->sample_aspect_ratio_num, shapeStored ? made.video.sar_num : 0);
            EXPECT_EQ(video->sample_aspect_ratio_den, shapeStored ? made.video.sar_den : 0);
            // The call moves the pointer itself forward. Null afterwards proves that the clip has
            // no second video stream.
            info.NextVideoStream(video);
            EXPECT_EQ(video, nullptr);
        }

        auto audio = info.FirstAudioStream();
        // Steps through the expected tracks and the probed streams side by side. A missing track
        // stops the test before the null pointer is read, and a surplus one is caught by the null
        // check after the loop.
        for (const test::MediaAudio& track : made.audio) {
            ASSERT_NE(audio, nullptr);
            EXPECT_EQ(audio->codec_name, DecoderName(track.codec));
            EXPECT_EQ(audio->sample_rate, track.sample_rate);
            EXPECT_EQ(audio->channels, track.channels);
            // asf and plain wav store no channel layout; FFmpeg then reports none (0).
            bool layoutStored = made.muxer != "asf" && made.muxer != "wav";
            // Any channel count other than 1 is expected to be stereo, so a clip with more than
            // two channels would need its own case here.
            EXPECT_EQ(audio->channel_layout, !layoutStored         ? 0
                                             : track.channels == 1 ? AV_CH_LAYOUT_MONO
                                                                   : AV_CH_LAYOUT_STEREO);
            EXPECT_GE(audio->sample_fmt, 0);
            // Matroska keeps no bit rates, so only a codec whose frame headers carry one (ac3)
            // shows it there; a flac stream has none of its own.
            bool rateStored = track.codec == "ac3" ||
                              (made.muxer != "matroska" && made.muxer != "webm" &&
                               track.codec != "flac");
            // Checks both directions: a rate must be present where one is stored and absent where
            // none is. For example, ac3 in matroska expects a rate, aac in matroska expects none,
            // and flac expects none in any container.
            EXPECT_EQ(audio->mode_value > 0, rateStored) << "bit rate " << audio->mode_value;
            info.NextAudioStream(audio);
        }
        EXPECT_EQ(audio, nullptr);

        int subtitles = static_cast<int>(
            std::count_if(info.streams.begin(), info.streams.end(),
                          [](const auto& s) { return s->type == FfStreamTypeSubtitle; }));
        EXPECT_EQ(subtitles, made.subtitle ? 1 : 0);
        for (const auto& [key, value] : made.tags) {
            // Compares only as many characters as the expected value has, so text a container adds
            // after it is accepted. A missing tag yields an empty string and fails against any
            // non-empty value.
            EXPECT_EQ(FindTag(info, key).substr(0, value.size()), value) << key;
        }
    }
}

// Opens the same file with and without the flag. The stream without a decoder keeps its place and
// its codec name, and only its type changes.
TEST_F(FfInfoTest, RequireDecoderTurnsStreamsWithoutDecoderIntoUnknown) {
    // The font attachment has a codec FFmpeg knows but no decoder for it.
    std::wstring path = WideFromPath(test::Media::Get("mkv_h264_2audio_sub"));
    FfInfo plain;
    ASSERT_TRUE(plain.Open(path));
    // Stops the test here on a wrong count, since the lines below index up to 4.
    ASSERT_EQ(plain.streams.size(), 5u);
    EXPECT_EQ(plain.streams[3]->type, FfStreamTypeSubtitle);
    EXPECT_EQ(plain.streams[4]->type, FfStreamTypeAttachment);
    // Names come from the codec descriptor when no decoder opened.
    EXPECT_EQ(plain.streams[4]->codec_name, "ttf");
    EXPECT_FALSE(plain.streams[4]->codec_long_name.empty());

    FfInfo strict(FfInfo::RequireDecoder);
    ASSERT_TRUE(strict.Open(path));
    ASSERT_EQ(strict.streams.size(), 5u);
    EXPECT_EQ(strict.streams[0]->type, FfStreamTypeVideo);
    EXPECT_EQ(strict.streams[3]->type, FfStreamTypeSubtitle);
    EXPECT_EQ(strict.streams[4]->type, FfStreamTypeUnknown);
    EXPECT_EQ(strict.streams[4]->codec_name, "ttf");
}

TEST_F(FfInfoTest, WalksStreamsOfOneKindInOrder) {
    FfInfo info;
    ASSERT_TRUE(info.Open(WideFromPath(test::Media::Get("mkv_h264_2audio_sub"))));
    auto audio = info.FirstAudioStream();
    ASSERT_NE(audio, nullptr);
    // Compares addresses, not contents: the walk must hand out the very objects held in the stream
    // list, in list order.
    EXPECT_EQ(audio.get(), info.streams[1].get());
    info.NextAudioStream(audio);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio.get(), info.streams[2].get());
    EXPECT_EQ(audio->codec_name, "ac3");
    info.NextAudioStream(audio);
    EXPECT_EQ(audio, nullptr);
    // Advancing from null must stay null instead of starting again at the first track.
    info.NextAudioStream(audio);
    EXPECT_EQ(audio, nullptr);
}

TEST(FfInfoDuration, FallsBackToAudioThenVideoStreams) {
    // Durations are in microseconds, so 90000000 reads as 90.0 seconds.
    auto withStreams = [](std::int64_t file, std::int64_t audio, std::int64_t video) {
        FfInfo info;
        info.file.duration = file;
        auto v = std::make_shared<FfStreamVideo>();
        v->duration = video;
        auto silent = std::make_shared<FfStreamAudio>();  // unknown duration: skipped
        auto a = std::make_shared<FfStreamAudio>();
        a->duration = audio;
        // Video stands first and the audio stream of unknown length precedes the known one. Taking
        // simply the first stream would therefore give 91 instead of 90, and looking only at the
        // first audio stream would miss the 90 as well.
        info.streams = {v, silent, a};
        return info.GetDurationSeconds();
    };
    EXPECT_DOUBLE_EQ(withStreams(0, 90000000, 91000000), 90.0);
    EXPECT_DOUBLE_EQ(withStreams(0, 0, 91000000), 91.0);
    EXPECT_DOUBLE_EQ(withStreams(2500000, 90000000, 91000000), 2.5);
    // Zero means unknown at each level, so with nothing known the answer is 0.
    EXPECT_DOUBLE_EQ(withStreams(0, 0, 0), 0.0);
    EXPECT_DOUBLE_EQ(FfInfo().GetDurationSeconds(), 0.0);
}

TEST_F(FfInfoTest, BadInputFailsAndIsLeftAsItWas) {
    test::TempDir dir;
    std::string mp4 = test::ReadFileBytes(test::Media::Get("mp4_h264_aac"));
    std::string random(4096, '\0');
    // The fixed seed produces the same bytes on every run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    for (char& c : random) {
        seed = seed * 1103515245u + 12345u;
        // Takes the top byte because the low bits of such a generator repeat after short periods.
        c = static_cast<char>(seed >> 24);
    }
    // A directory with a media extension, so the name alone cannot make the open succeed.
    std::filesystem::create_directories(dir.path() / "folder.mp4");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated.mp4", mp4.substr(0, mp4.size() / 3)},  // the index sits at the end
        {"random.mkv", random},
        {"empty.avi", ""},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        std::filesystem::path file = dir.Write(bad.name, bad.bytes);
        // Read before the probe, so that even a rewrite with identical bytes would show as a
        // changed time.
        auto written = std::filesystem::last_write_time(file);
        FfInfo info;
        EXPECT_FALSE(info.Open(WideFromPath(file)));
        EXPECT_EQ(test::ReadFileBytes(file), bad.bytes);
        EXPECT_EQ(std::filesystem::last_write_time(file), written);
    }
    // One object takes all three paths, so the later calls also run on an FfInfo whose previous
    // open failed.
    FfInfo info;
    EXPECT_FALSE(info.Open(dir.Wide("folder.mp4")));
    EXPECT_FALSE(info.Open(dir.Wide("missing.mp4")));
    EXPECT_FALSE(info.Open(L""));
}

TEST_F(FfInfoTest, OpensPathsWithNonAsciiCharacters) {
    test::TempDir dir;
    // The name mixes two-byte and three-byte UTF-8 sequences with a space.
    std::filesystem::path file = dir.Write("vid\xC3\xA9o \xE6\x98\xA0\xE7\x94\xBB.mp4",
                                           test::ReadFileBytes(test::Media::Get("mp4_h264_aac")));
    FfInfo info;
    ASSERT_TRUE(info.Open(WideFromPath(file)));
    ASSERT_NE(info.FirstVideoStream(), nullptr);
    EXPECT_EQ(info.FirstVideoStream()->width, 160);
    // A name that is not valid UTF-8 survives as its own bytes.
    std::filesystem::path latin1 = dir.Write("caf\xE9.mp4", test::ReadFileBytes(file));
    // 0xE9 would begin a three-byte UTF-8 sequence, but a dot follows it. The object already holds
    // the first file, so this also opens a second time on a filled FfInfo.
    EXPECT_TRUE(info.Open(WideFromPath(latin1)));
}

// Probes each clip alone first, then all of them from four threads, and expects equal file
// descriptions.
TEST_F(FfInfoTest, ProbesOnSeveralThreadsAtOnce) {
    std::vector<std::string> names = test::Media::Names();
    std::vector<std::wstring> paths;
    std::vector<FfFile> alone;
    for (const std::string& name : names) {
        paths.push_back(WideFromPath(test::Media::Get(name)));
        FfInfo info;
        ASSERT_TRUE(info.Open(paths.back()));
        alone.push_back(info.file);
    }
    std::vector<FfFile> together(paths.size());
    // Uses char because vector<bool> packs its elements into shared words, and threads writing
    // neighbouring flags would then race. Both result vectors get their full size up front, so no
    // thread causes a reallocation.
    std::vector<char> opened(paths.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 4; ++t) {
        // The thread number is captured by value since the loop goes on changing it. Each thread
        // takes every fourth clip, thread 1 for instance 1, 5 and 9, so no two write the same
        // element.
        threads.emplace_back([&, t] {
            for (std::size_t i = t; i < paths.size(); i += 4) {
                FfInfo info;
                opened[i] = info.Open(paths[i]);
                together[i] = info.file;
            }
        });
    }
    // The results may be read only after every join, which makes the threads' writes visible here.
    for (std::thread& thread : threads) thread.join();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_TRUE(opened[i]) << names[i];
        EXPECT_EQ(together[i], alone[i]) << names[i];
    }
}

TEST_F(FfInfoTest, ReadWithoutIoContextFails) {
    FfInfo info;
    EXPECT_FALSE(info.Read(nullptr));
}

TEST_F(FfInfoTest, InterruptAskedDuringTheProbeMakesItGiveUp) {
    const std::wstring clip = WideFromPath(test::Media::Get("mkv_h264_2audio_sub"));
    // The control case: with a callback that never asks to stop, the same clip opens, so the
    // failure further down comes from the callback's answer.
    FfInfo quiet;
    int asked = 0;
    quiet.interrupt = [&asked] {
        ++asked;
        return false;
    };
    EXPECT_TRUE(quiet.Open(clip));
    // FFmpeg consults it while it reads, not only before.
    EXPECT_GT(asked, 2);

    FfInfo stopped;
    int calls = 0;
    stopped.interrupt = [&calls] { return ++calls > 1; };  // lets the probe start, then stops it
    EXPECT_FALSE(stopped.Open(clip));
    // More than one call shows that the probe got past the first question and ended on a later
    // one.
    EXPECT_GT(calls, 1);
}

}  // namespace
