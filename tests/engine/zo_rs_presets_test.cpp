/*
 * Tests the preset component as callers see it: the shipped catalogue and look-ups in its property
 * map, the bytes of a preset, the stored current preset with its change signal, and the menu. Many
 * tests reach it through ProgramRun, which sets it over the real settings and an in-memory
 * registry. The current preset is written when a run is torn down, so tests close one run before
 * they look at the store. StorePreset and StoredPreset use runs of their own that do not create
 * the presets. Other tests build ZoRsPresets directly, some with their own map or menu callback.
 */
#include "engine/zo_rs_presets.h"

#include "app/i_zo_program_settings.h"
#include "app/text_convert.h"
#include "app/zo_obj_delay_create.h"
#include "app/zo_program_info.h"
#include "app/zo_program_mgr.h"
#include "app/zo_program_settings.h"
#include "engine/preset_proto.h"
#include "platform/registry.h"

#include "rs_preset.pb.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

// One run of the program as far as the presets go: the real settings store over the process's
// in-memory registry, and the component created on first request, which stores its current preset
// when the registry is torn down.
class ProgramRun {
public:
    // Left at -1, KeepCurrentPreset is not set at all and the component uses its own default; 0 or
    // more is passed on. It is set here, before the first Presets() call creates the component.
    explicit ProgramRun(int keepCurrentPreset = -1) {
        mgr_.RegisterInstance("ZoProgramInfo", GetStaticProgramInfo(nullptr), "");
        mgr_.RegisterFactoryList("ZoProgramSettings",
                                 ZoObjDelayCreate<IZoProgramSettings, ZoProgramSettings>(),
                                 {"ZoProgramInfo"});
        mgr_.RegisterFactoryList("ZoRsPresets", ZoObjDelayCreate<IZoRsPresets, ZoRsPresets>(),
                                 {"ZoProgramSettings"});
        if (keepCurrentPreset >= 0)
            mgr_.GetInitParam("ZoRsPresets")->SetInt("KeepCurrentPreset", keepCurrentPreset);
    }
    // The cast holds because the factory above makes a ZoRsPresets. The pointer kept in presets_
    // keeps the component alive, so the reference stays good for the life of the run.
    ZoRsPresets& Presets() {
        presets_ = ComponentAccessor<IZoRsPresets>(&mgr_).Get();
        return *static_cast<ZoRsPresets*>(presets_.get());
    }
    IZoProgramSettings& Settings() {
        settings_ = ComponentAccessor<IZoProgramSettings>(&mgr_).Get();
        return *settings_;
    }
    // Lets go of the presets before the settings they are stored through; the members' own order
    // of destruction would drop settings_ first. mgr_ goes last in either case.
    ~ProgramRun() {
        presets_.reset();
        settings_.reset();
    }

private:
    ZoProgramMgr mgr_;
    std::shared_ptr<IZoRsPresets> presets_;
    std::shared_ptr<IZoProgramSettings> settings_;
};

// Must be the name the component itself stores under, as the helpers below read and plant the
// bytes without going through it.
const wchar_t kActivePreset[] = L"Rs\\ActivePreset";

std::string StoredPreset() {
    ProgramRun run;
    // Only the settings are asked for, so no presets component is created that would store a
    // preset of its own when this run ends.
    const std::vector<BYTE> bytes = run.Settings().ReadBinary(kActivePreset, {});
    return std::string(bytes.begin(), bytes.end());
}

void StorePreset(const std::string& bytes) {
    ProgramRun run;
    ASSERT_TRUE(
        run.Settings().WriteBinary(kActivePreset, std::vector<BYTE>(bytes.begin(), bytes.end())));
}

// Every test starts with an empty registry.
class ZoRsPresetsTest : public testing::Test {
protected:
    void SetUp() override { UseMemoryRegistry(); }
    void TearDown() override { UseMemoryRegistry(); }
};

std::string Serialize(const PresetSettings& preset) {
    rs_preset::Preset message;
    PresetToProto(preset, &message);
    return message.SerializeAsString();
}

