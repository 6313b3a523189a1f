/*
 * Remembers the wanted progress display and passes it to the task bar whenever that is possible.
 * Setters store their value first and send it only if the features are on, a task bar object
 * exists and a window is set. What could not be sent is made up for by Apply, which runs when a
 * window is given or the features are turned on. The application id is built from program
 * information at construction.
 */
#include "app_ui/zo_win7_specific.h"

#include "app/component_accessor.h"
#include "app/i_zo_program_info.h"
#include "app/i_zo_program_settings.h"
#include "app/text_convert.h"
#include "platform/display/taskbar_list.h"
#include "platform/display/win_image_list.h"

#include <algorithm>

namespace {

constexpr wchar_t kEnabledSetting[] = L"Win7Specific\\TaskbarFeaturesEnabled";
constexpr std::uint32_t kThumbDisabled = 1;
constexpr std::uint32_t kThumbDismissOnClick = 2;
constexpr std::uint32_t kThumbHidden = 8;

// Takes out the space character only; tabs and other white space stay.
std::wstring WithoutBlanks(std::wstring text) {
    text.erase(std::remove(text.begin(), text.end(), L' '), text.end());
    return text;
}

// The states in which the bar has a length, so that a value belongs to it.
bool ShowsBar(TaskbarProgressState state) {
    return state == TaskbarProgressNormal || state == TaskbarProgressError ||
           state == TaskbarProgressPaused;
}

}  // namespace

struct ZoWin7Specific::Impl {
    IZoQueryInterface* registry = nullptr;
    std::wstring appUserModelId;
    HWND window = nullptr;
    std::unique_ptr<ITaskbarList3> list;
    bool enabled = true;
    TaskbarProgressState state = TaskbarProgressNone;
    std::uint64_t completed = 0;
    std::uint64_t total = 0;
    std::vector<ThumbBarButton> thumbButtons;
    HIMAGELIST thumbImages = nullptr;  // owned
    std::vector<JumpListCategory> jumpList;

    std::shared_ptr<IZoProgramInfo> Info() const {
        return ComponentAccessor<IZoProgramInfo>(registry, "ZoWin7Specific").Get();
    }
    std::shared_ptr<IZoProgramSettings> Settings() const {
        return ComponentAccessor<IZoProgramSettings>(registry, "ZoWin7Specific").Get();
    }
    // The company's name and the tail, blanks taken out.
    std::wstring ModelId(const std::wstring& tail) const {
        // For a company "My Firm" and the tail "Tool" this gives "MyFirm.Tool".
        return WithoutBlanks(std::wstring(Info()->GetCompanyName()) + L"." + tail);
    }
    bool CanShow() const { return enabled && list && window; }

    void Apply() {
        if (!CanShow()) return;
        list->SetProgressState(window, static_cast<TBPFLAG>(state));
        // A value turns a missing or moving bar into a normal one, so it is sent only for states
        // that show one, and after the state.
        if (ShowsBar(state)) list->SetProgressValue(window, completed, total);
    }
};

ZoWin7Specific::ZoWin7Specific(IZoQueryInterface* registry) : impl_(std::make_unique<Impl>()) {
    // Must come first: the lookups of program information and settings below go through this
    // pointer, and both components must be available by now.
    impl_->registry = registry;
    // The launcher is named by the desktop entry; this id is kept for those who ask for it.
    impl_->appUserModelId = impl_->ModelId(impl_->Info()->GetProgramKey());
    impl_->enabled = impl_->Settings()->ReadInt(kEnabledSetting, 1) != 0;
    // Without a list CanShow stays false, and the setters only remember.
    if (IsWindows7OrLater()) impl_->list = CreateTaskbarList();
}

ZoWin7Specific::~ZoWin7Specific() {
    if (impl_->thumbImages) ImageList_Destroy(impl_->thumbImages);
}

void ZoWin7Specific::GetAppUserModelId(std::wstring& id, const std::string& suffix) {
    if (suffix.empty()) {
        id = impl_->appUserModelId;
        return;
    }
    // The suffix takes the place of the program key, and the stored id is unchanged.
    id = impl_->ModelId(MultiByteToWide(suffix, kCodePageAnsi));
}

void ZoWin7Specific::SetJumpListTasks(const std::vector<JumpListCategory>& categories) {
    impl_->jumpList = categories;
}

// A null window is only stored, which stops further sending until another window is given.
int ZoWin7Specific::SetMainWindow(HWND window) {
    impl_->window = window;
    if (window) impl_->Apply();
    return 0;
}

void ZoWin7Specific::SetTaskbarFeaturesEnabled(bool enabled) {
    if (enabled == impl_->enabled) return;
    impl_->Settings()->WriteInt(kEnabledSetting, enabled ? 1 : 0);
    impl_->enabled = enabled;
    // Turning off clears the bar but keeps the remembered state and value, so turning on again
    // brings them back.
    if (enabled) impl_->Apply();
    else if (impl_->list) impl_->list->SetProgressState(impl_->window, TBPF_NOPROGRESS);
}

bool ZoWin7Specific::IsTaskbarFeaturesEnabled() { return impl_->enabled; }

void ZoWin7Specific::SetProgressState(TaskbarProgressState state) {
    if (state == impl_->state) return;
    impl_->state = state;
    if (impl_->CanShow()) impl_->list->SetProgressState(impl_->window, static_cast<TBPFLAG>(state));
}

void ZoWin7Specific::SetProgressValue(std::uint64_t completed, std::uint64_t total) {
    if (completed == impl_->completed && total == impl_->total) return;
    impl_->completed = completed;
    impl_->total = total;
    if (!impl_->CanShow()) return;
    // The taskbar turns a missing or moving bar into a normal one when it is given a value.
    if (impl_->list->SetProgressValue(impl_->window, completed, total) == S_OK &&
        !ShowsBar(impl_->state))
        impl_->state = TaskbarProgressNormal;
}

void ZoWin7Specific::SetThumbBarButtons(const std::vector<ThumbBarButton>& buttons,
                                        HIMAGELIST images) {
    // Only the first set with buttons and images is taken. From then on the image list belongs to
    // this object; a refused call leaves it with the caller.
    if (buttons.empty() || !images || !impl_->thumbButtons.empty()) return;
    if (impl_->thumbImages && impl_->thumbImages != images) ImageList_Destroy(impl_->thumbImages);
    impl_->thumbImages = images;
    impl_->thumbButtons = buttons;
}

void ZoWin7Specific::UpdateThumbBarButton(int id, std::uint32_t flags) {
    for (ThumbBarButton& button : impl_->thumbButtons)
        if (button.id == id)
            button.flags = (flags & (kThumbDisabled | kThumbHidden)) | kThumbDismissOnClick;
}
