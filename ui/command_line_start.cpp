/*
 * Applies a parsed command line in two steps. The first sets init parameters on the playlist and
 * preset components, so it has to run before they read them; the second opens the paths and
 * selects the preset by name.
 */
#include "ui/command_line_start.h"

#include "app/component_accessor.h"
#include "app/text_convert.h"
#include "engine/i_zo_rs_presets.h"
#include "playlist/i_zo_playlist_fill.h"

#include <cwctype>

namespace {

// Compares one wchar_t at a time, so texts of different length never match; towupper follows the
// current C locale.
bool EqualIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towupper(static_cast<wint_t>(a[i])) != std::towupper(static_cast<wint_t>(b[i])))
            return false;
    return true;
}

}  // namespace

void PrepareCommandLineStart(IZoQueryInterface* registry, const CommandLineRequest& request) {
    if (request.paths.empty() || !registry) return;
    registry->GetInitParam("ZoPlaylistMgr")->SetInt("StoreState", 0);
    registry->GetInitParam("ZoRsPresets")->SetInt("KeepCurrentPreset", 0);
}

void ApplyCommandLineStart(IZoQueryInterface* registry, const CommandLineRequest& request) {
    if (request.paths.empty()) return;
    ComponentAccessor<IZoPlaylistFill>(registry).Get()->OpenPathList(request.paths,
                                                                     /*replaceAndPlay=*/false);
    if (!request.outFormat.empty())
        SelectPresetByName(*ComponentAccessor<IZoRsPresets>(registry).Get(), request.outFormat);
}

bool SelectPresetByName(IZoRsPresets& presets, const std::wstring& name) {
    // Runs from the end so that the last of several equal names wins: with matches at 2 and 5, 5
    // is taken. Entries that can't be read are skipped, and an empty catalogue starts at -1 and
    // gives false.
    for (int index = presets.GetPresetCount() - 1; index >= 0; --index) {
        PresetSettings preset;
        if (!presets.GetPreset(index, preset)) continue;
        if (!EqualIgnoringCase(Utf8ToWide(preset.name), name)) continue;
        presets.SetCurrentPreset(preset);
        return true;
    }
    return false;
}
