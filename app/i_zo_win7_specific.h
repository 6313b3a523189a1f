#pragma once

#include "app/component_accessor.h"
#include "platform/win_types.h"

#include <cstdint>
#include <string>
#include <vector>

// Progress shown on the taskbar button.
enum TaskbarProgressState : std::uint32_t {
    TaskbarProgressNone = 0,
    TaskbarProgressIndeterminate = 1,
    TaskbarProgressNormal = 2,
    TaskbarProgressError = 4,
    TaskbarProgressPaused = 8,
};

// The taskbar features are offered on every system this program runs on.
inline bool IsWindows7OrLater() { return true; }

struct ThumbBarButton {
    std::int32_t id = 0;
    std::uint32_t flags = 0;  // 1 disabled, 2 dismiss on click, 8 hidden
    std::wstring tooltip;
};

struct JumpListTask {
    std::wstring path;
    std::wstring iconPath;  // also the module of the indirect texts
    std::wstring arguments;
    std::int32_t iconIndex = -666;  // -666: no icon
    const wchar_t* description = nullptr;
    std::int32_t descriptionId = 0;
    bool descriptionIsText = false;
    const wchar_t* title = nullptr;
    std::int32_t titleId = 0;
    bool titleIsText = false;
};

struct JumpListCategory {
    std::int32_t nameId = 0;  // 0: the user tasks
    std::wstring modulePath;
    std::vector<JumpListTask> tasks;
};

// Conversion progress on the program's taskbar button. Main thread.
class IZoWin7Specific {
public:
    // With a non-empty suffix: maker "." suffix without blanks; else the process's own id.
    virtual void GetAppUserModelId(std::wstring& id, const std::string& suffix) = 0;
    virtual void SetJumpListTasks(const std::vector<JumpListCategory>& categories) = 0;
    // The window whose taskbar button shows the progress; the remembered state is applied to it.
    virtual int SetMainWindow(HWND window) = 0;
    virtual void SetTaskbarFeaturesEnabled(bool enabled) = 0;
    virtual bool IsTaskbarFeaturesEnabled() = 0;
    virtual void SetProgressState(TaskbarProgressState state) = 0;
    virtual void SetProgressValue(std::uint64_t completed, std::uint64_t total) = 0;
    // Accepted once; the image list is owned by the component from then on.
    virtual void SetThumbBarButtons(const std::vector<ThumbBarButton>& buttons,
                                    HIMAGELIST images) = 0;
    virtual void UpdateThumbBarButton(int id, std::uint32_t flags) = 0;
    virtual ~IZoWin7Specific() = default;
};

// Not final: test doubles derive from it and answer only what they need.
class ZoWin7SpecificEmpty : public IZoWin7Specific {
public:
    void GetAppUserModelId(std::wstring& id, const std::string&) override { id.clear(); }
    void SetJumpListTasks(const std::vector<JumpListCategory>&) override {}
    int SetMainWindow(HWND) override { return 0; }
    void SetTaskbarFeaturesEnabled(bool) override {}
    bool IsTaskbarFeaturesEnabled() override { return true; }
    void SetProgressState(TaskbarProgressState) override {}
    void SetProgressValue(std::uint64_t, std::uint64_t) override {}
    void SetThumbBarButtons(const std::vector<ThumbBarButton>&, HIMAGELIST) override {}
    void UpdateThumbBarButton(int, std::uint32_t) override {}
};

template <>
struct ComponentTraits<IZoWin7Specific> {
    static constexpr const char* kName = "ZoWin7Specific";
    using Empty = ZoWin7SpecificEmpty;
};
