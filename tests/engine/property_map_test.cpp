/*
 * Checks look-ups in a property map loaded from XML, the parsing of single property values, and
 * the inflating of a packed map. The look-up tests load the same document through LoadLevels and
 * ask with a preset, a format and a video or audio flag, and for properties also a codec. Property
 * look-ups try the preset, the format, the codec and then the defaults, and take the first level
 * with a usable answer; codec look-ups involve the preset and the format. Expected numbers differ
 * between levels, so a result shows which level gave it.
 */
#include "engine/property_map.h"

#include "engine/inflate_properties_map.h"
#include "engine/property_value.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

// The three-byte UTF-8 mark is kept apart from the document so that a test can also load the text
// without it.
const char kBom[] = "\xEF\xBB\xBF";

// Every level of the look-ups carries its own value, so a wrong order shows as a wrong number.
const char kLevels[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<map>
  <presets default="none">
    <preset name="Own" group="Video">
      <file extension="x" format="fx"/>
      <video default="c1">
        <codec name="c1">
          <property name="quality" default="11"><param display="a" value="11"/></property>
          <property name="bitrate" default="oops"/>
        </codec>
      </video>
      <audio have="false"/>
    </preset>
    <preset name="Listless" group="Audio">
      <file extension="y" format="fx"/>
      <audio have="true"/>
      <video have="FALSE"/>
    </preset>
    <preset name="Empty" group="Audio">
      <file extension="z" format="fx"/>
      <video/>
    </preset>
  </presets>
  <formats>
    <format name="fx">
      <video default="">
        <codec name=""/>
        <codec name="c2"/>
        <codec name="c1">
          <property name="quality"><param display="x" value="-1"/><param display="b" value="22"/></property>
          <property name="bitrate" default="500"/>
        </codec>
      </video>
      <audio><codec name="a1"/></audio>
    </format>
    <format name="nostreams">
      <video have="false"><codec name="c1"/></video>
    </format>
  </formats>
  <codecs>
    <video>
      <codec name="c1" display="C One">
        <property name="quality" default="33"><param display="c" value="33"/></property>
        <property name="gop_size" default="99"/>
      </codec>
    </video>
    <audio>
      <codec name="a1" display="A One">
        <property name="compression" default="5"/>
        <property name="sample_fmt" default="s16"/>
      </codec>
    </audio>
  </codecs>
  <defaults>
    <video>
      <property name="quality" default="44"><param display="d" value="44"/></property>
      <property name="gop_size" default="12"/>
      <property name="width"><param display="w" value="abc"/><param display="w" value="640"/></property>
    </video>
    <audio>
      <property name="bitrate" default="192"/>
      <property name="quality" default="0"/>
    </audio>
  </defaults>
</map>)";

// EXPECT_TRUE is used because the ASSERT macros return without a value and cannot stand in a
// function that returns a map. After a failed load the caller therefore still runs, with whatever
// the map holds.
PropertyMap LoadLevels() {
    PropertyMap map;
    EXPECT_TRUE(map.Load(kBom + std::string(kLevels)));
    return map;
}

// Gives -1 for a null node or a missing default, so a failed look-up shows as a wrong number and
// not as a crash. The default must begin with a number, since std::stoi throws on text such as
// "oops".
int AttributeValue(const XmlNode* node) {
    std::wstring text;
    if (!node || !node->GetAttribute(L"default", text)) return -1;
    return std::stoi(text);
}

}  // namespace

TEST(PropertyMap, LoadNeedsByteOrderMarkAndWellFormedXml) {
    PropertyMap map;
    EXPECT_FALSE(map.Load(kLevels));                      // no mark
    EXPECT_FALSE(map.Load(std::string(kBom) + "<map>"));  // not well formed
    EXPECT_FALSE(map.Load("\xEF\xBB"));
    // The first refused text holds a whole tree, so an empty root shows that none of it was kept.
    // The same object must still accept a good document afterwards.
    EXPECT_TRUE(map.Root().Children().empty());
    EXPECT_TRUE(map.Load(kBom + std::string(kLevels)));
    EXPECT_EQ(map.Root().Name(), L"map");
}

