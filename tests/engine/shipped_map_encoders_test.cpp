// Checks the shipped property map against the system's FFmpeg: every listed codec has an encoder,
// and every selectable value opens that encoder. The encoders are opened by the ffmpeg program over
// tiny generated inputs, one run per codec with one output per value.

#include "app/text_convert.h"
#include "engine/inflate_properties_map.h"
#include "engine/property_map.h"
#include "engine/property_value.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// Listed for containers that take it, but not built into the system's FFmpeg.
const std::set<std::string> kMissingEncoders = {"libvo_aacenc"};

struct RunResult {
    int status = -1;
    std::string output;
};

// The command lines below are built only from the map's codec names and numbers, quoted.
RunResult RunCommand(const std::string& command) {
    RunResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

const PropertyMap& ShippedMap() {
    static const PropertyMap map = [] {
        PropertyMap m;
        EXPECT_TRUE(m.Load(InflatePropertiesMap(GetPropertyMapResource())));
        return m;
    }();
    return map;
}

std::string Attr(const XmlNode& node, const wchar_t* name) {
    std::string value;
    node.GetUtf8Attribute(name, value);
    return value;
}

// Encoder names and the codec names they encode, as ffmpeg lists them.
struct Encoders {
    std::set<std::string> names;
    std::set<std::string> codecs;
    bool Has(const std::string& codec) const { return names.count(codec) || codecs.count(codec); }
};

const Encoders& SystemEncoders() {
    static const Encoders encoders = [] {
        Encoders e;
        const RunResult listing = RunCommand("ffmpeg -hide_banner -encoders");
        EXPECT_EQ(listing.status, 0) << listing.output;
        std::istringstream lines(listing.output);
        std::string line;
        static const std::regex kLine(R"(^ [VAS][.A-Z]{5} (\S+) .*?(?:\(codec (\S+)\))?\s*$)");
        std::smatch m;
        while (std::getline(lines, line)) {
            if (!std::regex_match(line, m, kLine)) continue;
            e.names.insert(m[1]);
            e.codecs.insert(m[2].matched ? m[2].str() : m[1].str());
        }
        return e;
    }();
    return encoders;
}

// Every (preset or format, side, codec) that a list of the map allows.
struct ListedCodec {
    std::wstring preset;
    std::wstring format;
    bool video;
    std::string codec;
};

std::vector<ListedCodec> ListedCodecs() {
    std::vector<ListedCodec> listed;
    const XmlNode& root = ShippedMap().Root();
    auto collect = [&](const XmlNode* owner, const std::wstring& preset,
                       const std::wstring& format) {
        for (const XmlNode& side : owner->Children()) {
            if (side.Name() != L"video" && side.Name() != L"audio") continue;
            for (const XmlNode& codec : side.Children())
                if (codec.Name() == L"codec")
                    listed.push_back(
                        {preset, format, side.Name() == L"video", Attr(codec, L"name")});
        }
    };
    for (const XmlNode& preset : root.FindChild(L"presets")->Children()) {
        std::wstring format;
        preset.GetAttribute(L"file?format", format);
        collect(&preset, Utf8ToWide(Attr(preset, L"name")), format);
    }
    for (const XmlNode& format : root.FindChild(L"formats")->Children())
        collect(&format, L"-", Utf8ToWide(Attr(format, L"name")));
    return listed;
}

// Encoder options for one selectable value, as the transcoder sets them up for that encoder.
std::vector<std::string> OptionsFor(const std::string& codec, bool video,
                                    const std::string& property, int value,
                                    const std::string& display) {
    const std::string v = std::to_string(value);
    if (property == "bitrate") {
        std::vector<std::string> o = {video ? "-b:v" : "-b:a", v + "k"};
        if (codec == "libvpx" || codec == "libvpx-vp9")
            o.insert(o.end(), {"-minrate", v + "k", "-maxrate", v + "k"});
        return o;
    }
    if (property == "quality") {
        if (codec == "libx264") return {"-crf", v};
        if (codec == "libx265") return {"-x265-params", "crf=" + v, "-preset", "veryfast"};
        // On FFmpeg 5.1 libvpx also wants its constant-quality level inside the quantiser range.
        if (codec == "libvpx" || codec == "libvpx-vp9") return {"-crf", v, "-qmin", v, "-qmax", v};
        return {video ? "-q:v" : "-q:a", v};
    }
    if (property == "compression") return {"-compression_level", v};
    if (property == "sample_rate") return {"-ar", v};
    if (property == "channels") {
        // Layouts the transcoder picks for these encoders instead of FFmpeg's default for the
        // count.
        static const std::map<std::pair<std::string, int>, std::string> kLayouts = {
            {{"libopus", 3}, "3.0"},    {{"libopus", 4}, "quad"},  {{"libvorbis", 3}, "3.0"},
            {{"libvorbis", 4}, "quad"}, {{"aac", 3}, "3.0"},       {{"dca", 4}, "quad(side)"},
            {{"dca", 5}, "5.0(side)"},  {{"dca", 6}, "5.1(side)"}, {{"alac", 8}, "7.1(wide)"},
        };
        const auto layout = kLayouts.find({codec, value});
        if (layout != kLayouts.end()) return {"-channel_layout", layout->second};
        return {"-ac", v};
    }
    if (property == "video_size") return {"-s", display};
    if (property == "aspect_ratio") return {"-aspect", display};
    return {};
}

// Values meaning "as the source" are not handed to the encoder.
bool MeansAsSource(const std::string& property, int value) {
    return value == 0 && (property == "sample_rate" || property == "channels" ||
                          property == "video_size" || property == "aspect_ratio");
}

struct Output {
    std::string label;
    std::vector<std::string> options;
};

// The codec's default pixel or sample format goes with every output, as it does with a preset.
std::string Command(const std::string& codec, bool video, const std::string& format,
                    const std::vector<Output>& outputs) {
    std::string command = "ffmpeg -hide_banner -nostdin -loglevel error ";
    command += video ? "-f lavfi -i testsrc=size=320x240:rate=25:duration=0.2"
                     : "-f lavfi -i 'aevalsrc=sin(440*2*PI*t)|sin(660*2*PI*t):s=44100:d=0.2'";
    for (const Output& out : outputs) {
        command += video ? " -map 0 -frames:v 1 -c:v " : " -map 0 -strict -2 -c:a ";
        command += Quote(codec) + (video ? " -pix_fmt " : " -sample_fmt ") + Quote(format);
        for (const std::string& o : out.options) command += " " + Quote(o);
        command += " -f null -";
    }
    return command;
}

// The default pixel or sample format text of a codec: its own, else the general one.
std::string DefaultFormatName(const std::string& codec, bool video) {
    const std::wstring side = video ? L"video" : L"audio";
    const std::wstring name = video ? L"pix_fmt" : L"sample_fmt";
    const XmlNode& root = ShippedMap().Root();
    const XmlNode* own = root.FindPath(L"codecs\\" + side + L"\\codec?name=" + Utf8ToWide(codec) +
                                       L"\\property?name=" + name);
    const XmlNode* general = root.FindPath(L"defaults\\" + side + L"\\property?name=" + name);
    return own ? Attr(*own, L"default") : general ? Attr(*general, L"default") : std::string();
}

}  // namespace

