#pragma once

#include "app/component_accessor.h"
#include "playlist/open_folder_and_select_files.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct ZoTrackFinishedParam;

// What happens when a conversion run ends without being cancelled: the log is shown, the output
// folder opened with the new files selected, the new files played in the companion player, as
// the "AtFinish\..." settings say. One object for the program's lifetime. Main thread.
class FinishAction {
public:
    using OpenFolderFunction =
        std::function<void(const std::wstring& folder, const std::set<std::wstring>& files)>;

    // Connected to the encoding queue of registry; the connections end with the object.
    static std::shared_ptr<FinishAction> Create(
        std::function<void()> showLog, IZoQueryInterface* registry = GetProgramMgr(),
        OpenFolderFunction openFolder = OpenFolderAndSelectFiles);

    void OnTrackFinished(const ZoTrackFinishedParam* result);
    void OnEncodingFinished(bool canceled);

private:
    FinishAction(std::function<void()> showLog, IZoQueryInterface* registry,
                 OpenFolderFunction openFolder);
    void PostConstruct(const std::shared_ptr<FinishAction>& self);
    void PlayInCompanionPlayer(const std::vector<std::wstring>& paths);

    std::function<void()> showLog_;
    IZoQueryInterface* registry_;
    OpenFolderFunction openFolder_;
    std::vector<std::wstring> paths_;
};
