#pragma once

#include "app/i_zo_query_interface.h"
#include "app/i_zo_win7_specific.h"

#include <memory>

// Conversion progress on the program's launcher in the desktop's task bar
// (platform/display/taskbar_list.h). It remembers the state, the value, the thumbnail buttons and
// the jump list whatever is shown, and applies state and value when a window is given and the
// features are on. Linux desktops have no thumbnail toolbar and no jump list at run time: those are
// kept and not shown (the desktop entry lists the program's fixed tasks). Setting:
// "Win7Specific\TaskbarFeaturesEnabled" (integer, default 1). Main thread.
class ZoWin7Specific final : public IZoWin7Specific {
public:
    explicit ZoWin7Specific(IZoQueryInterface* registry);
    ~ZoWin7Specific() override;
    ZoWin7Specific(const ZoWin7Specific&) = delete;
    ZoWin7Specific& operator=(const ZoWin7Specific&) = delete;

    void GetAppUserModelId(std::wstring& id, const std::string& suffix) override;
    void SetJumpListTasks(const std::vector<JumpListCategory>& categories) override;
    int SetMainWindow(HWND window) override;
    void SetTaskbarFeaturesEnabled(bool enabled) override;
    bool IsTaskbarFeaturesEnabled() override;
    void SetProgressState(TaskbarProgressState state) override;
    void SetProgressValue(std::uint64_t completed, std::uint64_t total) override;
    void SetThumbBarButtons(const std::vector<ThumbBarButton>& buttons, HIMAGELIST images) override;
    void UpdateThumbBarButton(int id, std::uint32_t flags) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
