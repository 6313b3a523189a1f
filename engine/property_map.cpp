/*
 * Answers codec and property questions from one XML tree that Load fills. Each look-up builds
 * paths of child steps and tries them from the most specific place to the most general: the
 * preset, then its container, and for properties also the codec catalogue and the defaults. A
 * missing element simply passes the question to the next place, while an explicit statement that a
 * stream is absent ends the codec search. The nodes handed out point into root_, so another
 * successful Load invalidates them.
 */
#include "engine/property_map.h"

#include "app/text_convert.h"
#include "engine/property_value.h"

#include <initializer_list>

namespace {

const wchar_t* SideName(bool video) { return video ? L"video" : L"audio"; }

// Walks one step at a time, so a name holding a path separator cannot split into further steps.
const XmlNode* Walk(const XmlNode& from, std::initializer_list<std::wstring> steps) {
    const XmlNode* node = &from;
    for (const std::wstring& step : steps) {
        node = node->FindChild(step);
        if (!node) return nullptr;
    }
    return node;
}

bool HasChildNamed(const XmlNode& node, const wchar_t* name) {
    for (const XmlNode& child : node.Children())
        if (child.Name() == name) return true;
    return false;
}

// "have" present and not "true" (in any case) means the output has no such stream.
bool SaysNoStream(const XmlNode& stream) {
    bool have = true;
    return stream.GetBoolAttribute(L"have", have) && !have;
}

}  // namespace

bool PropertyMap::Load(const std::string& bytes) {
    static const char kBom[] = "\xEF\xBB\xBF";
    if (bytes.size() < 3 || bytes.compare(0, 3, kBom) != 0) return false;
    // Parsing goes into a local tree, so root_ is replaced only after the whole text has parsed.
    XmlNode loaded;
    if (!loaded.LoadXmlTree(Utf8ToWide(bytes.substr(3)))) return false;
    root_ = std::move(loaded);
    return true;
}

const XmlNode* PropertyMap::PresetStream(const std::wstring& preset, bool video) const {
    return Walk(root_, {L"presets", L"preset?name=" + preset, SideName(video)});
}

const XmlNode* PropertyMap::FormatStream(const std::wstring& format, bool video) const {
    return Walk(root_, {L"formats", L"format?name=" + format, SideName(video)});
}

const XmlNode* PropertyMap::FindCodecListNode(const std::wstring& preset,
                                              const std::wstring& format, bool video) const {
    if (const XmlNode* own = PresetStream(preset, video)) {
        // A preset's own codec list replaces the container's; the two are not merged.
        if (HasChildNamed(*own, L"codec")) return own;
        bool have = false;
        // Without codecs of its own, the preset's element is still chosen if "have" is explicitly
        // true, so the returned node can have no codec children. Here a missing "have" does not
        // count as true, and the search goes on to the container.
        if (own->GetBoolAttribute(L"have", have) && have) return own;
    }
    const XmlNode* container = FormatStream(format, video);
    return container && HasChildNamed(*container, L"codec") ? container : nullptr;
}

bool PropertyMap::GetDefaultCodec(const std::wstring& preset, const std::wstring& format,
                                  bool video, std::string& codec) const {
    codec.clear();
    if (const XmlNode* own = PresetStream(preset, video)) {
        // Checked before the default codec, so a stream switched off by "have" stays off even if
        // the element also names a codec. The empty name with a true result tells the caller so.
        if (SaysNoStream(*own)) return true;
        if (FindNodeDefaultCodec(*own, codec)) return true;
    }
    // Reached when the preset has no element for this side, or one that names no codec.
    const XmlNode* container = FormatStream(format, video);
    if (!container) return false;
    if (SaysNoStream(*container)) return true;
    return FindNodeDefaultCodec(*container, codec);
}

bool PropertyMap::FindNodeDefaultCodec(const XmlNode& stream, std::string& codec) {
    std::wstring name;
    // An empty "default" counts as missing, and the codec children are tried instead.
    if (stream.GetAttribute(L"default", name) && !name.empty()) {
        codec = WideToUtf8(name);
        return true;
    }
    for (const XmlNode& child : stream.Children()) {
        if (child.Name() != L"codec") continue;
        if (child.GetAttribute(L"name", name) && !name.empty()) {
            codec = WideToUtf8(name);
            return true;
        }
    }
    return false;
}

// Levels 0 and 1 look under the codec within the preset or container, level 2 under the codec
// alone, and level 3 has no codec step, so its values are shared by all codecs of the side.
const XmlNode* PropertyMap::PropertyAtLevel(int level, const PropertyMapStream& stream,
                                            const std::wstring& property) const {
    const std::wstring side = SideName(stream.video);
    const std::wstring codec = L"codec?name=" + stream.codec;
    const std::wstring name = L"property?name=" + property;
    switch (level) {
    case 0: return Walk(root_, {L"presets", L"preset?name=" + stream.preset, side, codec, name});
    case 1: return Walk(root_, {L"formats", L"format?name=" + stream.format, side, codec, name});
    case 2: return Walk(root_, {L"codecs", side, codec, name});
    case 3: return Walk(root_, {L"defaults", side, name});
    }
    return nullptr;
}

const XmlNode* PropertyMap::FindPropertyParamsNode(const PropertyMapStream& stream,
                                                   const std::wstring& property) const {
    for (int level = 0; level < 4; ++level) {
        const XmlNode* node = PropertyAtLevel(level, stream, property);
        // A nearer property element without "param" children is passed over, so the choices can
        // come from a more general level than the default does.
        if (node && HasChildNamed(*node, L"param")) return node;
    }
    return nullptr;
}

bool PropertyMap::GetPropertyDefault(const PropertyMapStream& stream, const std::wstring& property,
                                     int mode, int& value) const {
    std::wstring name = property;
    // A mode value has no fixed meaning: for audio, mode 2 searches for "compression" and mode 0
    // for "bitrate". Video has no property for mode 2, so the answer is false without a search.
    if (property == L"mode_value") {
        switch (mode) {
        case 0:
        case 3: name = L"bitrate"; break;
        case 1: name = L"quality"; break;
        case 2:
            if (stream.video) return false;
            name = L"compression";
            break;
        default: return false;
        }
    }
    // The translated name is used both to find the element and to parse its text. A level whose
    // default does not parse counts as having none, and the next level is tried.
    for (int level = 0; level < 4; ++level)
        if (FindNodePropertyDefault(PropertyAtLevel(level, stream, name), name, value)) return true;
    return false;
}

bool PropertyMap::FindNodePropertyDefault(const XmlNode* property, const std::wstring& name,
                                          int& value) {
    if (!property) return false;
    std::wstring text;
    // A present "default" settles this element even when it does not parse; the params are not
    // consulted then.
    if (property->GetAttribute(L"default", text)) return ParsePropertyValue(name, text, value);
    for (const XmlNode& child : property->Children()) {
        if (child.Name() != L"param") continue;
        // For a plain numeric property, params "auto" and "128" give 128, since the first one
        // fails to parse.
        if (child.GetAttribute(L"value", text) && ParsePropertyValue(name, text, value))
            return true;
    }
    return false;
}
