#include "ui/player/player_logic.h"

#include "app/component_accessor.h"
#include "app/i_zo_ui_update.h"
#include "app/window_operations.h"
#include "platform/current_app_module.h"
#include "platform/resource_module.h"
#include "platform/win_dialog.h"
#include "platform/win_tooltip.h"
#include "platform/win_trackbar.h"
#include "player/i_zo_playback_volume.h"
#include "ui/command_ids.h"
#include "ui/player/player_tip_texts.h"
#include "ui/player/trackbar_hand_cursor.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kVolumeRange = 100;
constexpr std::array<UINT, 8> kPlaybackCommands = {ID_PLAY,     ID_PAUSE, ID_NEXT, ID_STOP, ID_PREVIOUS,
                                                   ID_PLAY_PAUSE, ID_NAVIGATE_FIRST + 1, ID_NAVIGATE_LAST};
constexpr std::array<UINT, 3> kVolumeCommands = {ID_MUTE, ID_UNMUTE, ID_VOLUME_ICON_LAST};

bool IsOneOf(UINT id, const auto& ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// One tip for every child control whose id names a string: a skin's dialog may bring buttons
// without a toolbar of their own.
HWND CreateChildTips(HWND dialog) {
    HWND tips = CreateWindowExW(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_NOPREFIX, 0, 0, 0, 0, dialog, nullptr,
                                nullptr, nullptr);
    if (!tips) return nullptr;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        wchar_t text[80];
        if (id <= 0 || LoadStringW(GetResourceInstance(), static_cast<UINT>(id), text, 80) <= 0) continue;
        TOOLINFOW tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS | TTF_TRANSPARENT;
        tool.hwnd = dialog;
        tool.uId = reinterpret_cast<UINT_PTR>(child);
        tool.lpszText = text;
        SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    return tips;
}

}  // namespace

HWND PlayerLogic::Bar() const { return m_window ? GetDlgItem(m_window, kVolumeBar) : nullptr; }

bool PlayerLogic::OnWindowChanged(HWND) {
    volume_.disconnect();
    tip_.reset();
    click_.reset();
    if (tips_ && IsWindow(tips_)) DestroyWindow(tips_);
    tips_ = nullptr;
    if (!m_window) return true;

    tips_ = CreateChildTips(m_window);
    auto volume = ComponentAccessor<IZoPlaybackVolume>(registry_).Get();
    volume_ = volume->ConnectVolumeChanged([this](const int& v) { ApplyVolume(v); }, boost::signals2::at_back);
    if (HWND bar = Bar()) {
        click_ = std::make_unique<TrackbarClickPosExplicit>();
        click_->SubclassWindow(bar);
        tip_ = std::make_unique<TrackbarTooltip>([](float fraction) { return VolumeTipText(fraction); });
        tip_->SubclassWindow(bar);
        SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, kVolumeRange));
    }
    ApplyVolume(volume->GetVolume());

    auto update = ComponentAccessor<IZoUiUpdate>(registry_).Get();
    update->AddChildWindowContainer(m_window);
    update->UpdateNow(true);
    return true;
}

void PlayerLogic::ApplyVolume(int volume) {
    if (!m_window) return;
    const UINT level = volume <= 0 ? 0 : volume <= 33 ? 1 : volume <= 66 ? 2 : 3;
    for (UINT i = 0; i <= ID_VOLUME_ICON_LAST - ID_VOLUME_ICON_FIRST; ++i)
        if (HWND icon = GetDlgItem(m_window, static_cast<int>(ID_VOLUME_ICON_FIRST + i)))
            ShowWindow(icon, i == level ? SW_SHOW : SW_HIDE);
    HWND bar = Bar();
    if (bar && SendMessageW(bar, TBM_GETPOS, 0, 0) != volume) SendMessageW(bar, TBM_SETPOS, TRUE, volume);
}

// The volume follows a drag at every step, and a click or a key at once.
void PlayerLogic::OnVolumeScroll(WORD code, WORD position) {
    const int value = code == TB_THUMBTRACK || code == TB_THUMBPOSITION
                          ? position
                          : static_cast<int>(SendMessageW(Bar(), TBM_GETPOS, 0, 0));
    ComponentAccessor<IZoPlaybackVolume>(registry_).Get()->SetVolume(value);
}

BOOL PlayerLogic::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                       DWORD dwMsgMapID) {
    if (dwMsgMapID != 0 || !m_window) return FALSE;
    switch (uMsg) {
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        // The lower level icons mute as the top one does.
        if (id >= ID_VOLUME_ICON_FIRST && id < ID_VOLUME_ICON_LAST) PostMainWindowCommand(ID_VOLUME_ICON_LAST);
        else if (IsOneOf(id, kPlaybackCommands) || IsOneOf(id, kVolumeCommands)) PostMainWindowCommand(id);
        else return FALSE;
        lResult = 0;
        return TRUE;
    }
    case WM_HSCROLL:
        if (!lParam || reinterpret_cast<HWND>(lParam) != Bar()) return FALSE;
        OnVolumeScroll(LOWORD(wParam), HIWORD(wParam));
        lResult = 0;
        return TRUE;
    case WM_SETCURSOR:
        return SetHandCursorOver(Bar(), wParam, lResult) ? TRUE : FALSE;
    default:
        return FALSE;
    }
}
