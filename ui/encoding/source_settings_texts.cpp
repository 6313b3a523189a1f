/*
 * Turns the current encoding settings into the texts shown in the settings list, asking the
 * components anew at each call and keeping nothing but the registry pointer. Fixed texts pass
 * through the language component by id, with an English wording beside the id.
 */
#include "ui/encoding/source_settings_texts.h"

#include "app/component_accessor.h"
#include "app/i_zo_multi_language.h"
#include "engine/i_zo_rs_presets.h"
#include "playlist/destination_texts.h"
#include "playlist/encoding_destination.h"
#include "playlist/i_zo_encoding_out_files.h"

namespace {

struct LanguageText {
    unsigned id;
    const wchar_t* english;
};

// Indexed by Row, so the order here has to follow the enum: FilenameTemplate = 2 takes the third
// entry, id 417.
constexpr LanguageText kRowNames[] = {
    {415, L"Destination"}, {416, L"Existing Files"}, {417, L"Filename Template"}, {418, L"Format"}};
constexpr LanguageText kSourceFolder{410, L"Source track folder"};
constexpr LanguageText kModifiedPreset{420, L"%s (modified)"};

}  // namespace

std::wstring SourceSettingsTexts::Text(unsigned id, const wchar_t* english) const {
    std::wstring out;
    return ComponentAccessor<IZoMultiLanguage>(registry_).Get()->FormatString(out, id, english);
}

std::wstring SourceSettingsTexts::RowName(Row row) const {
    // RowCount and values outside the enum would index past the table; they give an empty name.
    if (row < 0 || row >= RowCount) return {};
    return Text(kRowNames[row].id, kRowNames[row].english);
}

std::wstring SourceSettingsTexts::DestinationValue() const {
    auto destination = ComponentAccessor<IZoEncodingDestination>(registry_).Get();
    // The folder is not asked for when the output goes beside each source, so a folder set earlier
    // does not show.
    if (destination->GetFolderType() == DestinationSourceFolder)
        return Text(kSourceFolder.id, kSourceFolder.english);
    return GetLocalizedFolderName(destination->GetFolder());
}

std::wstring SourceSettingsTexts::IfExistValue(int value) const {
    return IfExistName(*ComponentAccessor<IZoMultiLanguage>(registry_).Get(), value);
}

std::wstring SourceSettingsTexts::PatternValue() const {
    return ComponentAccessor<IZoEncodingOutFiles>(registry_).Get()->GetPattern();
}

std::wstring SourceSettingsTexts::FormatValue() const {
    auto presets = ComponentAccessor<IZoRsPresets>(registry_).Get();
    bool modified = false;
    const PresetSettings current = presets->GetCurrentPreset(&modified);
    std::wstring name = presets->GetPresetDisplayName(current.name);
    // An unmodified preset shows its plain name. A modified one named Voice becomes "Voice
    // (modified)", or what the language text makes of it.
    if (!modified) return name;
    // The name is an argument, never a format: a preset name may hold a per cent sign.
    std::wstring out;
    return ComponentAccessor<IZoMultiLanguage>(registry_).Get()->FormatString(
        out, kModifiedPreset.id, kModifiedPreset.english, name);
}
