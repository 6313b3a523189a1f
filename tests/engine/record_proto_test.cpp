/*
 * Checks that preset records survive the trip into protobuf messages and back, and that bad or
 * foreign bytes are handled as intended. The main path runs from a record through PresetToProto
 * and SerializeAsString to wire bytes, then through ParseMessageBytes and PresetFromProto to a
 * second record that is compared with the first. Parsing and converting can each refuse on their
 * own, so the tests look at both results. Malformed or unusual input is put together byte by byte,
 * which ties those tests to the field numbers of the schema.
 */
#include "engine/ff_record_proto.h"
#include "engine/preset_proto.h"
#include "protobuf/message_bytes.h"

#include <gtest/gtest.h>

namespace {

PresetSettings SamplePreset() {
    PresetSettings preset;
    preset.name = "Télé \xE2\x80\x94 HD";
    preset.file = {
        "mkv", "matroska", "Matroska", 2, 5000000, 1200000, {{"title", "A"}, {"artist", "B"}}};
    preset.video.codec_name = "libx264";
    preset.video.codec_long_name = "H.264";
    preset.video.disposition = 1;
    // The repeated key and the unsorted order show that tags travel as a list: going through a map
    // would merge the two "z" entries and fail the comparison.
    preset.video.tags = {{"z", "last"}, {"a", "first"}, {"z", "again"}};
    preset.video.profile = "High";
    preset.video.duration = -7;
    preset.video.width = 1280;
    preset.video.height = 720;
    preset.video.frame_rate_num = 30000;
    preset.video.frame_rate_den = 1001;
    preset.video.pix_fmt = -1;
    preset.video.mode = RateModeQuality;
    preset.video.mode_value = 23;
    preset.video.gop_size = 250;
    preset.video.b_frames = 3;
    preset.video.zoom = 3;
    preset.video.aspect_ratio_num = 16;
    preset.video.aspect_ratio_den = 9;
    preset.audio.codec_name = "aac";
    preset.audio.profile = "LC";
    // Needs more than 32 bits, so a narrowed field anywhere on the way would bring back 0.
    preset.audio.duration = 1LL << 40;
    preset.audio.sample_rate = 48000;
    preset.audio.channels = 6;
    preset.audio.channel_layout = 0x8000000000000003ULL;  // above 2^63
    preset.audio.sample_fmt = -1;
    preset.audio.mode = RateModeAverageBitRate;
    preset.audio.mode_value = 160;
    return preset;
}

// Sets ok only if both parsing and conversion succeed. A failed parse skips the conversion and
// returns a default record.
PresetSettings RoundTrip(const PresetSettings& preset, bool* ok) {
    rs_preset::Preset message;
    PresetToProto(preset, &message);
    rs_preset::Preset parsed;
    PresetSettings back;
    *ok = ParseMessageBytes(message.SerializeAsString(), &parsed) && PresetFromProto(parsed, &back);
    return back;
}

TEST(PresetProto, RoundTripsFullAndDefaultPresets) {
    for (const PresetSettings& preset : {SamplePreset(), PresetSettings{}}) {
        bool ok = false;
        EXPECT_EQ(RoundTrip(preset, &ok), preset);
        // Equality alone proves nothing for the default preset, since a failed trip also returns a
        // default record.
        EXPECT_TRUE(ok);
    }
}

// Fields must be written even when they hold their default value, so that a reader can tell a
// stored default from an absent field.
TEST(PresetProto, DefaultPresetCarriesEveryField) {
    rs_preset::Preset message;
    PresetToProto(PresetSettings{}, &message);
    rs_preset::Preset parsed;
    ASSERT_TRUE(ParseMessageBytes(message.SerializeAsString(), &parsed));
    EXPECT_TRUE(parsed.has_name() && parsed.has_file() && parsed.has_video() && parsed.has_audio());
    const ff_info::File& file = parsed.file();
    EXPECT_TRUE(file.has_extension() && file.has_format_name() && file.has_format_long_name() &&
                file.has_stream_count() && file.has_duration() && file.has_bit_rate());
    for (const ff_info::Stream* stream : {&parsed.video(), &parsed.audio()}) {
        EXPECT_TRUE(stream->has_type() && stream->has_disposition() && stream->has_codec_name() &&
                    stream->has_codec_long_name());
    }
    // Stops here on the wrong kind, because video() on a stream without video details returns an
    // empty default message and the checks below would mislead.
    ASSERT_EQ(parsed.video().details_case(), ff_info::Stream::kVideo);
    const ff_info::Video& video = parsed.video().video();
    EXPECT_TRUE(video.has_profile() && video.has_duration() && video.has_width() &&
                video.has_height() && video.has_frame_rate() && video.has_pix_fmt() &&
                video.has_mode() && video.has_mode_value() && video.has_gop_size() &&
                video.has_b_frames() && video.has_zoom() && video.has_aspect_ratio());
    EXPECT_TRUE(video.frame_rate().has_num() && video.frame_rate().has_den());
    // FFmpeg uses -1 for "no format" while 0 is a real pixel format, so the unset value has to be
    // stored as such.
    EXPECT_EQ(video.pix_fmt(), -1);
    EXPECT_EQ(parsed.video().type(), ff_info::STREAM_VIDEO);
    ASSERT_EQ(parsed.audio().details_case(), ff_info::Stream::kAudio);
    const ff_info::Audio& audio = parsed.audio().audio();
    EXPECT_TRUE(audio.has_profile() && audio.has_duration() && audio.has_sample_rate() &&
                audio.has_channels() && audio.has_channel_layout() && audio.has_sample_fmt() &&
                audio.has_mode() && audio.has_mode_value());
    EXPECT_EQ(audio.sample_fmt(), -1);
}

TEST(PresetProto, NegativeNumbersTakeTenByteVarints) {
    ff_info::Video video;
    video.set_pix_fmt(-1);
    // 0x30 is field 6 with wire type 0 (6 << 3 | 0). A negative value is sign-extended to 64 bits,
    // which takes ten groups of 7 bits: nine FF bytes and a final 01.
    EXPECT_EQ(video.SerializeAsString(),
              std::string("\x30\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01", 11));
}

TEST(PresetProto, ConverterSelectsDetailsOfItsKind) {
    ff_info::Stream stream;
    // Fills the audio details first, so that the video conversion has something to replace.
    FfStreamAudioToProto(FfStreamAudio{}, &stream);
    FfStreamVideo video;
    video.width = 320;
    FfStreamVideoToProto(video, &stream);
    EXPECT_EQ(stream.details_case(), ff_info::Stream::kVideo);
    FfStreamAudio audio;
    EXPECT_FALSE(FfStreamAudioFromProto(stream, &audio));
    FfStreamVideo back;
    ASSERT_TRUE(FfStreamVideoFromProto(stream, &back));
    EXPECT_EQ(back, video);
    // Converting again does not pile up tags.
    video.tags = {{"k", "v"}};
    FfStreamVideoToProto(video, &stream);
    FfStreamVideoToProto(video, &stream);
    EXPECT_EQ(stream.tags_size(), 1);
}

TEST(PresetProto, FileAppendsTagsToTheRecord) {
    ff_info::File message;
    FfFileToProto(FfFile{"mp4", "mp4", "MP4", 1, 2, 3, {{"title", "T"}}}, &message);
    FfFile file;
    file.tags = {{"kept", "1"}};
    // Scalars are overwritten but tags are added behind those already there, so a caller wanting
    // an exact copy must start from a record without tags.
    FfFileFromProto(message, &file);
    EXPECT_EQ(file.format_long_name, "MP4");
    EXPECT_EQ(file.tags, (FfTags{{"kept", "1"}, {"title", "T"}}));
}

// Encodes one field: a key byte, a length byte for wire type 2, then the payload. Field(3, 2, "A")
// gives 1A 01 41. Key and length take one byte each, so the number must stay below 16 and the
// payload below 128 bytes; varint payloads come already encoded.
std::string Field(int number, int wireType, const std::string& payload) {
    std::string out(1, static_cast<char>(number << 3 | wireType));
    if (wireType == 2) out += static_cast<char>(payload.size());
    return out + payload;
}

TEST(PresetProto, RefusesInvalidMessages) {
    rs_preset::Preset full;
    PresetToProto(SamplePreset(), &full);
    std::string bytes = full.SerializeAsString();
    // Becomes 32 02 18 10: stream field 6 holding a two-byte details message.
    std::string videoStream = Field(6, 2, Field(3, 0, std::string("\x10", 1)));
    std::string audioStream = Field(7, 2, Field(3, 0, std::string("\x10", 1)));
    // Cases with parses set are well-formed bytes lacking a required part, which only the
    // conversion refuses. The others break the wire format itself: 0A 05 announces five bytes
    // where two follow, a varint may not exceed ten bytes, and 0F carries wire type 7, which does
    // not exist.
    const struct {
        const char* what;
        std::string bytes;
        bool parses;
    } cases[] = {
        {"no video stream", Field(1, 2, "n") + Field(4, 2, audioStream), true},
        {"no audio stream", Field(3, 2, videoStream), true},
        {"video with audio details", Field(3, 2, audioStream) + Field(4, 2, audioStream), true},
        {"audio with video details", Field(3, 2, videoStream) + Field(4, 2, videoStream), true},
        {"video without details", Field(3, 2, Field(3, 2, "h264")) + Field(4, 2, audioStream),
         true},
        {"truncated", bytes.substr(0, bytes.size() - 3), false},
        {"length past the end",
         std::string("\x0A\x05"
                     "ab",
                     4),
         false},
        {"malformed varint", std::string("\x20") + std::string(11, '\xFF'), false},
        {"invalid wire type", std::string("\x0F\x00", 2), false},
        {"end group without start", std::string("\x0C", 1), false},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.what);
        rs_preset::Preset message;
        ASSERT_EQ(ParseMessageBytes(bad.bytes, &message), bad.parses);
        PresetSettings preset;
        // Runs after a failed parse too: whatever the message holds by then must not pass as a
        // preset.
        EXPECT_FALSE(PresetFromProto(message, &preset));
    }
}