TEST(PropertyMap, DefaultCodecFollowsPresetThenFormat) {
    const PropertyMap map = LoadLevels();
    // The found flag and the codec are separate answers: true with an empty codec means a level
    // settled that there is no stream, while false means no level said anything.
    struct Case {
        const wchar_t* preset;
        const wchar_t* format;
        bool video;
        bool found;
        const char* codec;
    } cases[] = {
        {L"Own", L"fx", true, true, "c1"},     // the preset's own default
        {L"Own", L"fx", false, true, ""},      // have="false" on the preset: no stream
        {L"Listless", L"fx", true, true, ""},  // "have" compares without case
        {L"Listless", L"fx", false, true,
         "a1"},                                  // have="true" without codecs goes on to the format
        {L"Empty", L"fx", true, true, "c2"},     // empty default and empty first name skipped
        {L"Unknown", L"fx", false, true, "a1"},  // preset not in the map: the format decides
        {L"Unknown", L"nostreams", true, true,
         ""},  // the format's have="false" wins over its codecs
        {L"Unknown", L"nostreams", false, false, ""},  // no stream element at either level
        {L"Unknown", L"nope", true, false, ""},
    };
    for (const Case& c : cases) {
        // The stale text must be gone in every case, including those that return false, so the
        // look-up has to clear its output even when it finds nothing.
        std::string codec = "stale";
        EXPECT_EQ(map.GetDefaultCodec(c.preset, c.format, c.video, codec), c.found)
            << c.preset << " " << c.format;
        EXPECT_EQ(codec, c.codec) << c.preset << " " << c.format << " " << c.video;
    }
}

TEST(PropertyMap, CodecListFallsThroughWhereDefaultCodecStops) {
    const PropertyMap map = LoadLevels();
    const XmlNode* own = map.FindCodecListNode(L"Own", L"fx", true);
    ASSERT_NE(own, nullptr);
    // The preset lists one video codec and the format lists three, so a count of 1 identifies the
    // preset's own list.
    EXPECT_EQ(own->Children().size(), 1u);
    // The preset says "no audio", yet the list look-up goes on to the container's list.
    const XmlNode* audio = map.FindCodecListNode(L"Own", L"fx", false);
    ASSERT_NE(audio, nullptr);
    // This codec element carries just its name, so the second half of its first attribute is the
    // codec name.
    EXPECT_EQ(audio->Children().front().Attributes().front().second, L"a1");
    // have="true" without codecs answers the empty list itself.
    const XmlNode* listless = map.FindCodecListNode(L"Listless", L"fx", false);
    ASSERT_NE(listless, nullptr);
    // The default codec look-up answers "a1" for this same preset and format. Callers of the list
    // look-up must therefore handle a node that is not null but has no children.
    EXPECT_TRUE(listless->Children().empty());
    EXPECT_EQ(map.FindCodecListNode(L"Unknown", L"nope", true), nullptr);
}

TEST(PropertyMap, ChoicesComeFromTheFirstLevelWithParams) {
    const PropertyMap map = LoadLevels();
    // The fields are the preset, the format, the codec and the video flag, in that order.
    const PropertyMapStream own{L"Own", L"fx", L"c1", true};
    EXPECT_EQ(AttributeValue(map.FindPropertyParamsNode(own, L"quality")), 11);
    const PropertyMapStream other{L"Unknown", L"fx", L"c1", true};
    const XmlNode* formatLevel = map.FindPropertyParamsNode(other, L"quality");
    ASSERT_NE(formatLevel, nullptr);
    // The format's quality element has no default, so AttributeValue would give -1 here. Its two
    // params tell it apart from the other levels, which have one each.
    EXPECT_EQ(formatLevel->Children().size(), 2u);
    // No format is called "none", so both outer levels drop out and the codec's own entry answers
    // with 33.
    const PropertyMapStream codecOnly{L"Unknown", L"none", L"c1", true};
    EXPECT_EQ(AttributeValue(map.FindPropertyParamsNode(codecOnly, L"quality")), 33);
    // With the codec unknown as well, the shared video defaults are the last level left, which
    // gives 44.
    const PropertyMapStream unknownCodec{L"Unknown", L"none", L"zz", true};
    EXPECT_EQ(AttributeValue(map.FindPropertyParamsNode(unknownCodec, L"quality")), 44);
    // Elements without params are passed over, and a missing property gives null.
    EXPECT_EQ(map.FindPropertyParamsNode(own, L"gop_size"), nullptr);
    EXPECT_EQ(map.FindPropertyParamsNode(own, L"nothing"), nullptr);
}

