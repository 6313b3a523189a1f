#pragma once

#include "app/i_zo_query_interface.h"
#include "engine/i_zo_rs_presets.h"
#include "engine/preset_entry.h"
#include "engine/preset_menu_model.h"
#include "engine/property_map.h"
#include "resources/embedded_resource.h"

#include <vector>

// The preset catalogue built from the property map at creation, and the current preset, restored
// from and stored to "Rs\ActivePreset" unless the initialisation parameter "KeepCurrentPreset" is
// 0. A damaged map leaves the catalogue empty. The preset menu is shown through the given tracker;
// without one it shows nothing and changes nothing. Main thread.
class ZoRsPresets final : public IZoRsPresets {
public:
    explicit ZoRsPresets(IZoQueryInterface* registry, PresetMenuTracker trackMenu = {});
    // Builds from the given compressed map in place of the built-in one.
    ZoRsPresets(IZoQueryInterface* registry, const EmbeddedResource& propertyMap,
                PresetMenuTracker trackMenu = {});
    ~ZoRsPresets() override;
    ZoRsPresets(const ZoRsPresets&) = delete;
    ZoRsPresets& operator=(const ZoRsPresets&) = delete;

    bool ParsePreset(const std::string& bytes, PresetSettings& preset) override;
    bool SerializePreset(const PresetSettings& preset, std::string& bytes) override;
    std::wstring GetPresetDisplayName(const std::string& name) override;
    const XmlNode* FindCodecListNode(const PresetSettings& preset, bool video) override;
    const XmlNode* FindPropertyParamsNode(const PresetSettings& preset,
                                          const std::wstring& property, bool video) override;
    bool GetDefaultCodec(const PresetSettings& preset, bool video, std::string& codec) override;
    bool GetPropertyDefault(const PresetSettings& preset, const std::wstring& property, bool video,
                            int& value) override;
    const XmlNode* GetPropertyMap() override;
    bool ParsePropertyValue(const std::wstring& property, const std::wstring& text,
                            int& value) override;
    void ShowPresetMenu(HWND anchor) override;
    PresetSettings GetCurrentPreset(bool* modified) override;
    void SetCurrentPreset(const PresetSettings& preset) override;
    boost::signals2::connection ConnectCurrentPresetChanged(
        const CurrentPresetChangedSignal::slot_type& slot,
        boost::signals2::connect_position at = boost::signals2::at_back) override;
    bool GetPreset(int index, PresetSettings& preset) override;
    int GetPresetCount() override;

    // The catalogue as the preset menu offers it.
    PresetMenuModel BuildPresetMenu() const;
    // The menu's answer: id k makes catalogue entry k-1 current; 0 (dismissed) or an id outside the
    // catalogue changes nothing.
    void ApplyPresetMenuChoice(UINT id);

private:
    // Fills the catalogue; the answer is the preset the map names as its default, or a default one.
    PresetSettings LoadCatalogue(const EmbeddedResource& propertyMap);
    bool BuildEntry(const XmlNode& element, PresetEntry& entry);
    bool KeepCurrentPreset() const;

    // Declared first so that it is destroyed last, after everything its slots may look at.
    CurrentPresetChangedSignal currentPresetChanged_;
    IZoQueryInterface* registry_;
    PresetMenuTracker trackMenu_;
    std::vector<PresetEntry> catalogue_;
    PresetSettings current_;
    PropertyMap map_;
};
