// Fills the track list with 10,000 tracks through the playlist view, selects them all and scrolls
// to the end, on the offscreen display, and prints the times (goal: no step a user would notice,
// each well under a second).
//
//     track_list_bench [track count]      (10000 when not given)

#include "platform/win_list_view.h"
#include "platform/win_window.h"
#include "platform/window_layer.h"
#include "playlist/media_value_format.h"
#include "playlist/zo_playlist_item_meta.h"
#include "playlist/zo_playlist_view.h"
#include "tests/playlist/manager_environment.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class ResolutionColumn final : public IZoPlaylistView::ColumnInfoCallback {
public:
    void GetTitle(std::wstring& title) override { title = L"Resolution"; }
    int GetFormat() override { return LVCFMT_RIGHT; }
    void GetText(std::wstring& text, const std::shared_ptr<PlaylistItem>&) override { text = L"1920x1080"; }
};

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

}  // namespace

int main(int argc, char** argv) {
    int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    if (!InitWindowLayer(argc, argv)) return 1;
    {
        test::ManagerEnvironment env;
        env.registry.RegisterFactoryList("ZoPlaylistItemMeta",
                                         ZoObjDelayCreate<IZoPlaylistItemMeta, ZoPlaylistItemMeta>(),
                                         {"ZoMultiLanguage"});
        auto mgr = ComponentAccessor<IZoPlaylistMgr>(&env.registry).Get();
        for (int n = 0; n < count; ++n) {
            auto item = std::make_shared<PlaylistItem>();
            SetPathMeta(item->meta, L"/home/user/Videos/clip " + std::to_wstring(n) + L".mp4");
            SetDurationMeta(item->meta, 60.0 + n % 3600);
            SetFileSizeMeta(item->meta, 1000000 + n * 1234);
            mgr->AddItem(item, mgr->GetActivePlaylistId());
        }
        HWND frame = CreateWindowExW(0, WC_STATIC, L"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        HWND list = CreateWindowExW(0, WC_LISTVIEW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 800, 600, frame,
                                    nullptr, nullptr, nullptr);
        ShowWindow(frame, SW_SHOW);
        Pump();
        {
            ZoPlaylistView view(&env.registry);
            view.SetColumns({{45, true, 8, nullptr},
                             {400, true, 1014, nullptr},
                             {70, false, 0, std::make_shared<ResolutionColumn>()},
                             {60, true, 1009, nullptr},
                             {70, true, 1020, nullptr}});
            auto start = Clock::now();
            view.Attach(list);
            Pump();
            auto filled = Clock::now();

            LVITEMW all;
            all.state = LVIS_SELECTED;
            all.stateMask = LVIS_SELECTED;
            SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&all));
            auto marked = Clock::now();
            PostMessageW(list, ZoPlaylistView::kSelectionUpdateMessage, 0, 0);
            Pump();
            auto selected = Clock::now();

            SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(count - 1), FALSE);
            Pump();
            auto scrolled = Clock::now();

            std::printf("tracks: %d\n", count);
            std::printf("fill the view:        %8.1f ms\n", Milliseconds(filled - start));
            std::printf("select all:           %8.1f ms (%d selected)\n", Milliseconds(selected - filled),
                        view.GetSelectedCount());
            std::printf("  of which the control's own state change: %8.1f ms\n", Milliseconds(marked - filled));
            std::printf("scroll to the end:    %8.1f ms\n", Milliseconds(scrolled - selected));
            view.Detach();
        }
        DestroyWindow(frame);
    }
    ShutdownWindowLayer();
    return 0;
}
