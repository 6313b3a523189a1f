/*
 * Builds the preset catalogue from an XML property map and keeps one current preset beside it,
 * telling listeners when that changes. Construction loads the map into map_ and turns its preset
 * elements into catalogue entries, reading each default value back through the same lookup methods
 * that callers use later. It then settles the current preset from the stored bytes, the map's
 * default or the first entry, in that order. Menu choices and outside callers both change it
 * through SetCurrentPreset, which raises the signal, and destruction writes it back to the
 * settings.
 */
#include "engine/zo_rs_presets.h"

#include "app/i_zo_program_settings.h"
#include "app/text_convert.h"
#include "engine/inflate_properties_map.h"
#include "engine/preset_proto.h"
#include "engine/property_value.h"
#include "protobuf/message_bytes.h"

#include "rs_preset.pb.h"

#include <utility>

namespace {

const char kComponentName[] = "ZoRsPresets";
const wchar_t kActivePresetKey[] = L"Rs\\ActivePreset";

// The key of a property lookup. The codec name comes from the side that video selects, so the
// preset's codec has to be filled in before its properties are asked for.
PropertyMapStream StreamOf(const PresetSettings& preset, bool video) {
    return {Utf8ToWide(preset.name), Utf8ToWide(preset.file.format_name),
            Utf8ToWide(video ? preset.video.codec_name : preset.audio.codec_name), video};
}

}  // namespace

ZoRsPresets::ZoRsPresets(IZoQueryInterface* registry, PresetMenuTracker trackMenu)
    : ZoRsPresets(registry, GetPropertyMapResource(), std::move(trackMenu)) {}

ZoRsPresets::ZoRsPresets(IZoQueryInterface* registry, const EmbeddedResource& propertyMap,
                         PresetMenuTracker trackMenu)
    : registry_(registry), trackMenu_(std::move(trackMenu)) {
    // The catalogue comes first because both fallbacks below need it: the map's default preset and
    // the first entry.
    const PresetSettings fallback = LoadCatalogue(propertyMap);
    if (KeepCurrentPreset()) {
        const std::vector<BYTE> stored = ComponentAccessor<IZoProgramSettings>(registry_,
                                                                               kComponentName)
                                             .Get()
                                             ->ReadBinary(kActivePresetKey, {});
        // Nothing stored reads as empty bytes, which ParsePreset refuses, so a first start lands
        // on the map's default. Assigning it whole also replaces anything a failed parse left in
        // current_.
        if (!ParsePreset(std::string(stored.begin(), stored.end()), current_)) current_ = fallback;
    }
    // Reached without a name when keeping is switched off, or when the map names no default that
    // could be built. With an empty catalogue current_ stays as it is.
    if (current_.name.empty() && !catalogue_.empty()) current_ = catalogue_.front().settings;
}

ZoRsPresets::~ZoRsPresets() {
    // Destructors are noexcept unless declared otherwise, so an exception leaving this one would
    // end the process.
    try {
        std::string bytes;
        if (KeepCurrentPreset() && SerializePreset(current_, bytes))
            ComponentAccessor<IZoProgramSettings>(registry_, kComponentName)
                .Get()
                ->WriteBinary(kActivePresetKey, std::vector<BYTE>(bytes.begin(), bytes.end()));
    } catch (const std::exception&) {
        // Shut-down goes on; the stored preset stays as it was.
    }
}

bool ZoRsPresets::KeepCurrentPreset() const {
    // Keeping is the normal case: a missing registry, missing parameters or a missing value all
    // count as yes, and a value of 0 turns it off.
    if (!registry_) return true;
    const std::shared_ptr<IZoInterfaceInitParam> params = registry_->GetInitParam(kComponentName);
    return !params || params->GetInt("KeepCurrentPreset", 1) != 0;
}

