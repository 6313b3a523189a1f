/*
 * Puts the player frame into a panel on its first show and disables the frame's window.
 */
#include "ui/player/preview_logic.h"

#include "app/component_accessor.h"
#include "app/i_zo_player_frame.h"
#include "platform/win_window.h"

namespace {

// Bit 0 follows the host's width, bit 1 its height; 3 sets both.
constexpr int kFollowHostSize = 3;

}  // namespace

void PreviewLogic::OnFirstShow() {
    if (!m_window) return;
    RECT client{};
    GetClientRect(m_window, &client);
    auto frame = ComponentAccessor<IZoPlayerFrame>(registry_).Get();
    frame->Create(m_window, &client, kFollowHostSize);
    HWND video = frame->GetWindow();
    if (!video) return;
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(video, GWL_STYLE));
    if (!(style & WS_DISABLED))
        SetWindowLongPtrW(video, GWL_STYLE, static_cast<LONG_PTR>(style | WS_DISABLED));
}
