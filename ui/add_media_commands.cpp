/*
 * Turns a choice of files or of a folder into a job for the playlist fill component. Both commands
 * ask the user first and then hand AddProbedFiles a callable that does the probing, asks the work
 * object whether to stop and passes it paths to count. The callables capture the paths, masks and
 * program key by value and nothing of this object, so the job doesn't use registry_ when it runs.
 */
#include "ui/add_media_commands.h"

#include "app/component_accessor.h"
#include "app/i_zo_program_info.h"
#include "app/i_zo_program_settings.h"
#include "app/text_convert.h"
#include "platform/display/win_shell_ui.h"
#include "playlist/i_zo_playlist_fill.h"
#include "playlist/media_file_types.h"
#include "playlist/playlist_fill_work.h"
#include "ui/source_media_scan.h"

#include <vector>

void AddMediaCommands::OnAddFiles(HWND owner) {
    std::wstring filter;
    int index = 0;
    BuildMediaFileFilter(filter, registry_, &index);
    std::vector<std::wstring> chosen = ChooseOpenFiles(owner, L"", L"",
                                                       ChooserFilterPairs(filter, index), true);
    if (chosen.empty()) return;
    ComponentAccessor<IZoPlaylistFill>(registry_).Get()->AddProbedFiles(
        [chosen = std::move(chosen), key = ProgramKey()](std::vector<PlaylistItemPtr>& items,
                                                         PlaylistFillWork& work) {
            SourceMediaScan::ProbeFiles(
                items, chosen, key, [&work] { return work.StopRequested(); },
                [&work](const std::wstring& path) { work.CountFound(path); });
        });
}

void AddMediaCommands::OnAddDirectory(HWND owner) {
    auto settings = ComponentAccessor<IZoProgramSettings>(registry_).Get();
    const std::wstring folder = ChooseFolder(owner, L"", settings->ReadString(kFolderKey, L""));
    if (folder.empty()) return;
    // Stored before the job is handed over, so the folder is remembered even when probing finds
    // nothing or is stopped.
    settings->WriteString(kFolderKey, folder);
    AddFolderContents(folder);
}

void AddMediaCommands::AddFolderContents(const std::wstring& folder) {
    ComponentAccessor<IZoPlaylistFill>(registry_).Get()->AddProbedFiles(
        [folder, masks = SourceMediaScan::VideoMaskSet(), key = ProgramKey()](
            std::vector<PlaylistItemPtr>& items, PlaylistFillWork& work) {
            SourceMediaScan::CollectFolderMedia(
                items, masks, folder, key, [&work] { return work.StopRequested(); },
                [&work](const std::wstring& path) { work.CountFound(path); });
        });
}

std::string AddMediaCommands::ProgramKey() const {
    const wchar_t* key = ComponentAccessor<IZoProgramInfo>(registry_).Get()->GetProgramKey();
    // A null key is converted as an empty text.
    return WideToMultiByte(key ? key : L"", kCodePageAnsi);
}
