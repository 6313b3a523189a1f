#pragma once

#include "app/component_accessor.h"
#include "app/xml_node.h"
#include "engine/preset_settings.h"
#include "platform/win_types.h"

#include <boost/signals2.hpp>

#include <string>

// The catalogue of conversion presets from the built-in property map, the current preset and the
// map's look-ups for the encoding settings panel. Main thread.
class IZoRsPresets {
public:
    using CurrentPresetChangedSignal = boost::signals2::signal<void()>;

    // False for empty bytes (preset untouched), bytes that are not a preset message, or a message
    // whose streams carry the wrong kind of details (preset then partly filled).
    virtual bool ParsePreset(const std::string& bytes, PresetSettings& preset) = 0;
    // The bytes are cleared first; false when the message cannot be written.
    virtual bool SerializePreset(const PresetSettings& preset, std::string& bytes) = 0;
    // The display name of the first catalogue preset of that name, else the name itself widened.
    virtual std::wstring GetPresetDisplayName(const std::string& name) = 0;
    // Nodes point into the property map, owned by the component: use them only while it lives.
    // Null when neither the preset nor its container lists codecs for the side.
    virtual const XmlNode* FindCodecListNode(const PresetSettings& preset, bool video) = 0;
    // The "property" node whose "param" children are the choices; null when no level has any.
    virtual const XmlNode* FindPropertyParamsNode(const PresetSettings& preset,
                                                  const std::wstring& property, bool video) = 0;
    // True with an empty name when the preset's output has no such stream; false when the map does
    // not know the preset's container.
    virtual bool GetDefaultCodec(const PresetSettings& preset, bool video, std::string& codec) = 0;
    // "mode_value" reads the property that the side's mode selects. False, value untouched, when no
    // level yields a value.
    virtual bool GetPropertyDefault(const PresetSettings& preset, const std::wstring& property,
                                    bool video, int& value) = 0;
    // The "map" element; null only from the null object.
    virtual const XmlNode* GetPropertyMap() = 0;
    virtual bool ParsePropertyValue(const std::wstring& property, const std::wstring& text,
                                    int& value) = 0;
    // Shows the catalogue as a pop-up menu below the anchor window; the chosen preset becomes
    // current.
    virtual void ShowPresetMenu(HWND anchor) = 0;
    // *modified (when given) tells whether the current preset differs from the catalogue preset of
    // the same name; it is left alone when the catalogue has no preset of that name.
    virtual PresetSettings GetCurrentPreset(bool* modified) = 0;
    // Signals, synchronously and after storing it, only when the preset differs from the current
    // one.
    virtual void SetCurrentPreset(const PresetSettings& preset) = 0;
    virtual boost::signals2::connection ConnectCurrentPresetChanged(
        const CurrentPresetChangedSignal::slot_type& slot,
        boost::signals2::connect_position at = boost::signals2::at_back) = 0;
    // False, preset untouched, for an index outside the catalogue.
    virtual bool GetPreset(int index, PresetSettings& preset) = 0;
    virtual int GetPresetCount() = 0;
    virtual ~IZoRsPresets() = default;
};

// Not final: test doubles derive from it and answer only what they need.
class ZoRsPresetsEmpty : public IZoRsPresets {
public:
    bool ParsePreset(const std::string&, PresetSettings&) override { return false; }
    bool SerializePreset(const PresetSettings&, std::string&) override { return false; }
    std::wstring GetPresetDisplayName(const std::string&) override { return {}; }
    const XmlNode* FindCodecListNode(const PresetSettings&, bool) override { return nullptr; }
    const XmlNode* FindPropertyParamsNode(const PresetSettings&, const std::wstring&,
                                          bool) override {
        return nullptr;
    }
    bool GetDefaultCodec(const PresetSettings&, bool, std::string&) override { return false; }
    bool GetPropertyDefault(const PresetSettings&, const std::wstring&, bool, int&) override {
        return false;
    }
    const XmlNode* GetPropertyMap() override { return nullptr; }
    bool ParsePropertyValue(const std::wstring&, const std::wstring&, int&) override {
        return false;
    }
    void ShowPresetMenu(HWND) override {}
    PresetSettings GetCurrentPreset(bool*) override { return {}; }
    void SetCurrentPreset(const PresetSettings&) override {}
    boost::signals2::connection ConnectCurrentPresetChanged(
        const CurrentPresetChangedSignal::slot_type&, boost::signals2::connect_position) override {
        return {};
    }
    bool GetPreset(int, PresetSettings&) override { return false; }
    int GetPresetCount() override { return 0; }
};

template <>
struct ComponentTraits<IZoRsPresets> {
    static constexpr const char* kName = "ZoRsPresets";
    using Empty = ZoRsPresetsEmpty;
};