TEST(ShippedMap, EveryListedCodecHasAnEncoderButTheNotedOnes) {
    const Encoders& encoders = SystemEncoders();
    ASSERT_FALSE(encoders.names.empty());
    std::set<std::string> missing;
    for (const ListedCodec& listed : ListedCodecs())
        if (!encoders.Has(listed.codec)) missing.insert(listed.codec);
    EXPECT_EQ(missing, kMissingEncoders);
    // Codecs shown by name need their catalogue entry with a display text.
    for (const ListedCodec& listed : ListedCodecs()) {
        const std::wstring path = std::wstring(L"codecs\\") + (listed.video ? L"video" : L"audio") +
                                  L"\\codec?name=" + Utf8ToWide(listed.codec);
        const XmlNode* codec = ShippedMap().Root().FindPath(path);
        EXPECT_TRUE(codec && !Attr(*codec, L"display").empty()) << listed.codec;
    }
}

TEST(ShippedMap, EverySelectableValueOpensItsEncoder) {
    // Outputs per codec, deduplicated across the presets and containers that list it.
    std::map<std::pair<std::string, bool>, std::map<std::string, Output>> runs;
    std::map<std::pair<std::string, bool>, std::string> formats;
    static const wchar_t* const kVideoProperties[] = {L"bitrate", L"quality", L"video_size",
                                                      L"aspect_ratio"};
    static const wchar_t* const kAudioProperties[] = {L"bitrate", L"quality", L"compression",
                                                      L"sample_rate", L"channels"};
    for (const ListedCodec& listed : ListedCodecs()) {
        if (kMissingEncoders.count(listed.codec)) continue;
        auto& outputs = runs[{listed.codec, listed.video}];
        const std::string format = DefaultFormatName(listed.codec, listed.video);
        ASSERT_FALSE(format.empty()) << listed.codec;
        formats[{listed.codec, listed.video}] = format;
        outputs.emplace("defaults", Output{"defaults", {}});

        const PropertyMapStream stream{listed.preset, listed.format, Utf8ToWide(listed.codec),
                                       listed.video};
        std::vector<const wchar_t*> properties(
            listed.video ? std::begin(kVideoProperties) : std::begin(kAudioProperties),
            listed.video ? std::end(kVideoProperties) : std::end(kAudioProperties));
        for (const wchar_t* property : properties) {
            const XmlNode* node = ShippedMap().FindPropertyParamsNode(stream, property);
            if (!node) continue;
            for (const XmlNode& param : node->Children()) {
                int value = 0;
                std::wstring text;
                if (param.Name() != L"param" || !param.GetAttribute(L"value", text)) continue;
                ASSERT_TRUE(ParsePropertyValue(property, text, value))
                    << listed.codec << " " << WideToUtf8(property);
                const std::string name = WideToUtf8(property);
                if (MeansAsSource(name, value)) continue;
                const std::string display = Attr(param, L"display");
                const std::string label = name + "=" + std::to_string(value);
                outputs.emplace(label, Output{label, OptionsFor(listed.codec, listed.video, name,
                                                                value, display)});
                if (name == "bitrate" &&
                    (listed.codec == "libmp3lame" || listed.codec == "libspeex"))
                    outputs.emplace(
                        label + " abr",
                        Output{label + " abr", {"-b:a", std::to_string(value) + "k", "-abr", "1"}});
            }
        }
    }
    ASSERT_FALSE(runs.empty());

    // One ffmpeg run per codec; a failed run is repeated value by value to name the culprits.
    std::vector<std::future<std::string>> jobs;
    for (const auto& [key, outputs] : runs) {
        jobs.push_back(std::async(std::launch::async, [codec = key.first, video = key.second,
                                                       format = formats[key], outputs = outputs] {
            std::vector<Output> all;
            for (const auto& entry : outputs) all.push_back(entry.second);
            if (RunCommand(Command(codec, video, format, all)).status == 0) return std::string();
            std::string failures;
            for (const Output& out : all) {
                const RunResult single = RunCommand(Command(codec, video, format, {out}));
                if (single.status != 0)
                    failures += codec + " " + out.label + ": " + single.output + "\n";
            }
            return failures.empty() ? codec + ": fails only with all values at once\n" : failures;
        }));
    }
    for (auto& job : jobs) EXPECT_EQ(job.get(), "");
}