TEST(PresetProto, RefusesMessagesAboveTheSizeLimit) {
    rs_preset::Preset message;
    // The name alone fills the limit, so its key and length bytes push the message over it.
    message.set_name(std::string(kMaxMessageBytes, 'x'));
    std::string bytes = message.SerializeAsString();
    ASSERT_GT(bytes.size(), kMaxMessageBytes);
    rs_preset::Preset parsed;
    // An earlier value shows that a refused parse leaves the message cleared rather than stale.
    parsed.set_name("old");
    EXPECT_FALSE(ParseMessageBytes(bytes, &parsed));
    EXPECT_FALSE(parsed.has_name());
    // Just below the limit is fine.
    message.set_name(std::string(kMaxMessageBytes - 16, 'x'));
    EXPECT_TRUE(ParseMessageBytes(message.SerializeAsString(), &parsed));
}

TEST(PresetProto, KeepsUndeclaredValuesOutOfTheRecord) {
    // Video details with mode 3 (beyond the video modes) and width sent length-delimited.
    std::string details = Field(7, 0, "\x03") + Field(3, 2, "A") + Field(4, 0, "\x05");
    std::string bytes = Field(6, 2, details);
    ff_info::Stream stream;
    ASSERT_TRUE(ParseMessageBytes(bytes, &stream));
    // Both fields count as unknown to the parser, so they read as absent while the height after
    // them is still read.
    EXPECT_FALSE(stream.video().has_mode());
    EXPECT_FALSE(stream.video().has_width());
    FfStreamVideo video;
    ASSERT_TRUE(FfStreamVideoFromProto(stream, &video));
    EXPECT_EQ(video.mode, RateModeConstantBitRate);
    EXPECT_EQ(video.width, 0);
    EXPECT_EQ(video.height, 5);
    // Written back unchanged by the same message object.
    std::string again = stream.SerializeAsString();
    // Searched for instead of compared whole, since unknown fields may be written in another place
    // than they came from.
    EXPECT_NE(again.find(std::string("\x38\x03", 2)), std::string::npos);
    // The literal is split because "\x01A" would be read as one longer hex escape.
    EXPECT_NE(again.find(std::string("\x1A\x01"
                                     "A",
                                     3)),
              std::string::npos);
}

}  // namespace