PresetSettings ZoRsPresets::LoadCatalogue(const EmbeddedResource& propertyMap) {
    PresetSettings fallback;
    if (!map_.Load(InflatePropertiesMap(propertyMap))) return fallback;
    const XmlNode* presets = map_.Root().FindChild(L"presets");
    if (!presets) return fallback;
    std::string defaultName;
    presets->GetUtf8Attribute(L"default", defaultName);
    for (const XmlNode& element : presets->Children()) {
        if (element.Name() != L"preset") continue;
        PresetEntry entry;
        // A preset that cannot be built is left out and the others still load. If it was the one
        // named as default, fallback stays unnamed and the constructor takes the first entry.
        if (!BuildEntry(element, entry)) continue;
        // Has to copy before the move below empties the entry. Of two entries with the default
        // name, the later one wins.
        if (!defaultName.empty() && defaultName == entry.settings.name) fallback = entry.settings;
        catalogue_.push_back(std::move(entry));
    }
    return fallback;
}

// The steps depend on each other: name and format are the key for finding the codec, the codec is
// part of the key for the properties, and the mode selects among their defaults. The first value
// that is missing rejects the whole preset.
bool ZoRsPresets::BuildEntry(const XmlNode& element, PresetEntry& entry) {
    PresetSettings& preset = entry.settings;
    if (!element.GetAttribute(L"name", entry.displayName) ||
        !element.GetAttribute(L"group", entry.group))
        return false;
    preset.name = WideToUtf8(entry.displayName);
    if (!element.GetUtf8Attribute(L"file?extension", preset.file.extension) ||
        !element.GetUtf8Attribute(L"file?format", preset.file.format_name))
        return false;

    int mode = 0;
    FfStreamVideo& video = preset.video;
    // False means the lookup failed. An empty codec name with true means the preset has no such
    // stream, and its properties are then skipped.
    if (!GetDefaultCodec(preset, true, video.codec_name)) return false;
    if (!video.codec_name.empty()) {
        auto get = [&](const wchar_t* property, std::int32_t& field) {
            return GetPropertyDefault(preset, property, true, field);
        };
        if (!get(L"width", video.width) || !get(L"height", video.height) ||
            !get(L"framerate_num", video.frame_rate_num) ||
            !get(L"framerate_den", video.frame_rate_den) || !get(L"pix_fmt", video.pix_fmt) ||
            !GetPropertyDefault(preset, L"mode", true, mode))
            return false;
        // GetPropertyDefault passes the preset's own mode to the map, so it must be stored before
        // the next lookups. If the default read for mode is 2, mode_value and gop_size are looked
        // up under mode 2.
        video.mode = static_cast<RateMode>(mode);
        if (!get(L"mode_value", video.mode_value) || !get(L"gop_size", video.gop_size) ||
            !get(L"b_frames", video.b_frames) || !get(L"zoom", video.zoom) ||
            !get(L"aspect_ratio_num", video.aspect_ratio_num) ||
            !get(L"aspect_ratio_den", video.aspect_ratio_den))
            return false;
    }

    FfStreamAudio& audio = preset.audio;
    if (!GetDefaultCodec(preset, false, audio.codec_name)) return false;
    if (!audio.codec_name.empty()) {
        auto get = [&](const wchar_t* property, std::int32_t& field) {
            return GetPropertyDefault(preset, property, false, field);
        };
        if (!get(L"sample_rate", audio.sample_rate) || !get(L"channels", audio.channels) ||
            !get(L"sample_fmt", audio.sample_fmt) ||
            !GetPropertyDefault(preset, L"mode", false, mode))
            return false;
        audio.mode = static_cast<RateMode>(mode);
        if (!get(L"mode_value", audio.mode_value)) return false;
    }
    return !video.codec_name.empty() || !audio.codec_name.empty();
}

bool ZoRsPresets::ParsePreset(const std::string& bytes, PresetSettings& preset) {
    // Zero bytes can parse as a protobuf message with no field set, which would pass for a blank
    // preset.
    if (bytes.empty()) return false;
    rs_preset::Preset message;
    if (!ParseMessageBytes(bytes, &message)) return false;
    return PresetFromProto(message, &preset);
}

