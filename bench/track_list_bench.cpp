// Adds tracks to a track list that is already shown, the way a user's Add Files does it (one bulk
// add through the adding component, the playlist view attached to a visible list control), on the
// offscreen display, and prints the whole time and the time per 1,000 tracks of the first and the
// last quarter: a last quarter slower than the first shows growth worse than linear. Then selects
// every row and scrolls to the end.
//
//     track_list_bench [--rounds N] [track count ...]      (3 rounds of 1000, 10000 and 50000)
//
// The figures are the medians over the rounds; each round starts with an empty list.

#include "app/zo_obj_delay_create.h"
#include "bench/bench_stats.h"
#include "platform/display/win_list_view.h"
#include "platform/display/win_window_display.h"
#include "platform/display/window_layer.h"
#include "platform/win_window.h"
#include "playlist/media_value_format.h"
#include "playlist/zo_playlist_item_meta.h"
#include "tests/playlist/manager_environment.h"
#include "ui/track_list/zo_playlist_fill.h"
#include "ui/track_list/zo_playlist_view.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

class ResolutionColumn final : public IZoPlaylistView::ColumnInfoCallback {
public:
    void GetTitle(std::wstring& title) override { title = L"Resolution"; }
    int GetFormat() override { return LVCFMT_RIGHT; }
    void GetText(std::wstring& text, const std::shared_ptr<PlaylistItem>&) override {
        text = L"1920x1080";
    }
};

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

std::vector<PlaylistItemPtr> MakeItems(int count) {
    std::vector<PlaylistItemPtr> items;
    items.reserve(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) {
        auto item = std::make_shared<PlaylistItem>();
        SetPathMeta(item->meta, L"/home/user/Videos/clip " + std::to_wstring(n) + L".mp4");
        SetDurationMeta(item->meta, 60.0 + n % 3600);
        SetFileSizeMeta(item->meta, 1000000 + n * 1234);
        items.push_back(std::move(item));
    }
    return items;
}

// A moment in wall time and in the process's CPU time.
struct Stamp {
    Clock::time_point wall = Clock::now();
    double cpu = bench::ProcessCpuSeconds();
};

// Milliseconds between two stamps, wall and CPU.
struct Span {
    double wall = 0;
    double cpu = 0;
};

Span Between(const Stamp& from, const Stamp& to, double scale = 1) {
    return {Milliseconds(to.wall - from.wall) * scale, (to.cpu - from.cpu) * 1000 * scale};
}

struct Round {
    Span added;         // the bulk add, every row in the control
    Span shown;         // then the messages that follow it and the paint
    Span firstQuarter;  // per 1,000 tracks
    Span lastQuarter;
    Span selectAll;
    Span scrollToEnd;
};

