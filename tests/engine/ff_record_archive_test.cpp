/*
 * Checks the text archives of FfStreamVideo, FfStreamAudio and FfFile through their save and load
 * functions. The Full functions supply records with awkward values, which go through a round trip
 * beside default ones. Other tests pin the version numbers in the text and load a video text of
 * version 1. The refusal tests mostly save a full file record, find a known place in the text and
 * cut or change it there, so what comes before the damage is still well formed.
 */
#include "engine/ff_record_archive.h"

#include <gtest/gtest.h>

namespace {

FfStreamVideo FullVideo() {
    FfStreamVideo video;
    video.disposition = 3;
    video.codec_name = "libx264";
    video.codec_long_name = "H.264 / AVC";
    // Strings are stored with their length in front, as in "5 title", so spaces, line breaks and
    // empty values must come back unchanged.
    video.tags = {{"title", "two words"}, {"note", "line\nbreak"}, {"empty", ""}};
    video.profile = "High 4:4:4";
    video.duration = -1;
    video.width = 1920;
    video.height = 1080;
    video.frame_rate_num = 30000;
    video.frame_rate_den = 1001;
    video.pix_fmt = 0;
    video.mode = RateModeQuality;
    video.mode_value = 2500000;
    video.gop_size = 250;
    video.b_frames = 3;
    video.zoom = 3;
    video.aspect_ratio_num = 16;
    video.aspect_ratio_den = 9;
    return video;
}

FfStreamAudio FullAudio() {
    FfStreamAudio audio;
    audio.codec_name = "libmp3lame";
    audio.tags = {{"language", "fr"}};
    audio.profile = "";
    // Beyond 32 bits, as is the channel layout, whose top bit also puts it outside the signed
    // 64-bit range.
    audio.duration = 1LL << 42;
    audio.sample_rate = 44100;
    audio.channels = 2;
    audio.channel_layout = 0xFFFFFFFFFFFFFFFFULL;
    audio.sample_fmt = 8;
    audio.mode = RateModeAverageBitRate;
    audio.mode_value = 192000;
    return audio;
}

// Filled by position, so it depends on the order of FfFile's fields. The title holds UTF-8 letters
// of two and three bytes, and the artist two spaces in a row, which a reader splitting at white
// space would lose.
FfFile FullFile() {
    return FfFile{"mkv",
                  "matroska",
                  "Matroska / WebM",
                  3,
                  123456789012LL,
                  1500000,
                  {{"title", "Caf\xC3\xA9 \xE6\x98\xA0\xE7\x94\xBB"}, {"artist", "A  B"}}};
}

TEST(FfRecordArchive, RecordsSurviveSavingAndLoading) {
    for (const FfStreamVideo& video : {FfStreamVideo{}, FullVideo()}) {
        // Saving must replace the old content; if it appended, the text would not begin with the
        // archive header.
        std::string text = "stale";
        ASSERT_TRUE(SaveFfStreamVideoText(video, text));
        // Starts from full values, so that a field the loader skips shows up when the default
        // record is loaded. The tags are emptied first, so this does not test whether loading
        // replaces old ones.
        FfStreamVideo back = FullVideo();
        back.tags.clear();
        ASSERT_TRUE(LoadFfStreamVideoText(text, back));
        EXPECT_EQ(back, video);
    }
    FfStreamVideo fresh;
    // The default differs from 0, which FullVideo uses as a format of its own.
    EXPECT_EQ(fresh.pix_fmt, -1);
    for (const FfStreamAudio& audio : {FfStreamAudio{}, FullAudio()}) {
        std::string text;
        ASSERT_TRUE(SaveFfStreamAudioText(audio, text));
        FfStreamAudio back;
        ASSERT_TRUE(LoadFfStreamAudioText(text, back));
        EXPECT_EQ(back, audio);
    }
    for (const FfFile& file : {FfFile{}, FullFile()}) {
        std::string text;
        ASSERT_TRUE(SaveFfFileText(file, text));
        FfFile back;
        ASSERT_TRUE(LoadFfFileText(text, back));
        EXPECT_EQ(back, file);
    }
}

TEST(FfRecordArchive, WritesTheStoredClassVersions) {
    std::string video, audio, file;
    ASSERT_TRUE(SaveFfStreamVideoText(FfStreamVideo{}, video));
    ASSERT_TRUE(SaveFfStreamAudioText(FfStreamAudio{}, audio));
    ASSERT_TRUE(SaveFfFileText(FfFile{}, file));
    // The header, then the record's version, then its base part's version.
    EXPECT_EQ(video.rfind("22 serialization::archive ", 0), 0u);
    // Video is stored at version 2 and audio at version 1, both over a base at version 1. The
    // spaces at both ends make the pattern match whole numbers only.
    EXPECT_NE(video.find(" 0 2 0 1 1 "), std::string::npos) << video;
    EXPECT_NE(audio.find(" 0 1 0 1 2 "), std::string::npos) << audio;
    EXPECT_NE(file.find("archive 18 0 1 "), std::string::npos) << file;
}

// The stored text ends with "23 12 2", which are mode_value, gop_size and b_frames. The record
// starts with zoom 3 and aspect 16 to 9, so the zeros expected at the end show that loading resets
// the fields this version does not have.
TEST(FfRecordArchive, FirstVideoVersionLoadsWithoutZoomAndAspect) {
    const std::string version1 =
        "22 serialization::archive 18 0 1 0 1 1 0 4 h264 0  0 0 0 0 4 High 0 640 480 25 1 0 1 23 "
        "12 2\n";
    FfStreamVideo video = FullVideo();
    video.tags.clear();
    ASSERT_TRUE(LoadFfStreamVideoText(version1, video));
    EXPECT_EQ(video.codec_name, "h264");
    EXPECT_EQ(video.profile, "High");
    EXPECT_EQ(video.width, 640);
    EXPECT_EQ(video.height, 480);
    EXPECT_EQ(video.frame_rate_num, 25);
    EXPECT_EQ(video.mode, RateModeQuality);
    EXPECT_EQ(video.mode_value, 23);
    EXPECT_EQ(video.gop_size, 12);
    EXPECT_EQ(video.b_frames, 2);
    EXPECT_EQ(video.zoom, 0);
    EXPECT_EQ(video.aspect_ratio_num, 0);
    EXPECT_EQ(video.aspect_ratio_den, 0);
}

TEST(FfRecordArchive, BadTextsAreRefused) {
    std::string file;
    ASSERT_TRUE(SaveFfFileText(FullFile(), file));
    std::size_t inTags = file.find("artist");
    // Without this check the test could pass for nothing: npos + 3 wraps round to 2, and a text of
    // two characters would be refused anyway.
    ASSERT_NE(inTags, std::string::npos);
    // The first cut leaves "art" where a string of 6 is announced; the second, at 30 characters,
    // ends before the record's version. 250 stands where saved texts have 18. The noise needs its
    // explicit length because it begins with a zero byte, which would otherwise end the string at
    // once.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"cut in the tags", file.substr(0, inTags + 3)},
        {"cut after the header", file.substr(0, 30)},
        {"not an archive", "hello world"},
        {"newer archive library", "22 serialization::archive 250 0 1 0  0  0  0 0 0 0 0 0 0\n"},
        {"binary noise", std::string("\x00\xFF\x10", 3)},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.what);
        FfFile record;
        EXPECT_FALSE(LoadFfFileText(bad.text, record));
    }
}