TEST(PropertyMap, PropertyDefaultsWalkTheLevels) {
    const PropertyMap map = LoadLevels();
    const PropertyMapStream own{L"Own", L"fx", L"c1", true};
    const PropertyMapStream other{L"Unknown", L"fx", L"c1", true};
    const PropertyMapStream audio{L"Unknown", L"fx", L"a1", false};
    // The mode matters for mode_value, which is answered from another property: bitrate for 0 and
    // 3, quality for 1, compression for 2. For the audio stream in mode 3, neither the format nor
    // codec a1 has a bitrate, so 192 comes from the defaults. In mode 2 the codec level supplies
    // 5.
    struct Case {
        const PropertyMapStream* stream;
        const wchar_t* property;
        int mode;
        bool found;
        int value;
    } cases[] = {
        {&own, L"quality", 0, true, 11},
        {&own, L"bitrate", 0, true, 500},   // "oops" fails at the preset, the format answers
        {&other, L"quality", 0, true, 22},  // no default: first param that parses ("-1" does not)
        {&own, L"gop_size", 0, true, 99},
        {&own, L"width", 0, true, 640},       // "abc" skipped
        {&own, L"mode_value", 1, true, 11},   // mode 1 reads quality
        {&own, L"mode_value", 0, true, 500},  // modes 0 and 3 read bitrate
        {&own, L"mode_value", 3, true, 500},
        {&own, L"mode_value", 2, false, -7},  // no compression on the video side
        {&own, L"mode_value", 4, false, -7},
        {&audio, L"mode_value", 2, true, 5},
        {&audio, L"mode_value", 3, true, 192},
        {&audio, L"sample_fmt", 0, true, 1},  // format names become their numbers
        {&audio, L"nothing", 0, false, -7},
    };
    for (const Case& c : cases) {
        // Negative text never parses, so -7 cannot be a real result. Finding it afterwards proves
        // that a failed look-up leaves the caller's value alone, unlike the default codec look-up,
        // which clears its output.
        int value = -7;
        EXPECT_EQ(map.GetPropertyDefault(*c.stream, c.property, c.mode, value), c.found)
            << c.property << " " << c.mode;
        EXPECT_EQ(value, c.value) << c.property << " " << c.mode;
    }
}

TEST(PropertyValue, ParsesDigitsAndFormatNames) {
    // Plain numbers must be digits from end to end, so signs, spaces and fractions are refused
    // while leading zeros pass. The limit is the largest 32-bit int: 2147483647 is accepted and
    // one more is refused, not wrapped. The property name, compared without case, selects the
    // format name tables, where "s16" gives 1 but the text "1" is refused.
    struct Case {
        const wchar_t* property;
        const wchar_t* text;
        bool ok;
        int value;
    } cases[] = {
        {L"width", L"0", true, 0},
        {L"bitrate", L"0192", true, 192},
        {L"width", L"", false, -7},
        {L"width", L"-1", false, -7},
        {L"width", L"+1", false, -7},
        {L"quality", L"0.5", false, -7},
        {L"quality", L" 5", false, -7},
        {L"bitrate", L"2147483647", true, 2147483647},
        {L"bitrate", L"2147483648", false, -7},
        {L"bitrate", L"99999999999999999999", false, -7},
        {L"SAMPLE_FMT", L"s16", true, 1},
        {L"sample_fmt", L"fltp", true, 8},
        {L"sample_fmt", L"s16p", true, 6},
        {L"sample_fmt", L"flt", true, 3},
        {L"sample_fmt", L"s32", true, 2},
        {L"sample_fmt", L"1", false, -7},
        {L"sample_fmt", L"", false, -7},
        {L"Pix_Fmt", L"yuv420p", true, 0},
        {L"pix_fmt", L"nonsense", false, -7},
    };
    for (const Case& c : cases) {
        int value = -7;
        EXPECT_EQ(ParsePropertyValue(c.property, c.text, value), c.ok)
            << c.property << "=" << c.text;
        EXPECT_EQ(value, c.value) << c.property << "=" << c.text;
    }
}

TEST(InflatePropertiesMap, GivesExactlyTheStoredSizeOrNothing) {
    const std::string text = "\xEF\xBB\xBF<map/>";
    // compressBound gives the worst-case room. compress2 then lowers size to the bytes really
    // written, so the calls below pass size and not packed.size().
    uLongf size = compressBound(text.size());
    std::vector<unsigned char> packed(size);
    ASSERT_EQ(compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
                        text.size(), 9),
              Z_OK);

    // The three values are the packed bytes, their length and the size expected after inflating.
    // The text is 9 bytes long, so a stated size of 8 or 10 must fail although the stream itself
    // is intact.
    EXPECT_EQ(InflatePropertiesMap({packed.data(), size, text.size()}), text);
    EXPECT_EQ(InflatePropertiesMap({packed.data(), size, text.size() - 1}),
              "");  // buffer too small
    EXPECT_EQ(InflatePropertiesMap({packed.data(), size, text.size() + 1}),
              "");  // stream too short
    EXPECT_EQ(InflatePropertiesMap({packed.data(), size / 2, text.size()}), "");  // truncated
    std::vector<unsigned char> damaged = packed;
    // Flipping a middle byte leaves both lengths right, so the refusal has to come from the
    // contents.
    damaged[size / 2] ^= 0xFF;
    EXPECT_EQ(InflatePropertiesMap({damaged.data(), size, text.size()}), "");
    // Empty input gives the same empty text as a failure, so a caller cannot tell the two apart by
    // the result.
    EXPECT_EQ(InflatePropertiesMap({nullptr, 0, 0}), "");
}