PresetSettings Parse(const std::string& bytes) {
    rs_preset::Preset message;
    PresetSettings preset;
    // EXPECT, as gtest's ASSERT cannot be used in a function that returns a value; after a failure
    // the caller gets whatever was filled so far.
    EXPECT_TRUE(message.ParseFromString(bytes));
    EXPECT_TRUE(PresetFromProto(message, &preset));
    return preset;
}

PresetSettings CatalogueEntry(IZoRsPresets& presets, int index) {
    PresetSettings preset;
    EXPECT_TRUE(presets.GetPreset(index, preset));
    return preset;
}

// A property map given as text, compressed as the build does it.
class CompressedMap {
public:
    explicit CompressedMap(const std::string& text) : size_(text.size()) {
        // packed goes in as the room in data_ and comes back as the length compress2 wrote, so the
        // second resize cuts off the unused end.
        uLongf packed = compressBound(text.size());
        data_.resize(packed);
        EXPECT_EQ(compress2(data_.data(), &packed, reinterpret_cast<const Bytef*>(text.data()),
                            text.size(), 9),
                  Z_OK);
        data_.resize(packed);
    }
    // Points into data_, so the CompressedMap has to outlive the use of the resource. The unpacked
    // size goes along because a zlib stream does not state it.
    EmbeddedResource Resource() const { return {data_.data(), data_.size(), size_}; }

private:
    std::vector<unsigned char> data_;
    std::size_t size_;
};

// The numbers of FFmpeg's AVSampleFormat; a final P marks a planar format.
const char kFmtFltp = 8, kFmtFlt = 3, kFmtS16p = 6, kFmtS16 = 1, kFmtS32 = 2;

}  // namespace