TEST(FfRecordArchive, LengthsAndCountsBeyondTheTextAreRefused) {
    // A few bytes that name gigabytes must neither allocate them nor wait on them.
    std::string file;
    ASSERT_TRUE(SaveFfFileText(FullFile(), file));
    // The length of the first string in the record, and below it the tag count of 2 followed by
    // the first key. Both searches rely on the values in FullFile.
    const std::size_t header = file.find("3 mkv");
    const std::size_t tags = file.find(" 2 0 0 0 5 title");
    ASSERT_NE(header, std::string::npos);
    ASSERT_NE(tags, std::string::npos);
    // Each text ends at the altered number or a few bytes after it, so the announced amount cannot
    // be there. A count of -1 would turn huge if taken as unsigned.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"signature length", "4000000000"},
        {"string length", file.substr(0, header) + "4000000000 mkv"},
        {"string one longer than the rest",
         file.substr(0, header) + std::to_string(file.size() - header) + " mkv"},
        {"tag count", file.substr(0, tags) + " 4000000000 0 0 0 5 title"},
        {"negative tag count", file.substr(0, tags) + " -1 0 0 0 5 title"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.what);
        FfFile record;
        EXPECT_FALSE(LoadFfFileText(bad.text, record));
    }
}

// The tests above look only at the result of a refused load; here the record itself must also stay
// as it was.
TEST(FfRecordArchive, EmptyTextLeavesTheRecordAlone) {
    FfStreamAudio audio = FullAudio();
    EXPECT_FALSE(LoadFfStreamAudioText("", audio));
    EXPECT_EQ(audio, FullAudio());
}

}  // namespace