bool ZoRsPresets::SerializePreset(const PresetSettings& preset, std::string& bytes) {
    bytes.clear();
    rs_preset::Preset message;
    PresetToProto(preset, &message);
    return message.SerializeToString(&bytes);
}

// The first entry with the name answers; a name outside the catalogue is shown as it stands.
std::wstring ZoRsPresets::GetPresetDisplayName(const std::string& name) {
    for (const PresetEntry& entry : catalogue_)
        if (entry.settings.name == name) return entry.displayName;
    return Utf8ToWide(name);
}

const XmlNode* ZoRsPresets::FindCodecListNode(const PresetSettings& preset, bool video) {
    return map_.FindCodecListNode(Utf8ToWide(preset.name), Utf8ToWide(preset.file.format_name),
                                  video);
}

const XmlNode* ZoRsPresets::FindPropertyParamsNode(const PresetSettings& preset,
                                                   const std::wstring& property, bool video) {
    return map_.FindPropertyParamsNode(StreamOf(preset, video), property);
}

bool ZoRsPresets::GetDefaultCodec(const PresetSettings& preset, bool video, std::string& codec) {
    return map_.GetDefaultCodec(Utf8ToWide(preset.name), Utf8ToWide(preset.file.format_name), video,
                                codec);
}

bool ZoRsPresets::GetPropertyDefault(const PresetSettings& preset, const std::wstring& property,
                                     bool video, int& value) {
    return map_.GetPropertyDefault(StreamOf(preset, video), property,
                                   video ? preset.video.mode : preset.audio.mode, value);
}

// The pointer leads into map_, which is loaded once during construction, so it must not outlive
// this object.
const XmlNode* ZoRsPresets::GetPropertyMap() { return &map_.Root(); }

bool ZoRsPresets::ParsePropertyValue(const std::wstring& property, const std::wstring& text,
                                     int& value) {
    // The leading :: reaches the free function; without it the method would call itself without
    // end. BuildPresetMenu needs it for the same reason.
    return ::ParsePropertyValue(property, text, value);
}

PresetMenuModel ZoRsPresets::BuildPresetMenu() const { return ::BuildPresetMenu(catalogue_); }

void ZoRsPresets::ShowPresetMenu(HWND anchor) {
    if (trackMenu_) ApplyPresetMenuChoice(trackMenu_(BuildPresetMenu(), anchor));
}

void ZoRsPresets::ApplyPresetMenuChoice(UINT id) {
    // With five entries, ids 1 to 5 pick indexes 0 to 4, while 0 and 6 are ignored. Zero needs its
    // own test because id - 1 would wrap round in an unsigned type.
    if (id == 0 || id > catalogue_.size()) return;
    SetCurrentPreset(catalogue_[id - 1].settings);
}

PresetSettings ZoRsPresets::GetCurrentPreset(bool* modified) {
    // Written only when an entry bears the current name. For a preset outside the catalogue the
    // caller's value stays, so it should be set before the call.
    if (modified)
        for (const PresetEntry& entry : catalogue_)
            if (entry.settings.name == current_.name) *modified = !(current_ == entry.settings);
    return current_;
}

void ZoRsPresets::SetCurrentPreset(const PresetSettings& preset) {
    // Setting an equal preset raises no signal, so a slot that sets the same preset again does not
    // start another round. Slots run after the assignment and read the new preset.
    if (preset == current_) return;
    current_ = preset;
    currentPresetChanged_();
}

boost::signals2::connection ZoRsPresets::ConnectCurrentPresetChanged(
    const CurrentPresetChangedSignal::slot_type& slot, boost::signals2::connect_position at) {
    return currentPresetChanged_.connect(slot, at);
}

bool ZoRsPresets::GetPreset(int index, PresetSettings& preset) {
    // The sign is tested before the cast, which would turn -1 into a huge index. On false the
    // caller's preset is untouched.
    if (index < 0 || static_cast<std::size_t>(index) >= catalogue_.size()) return false;
    preset = catalogue_[index].settings;
    return true;
}

int ZoRsPresets::GetPresetCount() { return static_cast<int>(catalogue_.size()); }