// Rows stand in catalogue order and are matched by position, and other tests here use positions
// too, such as 0 for AVI and 3 for MP4. A preset added in the middle moves those behind it, and
// their menu ids with them.
TEST_F(ZoRsPresetsTest, ShippedCatalogueHoldsEveryPresetWithItsDefaults) {
    // An empty videoCodec marks a preset with sound only. What a mode value means goes with the
    // mode: under mode 0 it is a bit rate, such as the 192 of MP2.
    struct Row {
        const char* name;
        const wchar_t* group;
        const char* extension;
        const char* format;
        const char* videoCodec;
        const char* audioCodec;
        int videoMode, videoValue, audioMode, audioValue, sampleFmt;
    } rows[] = {
        {"AVI", L"Video", "avi", "avi", "mpeg4", "libmp3lame", 1, 3, 1, 2, kFmtFltp},
        {"FLV", L"Video", "flv", "flv", "flv", "libmp3lame", 1, 3, 1, 2, kFmtFltp},
        {"MKV", L"Video", "mkv", "matroska", "libx264", "libmp3lame", 1, 20, 1, 2, kFmtFltp},
        {"MP4", L"Video", "mp4", "mp4", "libx264", "aac", 1, 20, 1, 8, kFmtFltp},
        {"MPEG-1", L"Video", "mpg", "mpeg", "mpeg1video", "libmp3lame", 1, 3, 1, 2, kFmtFltp},
        {"MPEG-2", L"Video", "mpg", "mpeg", "mpeg2video", "libmp3lame", 1, 3, 1, 2, kFmtFltp},
        {"OGV (OGG Theora)", L"Video", "ogv", "ogg", "libtheora", "libvorbis", 1, 7, 1, 7,
         kFmtFltp},
        {"WebM", L"Video", "webm", "webm", "libvpx", "libvorbis", 1, 3, 1, 7, kFmtFltp},
        {"WMV", L"Video", "wmv", "asf", "wmv2", "wmav2", 1, 3, 0, 192, kFmtFltp},
        {"AAC", L"Audio", "aac", "adts", "", "aac", 0, 0, 1, 8, kFmtFltp},
        {"AC3", L"Audio", "ac3", "ac3", "", "ac3", 0, 0, 0, 192, kFmtFltp},
        {"ALAC", L"Audio", "m4a", "ipod", "", "alac", 0, 0, 2, 1, kFmtS16p},
        {"DTS", L"Audio", "dts", "dts", "", "dca", 0, 0, 0, 768, kFmtS32},
        {"FLAC", L"Audio", "flac", "flac", "", "flac", 0, 0, 2, 8, kFmtS16},
        {"M4A", L"Audio", "m4a", "ipod", "", "aac", 0, 0, 1, 8, kFmtFltp},
        {"MP2", L"Audio", "mp2", "mp2", "", "libtwolame", 0, 0, 0, 192, kFmtFltp},
        {"MP3", L"Audio", "mp3", "mp3", "", "libmp3lame", 0, 0, 1, 2, kFmtFltp},
        {"Opus", L"Audio", "opus", "opus", "", "libopus", 0, 0, 3, 192, kFmtFlt},
        {"OGG", L"Audio", "ogg", "ogg", "", "libvorbis", 0, 0, 1, 7, kFmtFltp},
        {"Speex", L"Audio", "spx", "spx", "", "libspeex", 0, 0, 1, 7, kFmtS16},
        {"WAV", L"Audio", "wav", "wav", "", "pcm_s16le", 0, 0, 2, 0, kFmtS16},
        // The system's FFmpeg has the native WavPack encoder only; float is its format for s32
        // input.
        {"WavPack", L"Audio", "wv", "wv", "", "wavpack", 0, 0, 2, 2, kFmtFltp},
        {"WMA", L"Audio", "wma", "asf", "", "wmav2", 0, 0, 0, 192, kFmtFltp},
    };
    ProgramRun run;
    ZoRsPresets& presets = run.Presets();
    // ASSERT, as the loop runs to the catalogue's count and would otherwise read past the end of
    // rows.
    ASSERT_EQ(presets.GetPresetCount(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < presets.GetPresetCount(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        const PresetSettings p = CatalogueEntry(presets, i);
        EXPECT_EQ(p.name, row.name);
        EXPECT_EQ(presets.GetPresetDisplayName(row.name), Utf8ToWide(row.name));
        EXPECT_EQ(p.file.extension, row.extension);
        EXPECT_EQ(p.file.format_name, row.format);

        // Starts from the type's defaults, so any field not set below must be at its default in
        // the catalogue too; for a preset with sound only that is the whole video stream.
        FfStreamVideo video;
        if (*row.videoCodec) {
            video.codec_name = row.videoCodec;
            video.pix_fmt = 0;  // yuv420p
            video.mode = static_cast<RateMode>(row.videoMode);
            video.mode_value = row.videoValue;
            video.gop_size = std::string(row.videoCodec) == "libvpx" ? 128 : 12;
        }
        EXPECT_EQ(p.video, video);  // every field, also those preset equality leaves out

        FfStreamAudio audio;
        audio.codec_name = row.audioCodec;
        audio.sample_fmt = row.sampleFmt;
        audio.mode = static_cast<RateMode>(row.audioMode);
        audio.mode_value = row.audioValue;
        EXPECT_EQ(p.audio, audio);
    }
    const PresetMenuModel menu = presets.BuildPresetMenu();
    ASSERT_EQ(menu.groups.size(), 2u);
    EXPECT_EQ(menu.groups[0].title, L"Video");
    EXPECT_EQ(menu.groups[1].title, L"Audio");
    ASSERT_EQ(menu.groups[0].items.size(), 9u);
    EXPECT_EQ(menu.groups[0].items[6].text, L"OGV (OGG Theora)");
    EXPECT_EQ(menu.groups[0].items[6].id, 7u);
    EXPECT_EQ(menu.groups[1].items.back().text, L"WMA");
    // Ids run on from group to group: WMA is item 14 of its group but preset 23 of the catalogue.
    EXPECT_EQ(menu.groups[1].items.back().id, 23u);
}

TEST_F(ZoRsPresetsTest, LookUpsFollowPresetThenContainer) {
    ProgramRun run;
    ZoRsPresets& presets = run.Presets();
    // Names, not positions, so this test does not depend on the catalogue's order. An unknown name
    // fails the test and yields an empty preset, and the test goes on.
    auto byName = [&](const std::string& name) {
        for (int i = 0; i < presets.GetPresetCount(); ++i)
            if (CatalogueEntry(presets, i).name == name) return CatalogueEntry(presets, i);
        ADD_FAILURE() << name;
        return PresetSettings();
    };
    // Reads both kinds of list: property choices carry "value", codec entries "name". A null node
    // gives an empty list, which then fails the comparison instead of crashing.
    auto choices = [](const XmlNode* node) {
        std::vector<std::wstring> values;
        if (node)
            for (const XmlNode& child : node->Children()) {
                std::wstring v;
                if (child.GetAttribute(L"value", v) || child.GetAttribute(L"name", v))
                    values.push_back(v);
            }
        return values;
    };
    using Texts = std::vector<std::wstring>;
    // M4A's own list, not the container's "alac".
    EXPECT_EQ(choices(presets.FindCodecListNode(byName("M4A"), false)), Texts{L"aac"});
    // WMA: no video stream, yet the list look-up falls through to the container.
    std::string codec = "stale";
    EXPECT_TRUE(presets.GetDefaultCodec(byName("WMA"), true, codec));
    EXPECT_EQ(codec, "");
    EXPECT_EQ(choices(presets.FindCodecListNode(byName("WMA"), true)), (Texts{L"wmv1", L"wmv2"}));
    // FLV narrows libmp3lame's sample rates; the codec level offers ten.
    EXPECT_EQ(choices(presets.FindPropertyParamsNode(byName("FLV"), L"sample_rate", false)),
              (Texts{L"0", L"11025", L"22050", L"44100"}));
    EXPECT_EQ(choices(presets.FindPropertyParamsNode(byName("MP3"), L"sample_rate", false)).size(),
              10u);
    // A video preset in compression mode has no mode value; an audio one reads "compression".
    PresetSettings avi = byName("AVI");
    avi.video.mode = RateModeCompressionLevel;
    int value = -7;
    EXPECT_FALSE(presets.GetPropertyDefault(avi, L"mode_value", true, value));
    // The default follows the codec the passed preset holds now, not the entry its name points to:
    // with flac it is 8, as in the FLAC row of the catalogue.
    avi.audio.codec_name = "flac";
    avi.audio.mode = RateModeCompressionLevel;
    EXPECT_TRUE(presets.GetPropertyDefault(avi, L"mode_value", false, value));
    EXPECT_EQ(value, 8);
    // A name outside the catalogue is still shown, turned from UTF-8: the bytes C3 A9 become the
    // single character U+00E9.
    EXPECT_EQ(presets.GetPresetDisplayName("Not a preset \xC3\xA9"), L"Not a preset \u00E9");
    PresetSettings untouched;
    untouched.name = "kept";
    EXPECT_FALSE(presets.GetPreset(-1, untouched));
    EXPECT_FALSE(presets.GetPreset(presets.GetPresetCount(), untouched));
    EXPECT_EQ(untouched.name, "kept");
    ASSERT_NE(presets.GetPropertyMap(), nullptr);
    EXPECT_EQ(presets.GetPropertyMap()->Name(), L"map");
}

TEST_F(ZoRsPresetsTest, CurrentPresetSurvivesTheNextRun) {
    PresetSettings avi;
    {
        // The inner block matters: first has to be torn down for its preset to be stored before
        // StoredPreset looks.
        ProgramRun first;
        avi = CatalogueEntry(first.Presets(), 0);
        EXPECT_EQ(first.Presets().GetCurrentPreset(nullptr), avi);  // first start: the first preset
    }
    EXPECT_EQ(Parse(StoredPreset()), avi);

    PresetSettings changed;
    {
        ProgramRun second;
        changed = CatalogueEntry(second.Presets(), 3);  // MP4
        changed.video.mode_value = 23;
        second.Presets().SetCurrentPreset(changed);
        bool modified = false;
        EXPECT_EQ(second.Presets().GetCurrentPreset(&modified), changed);
        EXPECT_TRUE(modified);
    }
    ProgramRun third;
    bool modified = false;
    EXPECT_EQ(third.Presets().GetCurrentPreset(&modified), changed);
    // This run changed nothing itself, so the flag must come from comparing the restored preset
    // with the catalogue entry of its name.
    EXPECT_TRUE(modified);
    changed.video.mode_value = 20;  // back to the catalogue's value
    third.Presets().SetCurrentPreset(changed);
    third.Presets().GetCurrentPreset(&modified);
    EXPECT_FALSE(modified);
}

TEST_F(ZoRsPresetsTest, StoredPresetIsTakenOrReplaced) {
    PresetSettings foreign;  // parses, but no catalogue entry has its name
    foreign.name = "Mine";
    foreign.file.format_name = "matroska";
    foreign.audio.codec_name = "flac";
    PresetSettings wrongKind;
    // A name the catalogue does have: if the swapped message were taken, the current preset would
    // be called MP3 and not AVI.
    wrongKind.name = "MP3";
    rs_preset::Preset swapped;
    PresetToProto(wrongKind, &swapped);
    *swapped.mutable_audio() = swapped.video();  // audio stream carrying video details
    const std::string truncated = Serialize(foreign).substr(0, 5);

    struct Case {
        const char* what;
        std::string stored;
        std::string expectedName;
    } cases[] = {
        {"parses", Serialize(foreign), "Mine"},
        {"wrong details", swapped.SerializeAsString(), "AVI"},
        {"truncated", truncated, "AVI"},
        {"not a message", std::string("\xFF\xFF\xFF", 3), "AVI"},
        {"empty", std::string(), "AVI"},
    };
    for (const Case& c : cases) {
        // Needed for each case, as the run of the case before stored its own preset on the way
        // out; without it the empty case would read that one.
        UseMemoryRegistry();
        // The empty case writes no value at all, so it covers a missing one and not one of zero
        // length.
        if (!c.stored.empty()) StorePreset(c.stored);
        ProgramRun run;
        EXPECT_EQ(run.Presets().GetCurrentPreset(nullptr).name, c.expectedName) << c.what;
        // Starts true so that a cleared flag can be told from one never written: AVI, equal to its
        // entry, clears it.
        bool modified = true;
        run.Presets().GetCurrentPreset(&modified);  // "Mine" is in no entry: the flag stays as set
        EXPECT_EQ(modified, c.expectedName == "Mine") << c.what;
    }
}

TEST_F(ZoRsPresetsTest, PresetBytesRoundTripAndBadBytesLeaveThePresetAlone) {
    ProgramRun run;
    ZoRsPresets& presets = run.Presets();
    PresetSettings mp4 = CatalogueEntry(presets, 3);
    mp4.file.tags.emplace_back("title", "t");
    std::string bytes = "stale";
    ASSERT_TRUE(presets.SerializePreset(mp4, bytes));
    PresetSettings parsed;
    ASSERT_TRUE(presets.ParsePreset(bytes, parsed));
    EXPECT_EQ(parsed, mp4);
    // Compared apart, because preset equality leaves out the tags.
    EXPECT_EQ(parsed.file.tags, mp4.file.tags);
    for (const std::string& bad :
         {std::string(), bytes.substr(0, bytes.size() / 2), std::string("\x08\xFF", 2)}) {
        PresetSettings untouched;
        untouched.name = "kept";
        EXPECT_FALSE(presets.ParsePreset(bad, untouched));
        EXPECT_EQ(untouched.name, "kept");
    }
}

TEST_F(ZoRsPresetsTest, KeepCurrentPresetZeroNeitherReadsNorWrites) {
    PresetSettings mp3;
    mp3.name = "MP3";
    mp3.audio.codec_name = "libmp3lame";
    StorePreset(Serialize(mp3));
    {
        ProgramRun run(/*keepCurrentPreset=*/0);
        EXPECT_EQ(run.Presets().GetCurrentPreset(nullptr).name,
                  "AVI");  // the stored MP3 was not read
        // A third preset, neither the stored MP3 nor the AVI in use, so a write at the end of the
        // run would show.
        run.Presets().SetCurrentPreset(CatalogueEntry(run.Presets(), 5));
    }
    EXPECT_EQ(Parse(StoredPreset()), mp3);  // and nothing was written over it
}

TEST_F(ZoRsPresetsTest, SetCurrentPresetSignalsOncePerRealChange) {
    ProgramRun run;
    ZoRsPresets& presets = run.Presets();
    int signals = 0;
    // Disconnects when it leaves scope. It is declared after signals and run, so it goes first and
    // no call can reach a counter that is gone.
    boost::signals2::scoped_connection connection = presets.ConnectCurrentPresetChanged(
        [&] { ++signals; });

    struct Case {
        const char* field;
        void (*change)(PresetSettings&);
        // Whether the field takes part in preset equality, and so in what counts as a change.
        bool counts;
    } cases[] = {
        {"name", [](PresetSettings& p) { p.name += "x"; }, true},
        {"file format", [](PresetSettings& p) { p.file.format_name = "mov"; }, true},
        {"video codec", [](PresetSettings& p) { p.video.codec_name = "mjpeg"; }, true},
        {"video profile", [](PresetSettings& p) { p.video.profile = "main"; }, true},
        {"video width", [](PresetSettings& p) { p.video.width = 640; }, true},
        {"video frame rate", [](PresetSettings& p) { p.video.frame_rate_den = 1; }, true},
        {"video pixel format", [](PresetSettings& p) { p.video.pix_fmt = 12; }, true},
        {"video mode", [](PresetSettings& p) { p.video.mode = RateModeConstantBitRate; }, true},
        {"video mode value", [](PresetSettings& p) { p.video.mode_value = 4; }, true},
        {"video gop", [](PresetSettings& p) { p.video.gop_size = 25; }, true},
        {"video b-frames", [](PresetSettings& p) { p.video.b_frames = 2; }, true},
        {"video zoom", [](PresetSettings& p) { p.video.zoom = 3; }, true},
        {"video aspect", [](PresetSettings& p) { p.video.aspect_ratio_den = 9; }, true},
        {"video type", [](PresetSettings& p) { p.video.type = FfStreamTypeData; }, true},
        {"audio codec", [](PresetSettings& p) { p.audio.codec_name = "aac"; }, true},
        {"audio sample rate", [](PresetSettings& p) { p.audio.sample_rate = 48000; }, true},
        {"audio channels", [](PresetSettings& p) { p.audio.channels = 2; }, true},
        {"audio layout", [](PresetSettings& p) { p.audio.channel_layout = 3; }, true},
        {"audio sample format", [](PresetSettings& p) { p.audio.sample_fmt = 1; }, true},
        {"audio mode", [](PresetSettings& p) { p.audio.mode = RateModeAverageBitRate; }, true},
        {"audio mode value", [](PresetSettings& p) { p.audio.mode_value = 128; }, true},
        {"audio profile", [](PresetSettings& p) { p.audio.profile = "lc"; }, true},
        {"file extension", [](PresetSettings& p) { p.file.extension = "xyz"; }, false},
        {"file long name", [](PresetSettings& p) { p.file.format_long_name = "long"; }, false},
        {"file tags", [](PresetSettings& p) { p.file.tags.emplace_back("title", "t"); }, false},
        {"file bit rate", [](PresetSettings& p) { p.file.bit_rate = 5; }, false},
        {"file duration", [](PresetSettings& p) { p.file.duration = 5; }, false},
        {"file stream count", [](PresetSettings& p) { p.file.stream_count = 2; }, false},
        {"video tags", [](PresetSettings& p) { p.video.tags.emplace_back("k", "v"); }, false},
        {"video long name", [](PresetSettings& p) { p.video.codec_long_name = "long"; }, false},
        {"video disposition", [](PresetSettings& p) { p.video.disposition = 1; }, false},
        {"video duration", [](PresetSettings& p) { p.video.duration = 9; }, false},
        {"audio duration", [](PresetSettings& p) { p.audio.duration = 9; }, false},
        {"audio disposition", [](PresetSettings& p) { p.audio.disposition = 1; }, false},
    };
    for (const Case& c : cases) {
        // Changes that count pile up: after the first row the preset stays AVIx for all the
        // others. A new row therefore needs a value that differs from what the rows before it
        // left.
        const PresetSettings before = presets.GetCurrentPreset(nullptr);
        PresetSettings changed = before;
        c.change(changed);
        signals = 0;
        presets.SetCurrentPreset(changed);
        presets.SetCurrentPreset(changed);  // the same again is no change
        EXPECT_EQ(signals, c.counts ? 1 : 0) << c.field;
        // An ignored difference is not taken over either.
        const PresetSettings after = presets.GetCurrentPreset(nullptr);
        // For the extension row the current preset still says avi, not xyz: a preset that compares
        // equal is dropped whole, not merged.
        EXPECT_EQ(after.file.extension, c.counts ? changed.file.extension : before.file.extension)
            << c.field;
        EXPECT_EQ(after.file.tags, c.counts ? changed.file.tags : before.file.tags) << c.field;
    }
}

TEST_F(ZoRsPresetsTest, MenuChoiceSignalsOnlyForAnotherPreset) {
    ProgramRun run;
    ZoRsPresets& presets = run.Presets();
    int signals = 0;
    boost::signals2::scoped_connection connection = presets.ConnectCurrentPresetChanged(
        [&] { ++signals; });
    struct Case {
        // Position plus 1, with 0 for a menu closed without a choice; 24 is one more than the 23
        // presets there are.
        UINT id;
        int signals;
        const char* current;
    } cases[] = {
        {1, 0, "AVI"},   // the current one again
        {0, 0, "AVI"},   // dismissed
        {24, 0, "AVI"},  // outside the catalogue
        {23, 1, "WMA"}, {23, 0, "WMA"}, {2, 1, "FLV"},
    };
    // The rows build on each other: 23 signals when it replaces AVI, then not again, and 2
    // replaces WMA.
    for (const Case& c : cases) {
        signals = 0;
        presets.ApplyPresetMenuChoice(c.id);
        EXPECT_EQ(signals, c.signals) << c.id;
        EXPECT_EQ(presets.GetCurrentPreset(nullptr).name, c.current) << c.id;
    }
}

// Each refused preset has one flaw: no group, no extension, a format zz that is not among the
// formats, both streams switched off, or mode 2 with no compression level to go with it. The
// element called other is passed over for its tag, though its attributes are complete.
TEST_F(ZoRsPresetsTest, CatalogueKeepsOnlyCompleteElements) {
    const std::string map = std::string("\xEF\xBB\xBF") + R"(<?xml version="1.0" encoding="UTF-8"?>
<map>
  <presets default="Two">
    <preset name="One" group="A"><file extension="a" format="f"/></preset>
    <preset name="NoGroup"><file extension="a" format="f"/></preset>
    <preset name="NoExtension" group="A"><file format="f"/></preset>
    <preset name="UnknownFormat" group="A"><file extension="a" format="zz"/></preset>
    <preset name="NoStreams" group="A"><file extension="a" format="f"/><video have="false"/><audio have="false"/></preset>
    <preset name="BadDefault" group="A"><file extension="a" format="f"/>
      <audio><codec name="a1"><property name="channels" default="two"/></codec></audio></preset>
    <preset name="NoCompression" group="A"><file extension="a" format="f"/>
      <audio><codec name="a1"><property name="mode" default="2"/></codec></audio></preset>
    <preset name="Two" group="B"><file extension="b" format="f"/></preset>
    <preset name="Three" group="A"><file extension="c" format="f"/></preset>
    <other name="Four" group="A"><file extension="c" format="f"/></other>
  </presets>
  <formats><format name="f"><video have="false"/><audio><codec name="a1"/></audio></format></formats>
  <codecs><audio/></codecs>
  <defaults><audio>
    <property name="sample_rate" default="0"/><property name="channels" default="0"/>
    <property name="sample_fmt" default="s16"/><property name="mode" default="0"/>
    <property name="bitrate" default="64"/>
  </audio></defaults>
</map>)";
    const CompressedMap compressed(map);
    ZoRsPresets presets(nullptr, compressed.Resource());
    // Kept: One, BadDefault (its channels fall through to the defaults), Two, Three.
    ASSERT_EQ(presets.GetPresetCount(), 4);
    PresetSettings second;
    // Refused elements take up no position: BadDefault is the sixth element in the map but the
    // second entry.
    ASSERT_TRUE(presets.GetPreset(1, second));
    EXPECT_EQ(second.name, "BadDefault");
    EXPECT_EQ(second.audio.channels, 0);
    const PresetMenuModel menu = presets.BuildPresetMenu();
    ASSERT_EQ(menu.groups.size(), 3u);  // A, B, then A again in a submenu of its own
    EXPECT_EQ(menu.groups[0].items.size(), 2u);
    EXPECT_EQ(menu.groups[2].title, L"A");
    EXPECT_EQ(menu.groups[2].items.front().text, L"Three");
    // Three is the fourth kept preset, so its id is 4 although it is the ninth in the map.
    EXPECT_EQ(menu.groups[2].items.front().id, 4u);
    // Nothing stored: the map's default preset.
    EXPECT_EQ(presets.GetCurrentPreset(nullptr).name, "Two");
    // Two names no codec, so its audio comes from format f and the defaults: mode 0 takes its
    // value from bitrate, 64.
    EXPECT_EQ(presets.GetCurrentPreset(nullptr).audio.mode_value, 64);
}

TEST_F(ZoRsPresetsTest, DamagedMapLeavesAnEmptyCatalogue) {
    const CompressedMap noMark("<?xml version=\"1.0\"?><map><presets/></map>");
    const CompressedMap noPresets("\xEF\xBB\xBF<map><formats/></map>");
    const CompressedMap notXml("\xEF\xBB\xBF<map><presets>");
    // Not a zlib stream, so unpacking already fails; 100 is the unpacked size it claims.
    std::vector<unsigned char> garbage(64, 0x5A);
    const EmbeddedResource resources[] = {noMark.Resource(),
                                          noPresets.Resource(),
                                          notXml.Resource(),
                                          {garbage.data(), garbage.size(), 100}};
    for (const EmbeddedResource& resource : resources) {
        ZoRsPresets presets(nullptr, resource);
        EXPECT_EQ(presets.GetPresetCount(), 0);
        // With no entry to fall back on, the current preset is a default-constructed one.
        EXPECT_EQ(presets.GetCurrentPreset(nullptr), PresetSettings());
        EXPECT_TRUE(presets.BuildPresetMenu().groups.empty());
        ASSERT_NE(presets.GetPropertyMap(), nullptr);
        // Id 1 would be the first entry; with none there it must be ignored.
        presets.ApplyPresetMenuChoice(1);
        EXPECT_EQ(presets.GetCurrentPreset(nullptr), PresetSettings());
    }
}

TEST_F(ZoRsPresetsTest, ThePresetMenuMakesTheChosenCataloguePresetCurrent) {
    struct Shown {
        PresetMenuModel menu;
        HWND anchor = nullptr;
    };
    std::vector<Shown> shown;
    UINT answer = 0;
    // Stands in for the real menu: it records what it was asked to show and returns answer as the
    // chosen id. It captures by reference, so setting answer later changes what the next call
    // returns; 0 means dismissed.
    ZoRsPresets presets(nullptr, [&](const PresetMenuModel& menu, HWND anchor) {
        shown.push_back({menu, anchor});
        return answer;
    });
    int changes = 0;
    boost::signals2::scoped_connection counting = presets.ConnectCurrentPresetChanged(
        [&] { ++changes; });
    // A made-up handle, only compared and never used as a window.
    const auto anchor = reinterpret_cast<HWND>(0x1234);
    const PresetSettings before = presets.GetCurrentPreset(nullptr);

    // The catalogue's menu is shown at the anchor; dismissed, nothing changes.
    presets.ShowPresetMenu(anchor);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].anchor, anchor);
    ASSERT_EQ(shown[0].menu.groups.size(), presets.BuildPresetMenu().groups.size());
    EXPECT_EQ(shown[0].menu.groups[0].items.size(),
              presets.BuildPresetMenu().groups[0].items.size());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(presets.GetCurrentPreset(nullptr), before);

    // Id k is catalogue entry k-1; choosing the current preset again signals nothing.
    const int index = before == CatalogueEntry(presets, 6) ? 20 : 6;
    answer = index + 1;
    presets.ShowPresetMenu(anchor);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(presets.GetCurrentPreset(nullptr), CatalogueEntry(presets, index));
    presets.ShowPresetMenu(anchor);
    EXPECT_EQ(changes, 1);
}

// Built without a callback, there is no one to ask; the call must end as if the menu had been
// dismissed.
TEST_F(ZoRsPresetsTest, WithoutAMenuTrackerThePresetMenuChangesNothing) {
    ZoRsPresets presets(nullptr);
    const PresetSettings before = presets.GetCurrentPreset(nullptr);
    presets.ShowPresetMenu(nullptr);
    EXPECT_EQ(presets.GetCurrentPreset(nullptr), before);
}