Round Fill(int count) {
    Round round;
    test::ManagerEnvironment env;
    env.registry.RegisterFactoryList("ZoPlaylistItemMeta",
                                     ZoObjDelayCreate<IZoPlaylistItemMeta, ZoPlaylistItemMeta>(),
                                     {"ZoMultiLanguage"});
    env.registry.RegisterFactory("ZoPlaylistFill",
                                 ZoObjDelayCreate<IZoPlaylistFill, ZoPlaylistFill>(), "");
    auto mgr = ComponentAccessor<IZoPlaylistMgr>(&env.registry).Get();
    auto fill = ComponentAccessor<IZoPlaylistFill>(&env.registry).Get();
    std::vector<PlaylistItemPtr> items = MakeItems(count);

    HWND frame = CreateWindowExW(0, WC_STATIC, L"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
                                 nullptr, nullptr);
    HWND list = CreateWindowExW(0, WC_LISTVIEW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 800,
                                600, frame, nullptr, nullptr, nullptr);
    ShowWindow(frame, SW_SHOW);
    {
        ZoPlaylistView view(&env.registry);
        view.SetColumns({{45, true, 8, nullptr},
                         {400, true, 1014, nullptr},
                         {70, false, 0, std::make_shared<ResolutionColumn>()},
                         {60, true, 1009, nullptr},
                         {70, true, 1020, nullptr}});
        view.Attach(list);
        Pump();

        // The end of each quarter, taken after the view has placed the row.
        std::vector<Stamp> marks;
        int added = 0;
        boost::signals2::scoped_connection counting = mgr->ConnectItemAdded(
            [&](const ItemAddedData*) {
                ++added;
                if (marks.size() < 4 && added == count * static_cast<int>(marks.size() + 1) / 4)
                    marks.push_back(Stamp());
            },
            boost::signals2::at_back);
        Stamp start;
        fill->AddFiles(items, false);
        Stamp filled;
        Pump();
        // Paints the list now, which first lays out its rows.
        UpdateWindow(list);
        Stamp shown;
        round.added = Between(start, filled);
        round.shown = Between(filled, shown);
        const double perThousand = 1000.0 / (count / 4.0);
        if (marks.size() == 4) {
            round.firstQuarter = Between(start, marks[0], perThousand);
            round.lastQuarter = Between(marks[2], marks[3], perThousand);
        }

        LVITEMW all;
        all.state = LVIS_SELECTED;
        all.stateMask = LVIS_SELECTED;
        start = Stamp();
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(&all));
        PostMessageW(list, ZoPlaylistView::kSelectionUpdateMessage, 0, 0);
        Pump();
        round.selectAll = Between(start, Stamp());
        if (view.GetSelectedCount() != count)
            std::fprintf(stderr, "only %d rows selected\n", view.GetSelectedCount());

        start = Stamp();
        SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(count - 1), FALSE);
        UpdateWindow(list);
        round.scrollToEnd = Between(start, Stamp());
        view.Detach();
    }
    DestroyWindow(frame);
    Pump();
    return round;
}

// The medians of one figure over the rounds.
struct Figure {
    std::vector<double> wall;
    std::vector<double> cpu;
    void Add(const Span& span) {
        wall.push_back(span.wall);
        cpu.push_back(span.cpu);
    }
    double Wall() const { return bench::Median(wall); }
    double Cpu() const { return bench::Median(cpu); }
};

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::atoi(argv[++i]);
        else counts.push_back(std::atoi(argv[i]));
    }
    if (counts.empty()) counts = {1000, 10000, 50000};
    for (int count : counts) {
        if (count < 4 || rounds < 1) {
            std::fprintf(stderr,
                         "usage: track_list_bench [--rounds N] [track count (4 or more) ...]\n");
            return 2;
        }
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!InitWindowLayer(argc, argv)) return 1;
    std::printf(
        "%u cores, medians of %d rounds, wall time (process CPU time); goal for 50000: added and "
        "shown in "
        "under 1500 ms, the last quarter no slower than the first\n",
        std::thread::hardware_concurrency(), rounds);
    for (int count : counts) {
        Figure added, shown, total, first, last, select, scroll;
        for (int r = 0; r < rounds; ++r) {
            Round round = Fill(count);
            added.Add(round.added);
            shown.Add(round.shown);
            total.Add({round.added.wall + round.shown.wall, round.added.cpu + round.shown.cpu});
            first.Add(round.firstQuarter);
            last.Add(round.lastQuarter);
            select.Add(round.selectAll);
            scroll.Add(round.scrollToEnd);
        }
        std::printf("%6d tracks: added %.1f ms (%.1f) + shown %.1f ms (%.1f) = %.1f ms (%.1f)\n",
                    count, added.Wall(), added.Cpu(), shown.Wall(), shown.Cpu(), total.Wall(),
                    total.Cpu());
        std::printf(
            "              per 1000 tracks: first quarter %.1f ms (%.1f), last quarter %.1f ms "
            "(%.1f), "
            "last/first %.2f (%.2f)\n",
            first.Wall(), first.Cpu(), last.Wall(), last.Cpu(),
            bench::MedianRatio(last.wall, first.wall), bench::MedianRatio(last.cpu, first.cpu));
        std::printf("              select all %.1f ms (%.1f), scroll to the end %.1f ms (%.1f)\n",
                    select.Wall(), select.Cpu(), scroll.Wall(), scroll.Cpu());
        std::fflush(stdout);
    }
    ShutdownWindowLayer();
    return 0;
}
