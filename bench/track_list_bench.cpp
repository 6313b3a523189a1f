// Adds tracks to the track list of the program's own main window, the way Add Directory does once
// its worker has probed them: the adding component's job hands the tracks over and they are added
// on the main thread, with every listener of the program attached (the track list, the source
// list's status line and its totals, the command states). On the offscreen display. Prints the time
// of the add, of its end and the paint that follows, and the time per 1,000 tracks of the first and
// the last quarter (a last quarter slower than the first shows growth worse than linear); then
// selecting every row with the panel's Select All and scrolling to the end; the program then closes
// and starts again with the list it stored, where Remove Selected takes every other row. Last, at
// 10,000 and 20,000 tracks, Remove Selected takes the first half of the list while the focus rests
// on the last row, unselected.
//
//     track_list_bench [--rounds N] [track count ...]      (3 rounds of 1000, 10000 and 50000)
//
// The figures are the medians over the rounds; each round starts the program anew with an empty
// list, in a home of its own.

#include "app/component_accessor.h"
#include "bench/bench_stats.h"
#include "platform/display/qt_view.h"
#include "platform/display/win_list_view.h"
#include "platform/display/win_window_display.h"
#include "platform/display/window_layer.h"
#include "platform/win_window.h"
#include "playlist/media_value_format.h"
#include "playlist/playlist_fill_work.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/program_session.h"
#include "ui/encoding/c_source_dlg.h"
#include "ui/encoding/source_logic.h"
#include "ui/main/main_logic.h"
#include "ui/main/splitter_horz_area_logic.h"
#include "ui/shared/command_ids.h"
#include "ui/track_list/zo_playlist_fill.h"

#include <QItemSelection>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

std::vector<PlaylistItemPtr> MakeItems(int count) {
    std::vector<PlaylistItemPtr> items;
    items.reserve(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) {
        auto item = std::make_shared<PlaylistItem>();
        SetPathMeta(item->meta, L"/home/user/Videos/clip " + std::to_wstring(n) + L".mp4");
        SetDurationMeta(item->meta, 60.0 + n % 3600);
        SetFileSizeMeta(item->meta, 1000000 + n * 1234);
        item->SetTech("v_width", "1920");
        item->SetTech("v_height", "1080");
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
    Span added;         // the add announced to the last track's row
    Span shown;         // then the end of the add, the messages that follow it and the paint
    Span firstQuarter;  // per 1,000 tracks
    Span lastQuarter;
    Span selectAll;
    Span scrollToEnd;
    Span removeEveryOther;
    Span closed;
    Span restarted;
};

// Runs the program's messages as its loop does, waiting for them, until done answers true.
template <class Done>
void RunUntil(test::ProgramSession& session, Done done) {
    MSG msg;
    while (!done() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    session.Pump();
}

// Of the stored list, every row selected, every other row stays selected (the first, the third,
// ...), as the user's clicks with Ctrl leave the list's widget; Remove Selected then goes from the
// panel to the main window as the context menu's item does. Timed to the end of the messages that
// follow.
Span RemoveEveryOtherRow(test::ProgramSession& session, int count) {
    SourceLogic& sourceList = session.Window().GetMainLogic()->MainArea().SourceList();
    HWND list = GetDlgItem(sourceList.m_window, CSourceDlg::kTrackList);
    auto* tree = qobject_cast<QTreeWidget*>(qtview::WidgetOf(list));
    if (!tree || SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) != count) {
        std::fprintf(stderr, "the stored list came back without its widget or its selection\n");
        std::exit(1);
    }
    QItemSelection every;
    const int lastColumn = tree->columnCount() - 1;
    for (int row = 0; row < count; row += 2)
        every.select(tree->model()->index(row, 0), tree->model()->index(row, lastColumn));
    tree->selectionModel()->select(every, QItemSelectionModel::ClearAndSelect);
    session.Pump();
    if (SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) != count - count / 2)
        std::fprintf(stderr, "not every other row selected\n");
    const Stamp from;
    SendMessageW(sourceList.m_window, WM_COMMAND, ID_REMOVE_SELECTED, 0);
    session.Pump();
    const Span removed = Between(from, Stamp());
    const int kept = count / 2;
    const int tracks = session.Playlists()->GetItemCount();
    const auto rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    if (tracks != kept || rows != kept)
        std::fprintf(stderr, "%d tracks and %d rows left, not %d\n", tracks, rows, kept);
    return removed;
}

// The first half of a list of `count` tracks selected (a click on the first row, Shift+click on
// the middle one), the focus on the last row, unselected (Ctrl+click on it twice), then Remove
// Selected as the Delete key asks for it: every removal moves the focus up by a row. Timed to the
// end of the messages that follow.
Span RemoveHalfAboveTheFocus(int count) {
    test::ProgramSession session;
    auto mgr = session.Playlists();
    mgr->ClearActivePlaylist();
    GetComponent<IZoPlaylistFill>()->AddFiles(MakeItems(count), false);
    session.Pump();
    SourceLogic& sourceList = session.Window().GetMainLogic()->MainArea().SourceList();
    HWND list = GetDlgItem(sourceList.m_window, CSourceDlg::kTrackList);
    auto* tree = qobject_cast<QTreeWidget*>(qtview::WidgetOf(list));
    if (!tree || mgr->GetItemCount() != count) {
        std::fprintf(stderr, "no track list of %d tracks\n", count);
        std::exit(1);
    }
    const int lastColumn = tree->columnCount() - 1;
    const int half = count / 2;
    tree->selectionModel()->select(
        QItemSelection(tree->model()->index(0, 0), tree->model()->index(half - 1, lastColumn)),
        QItemSelectionModel::ClearAndSelect);
    tree->selectionModel()->setCurrentIndex(tree->model()->index(count - 1, 0),
                                            QItemSelectionModel::NoUpdate);
    session.Pump();
    const auto focused = static_cast<int>(
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) != half || focused != count - 1) {
        std::fprintf(stderr, "not the first half selected with the focus on the last row\n");
        std::exit(1);
    }
    const Stamp from;
    SendMessageW(sourceList.m_window, WM_COMMAND, ID_REMOVE_SELECTED, 0);
    session.Pump();
    const Span removed = Between(from, Stamp());
    const auto rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    const auto focusLeft = static_cast<int>(
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (mgr->GetItemCount() != count - half || rows != count - half)
        std::fprintf(stderr, "%d tracks and %d rows left, not %d\n", mgr->GetItemCount(), rows,
                     count - half);
    if (focusLeft != count - half - 1)
        std::fprintf(stderr, "the focus on row %d, not on the last\n", focusLeft);
    return removed;
}

Round Fill(int count) {
    Round round;
    auto owned = std::make_unique<test::ProgramSession>();
    test::ProgramSession& session = *owned;
    auto mgr = session.Playlists();
    mgr->ClearActivePlaylist();
    session.Pump();
    auto fill = std::dynamic_pointer_cast<ZoPlaylistFill>(GetComponent<IZoPlaylistFill>());
    SourceLogic& sourceList = session.Window().GetMainLogic()->MainArea().SourceList();
    HWND list = GetDlgItem(sourceList.m_window, CSourceDlg::kTrackList);
    if (!fill || !list) {
        std::fprintf(stderr, "no main window\n");
        std::exit(1);
    }
    const std::vector<PlaylistItemPtr> items = MakeItems(count);

    // The add starts as the adding component announces it; the quarters end as the rows are
    // placed.
    Stamp start;
    boost::signals2::scoped_connection starting = fill->ConnectBulkAdd(
        [&](const bool& on) {
            if (on) start = Stamp();
        },
        boost::signals2::at_back);
    std::vector<Stamp> marks;
    int added = 0;
    boost::signals2::scoped_connection counting = mgr->ConnectItemAdded(
        [&](const ItemAddedData*) {
            ++added;
            if (marks.size() < 4 && added == count * static_cast<int>(marks.size() + 1) / 4)
                marks.push_back(Stamp());
        },
        boost::signals2::at_back);
    fill->AddProbedFiles(
        [items](std::vector<PlaylistItemPtr>& probed, PlaylistFillWork&) { probed = items; });
    RunUntil(session, [&] { return !fill->IsBusy() && !fill->HasRunningWork(); });
    if (marks.size() != 4) {
        std::fprintf(stderr, "only %d of %d tracks added\n", added, count);
        std::exit(1);
    }
    const Stamp filled = marks.back();
    // Paints the list now, which first lays out its rows.
    UpdateWindow(list);
    const Stamp shown;
    round.added = Between(start, filled);
    round.shown = Between(filled, shown);
    const double perThousand = 1000.0 / (count / 4.0);
    round.firstQuarter = Between(start, marks[0], perThousand);
    round.lastQuarter = Between(marks[2], marks[3], perThousand);
    const std::wstring total = L"Total tracks: " + std::to_wstring(count) + L" (";
    if (sourceList.StatusText().find(total) == std::wstring::npos)
        std::fprintf(stderr, "the status line says \"%ls\"\n", sourceList.StatusText().c_str());

    Stamp from;
    SendMessageW(sourceList.m_window, WM_COMMAND, ID_SELECT_ALL, 0);
    session.Pump();
    round.selectAll = Between(from, Stamp());
    if (SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) != count)
        std::fprintf(stderr, "not every row selected\n");

    from = Stamp();
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(count - 1), FALSE);
    UpdateWindow(list);
    round.scrollToEnd = Between(from, Stamp());

    // The program ends with every row still selected, as when the user closes it so.
    starting.disconnect();
    counting.disconnect();
    mgr.reset();
    fill.reset();
    from = Stamp();
    owned.reset();
    round.closed = Between(from, Stamp());

    // The program starts again with the list it stored, every row still selected.
    from = Stamp();
    test::ProgramSession again;
    round.restarted = Between(from, Stamp());
    round.removeEveryOther = RemoveEveryOtherRow(again, count);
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
    // Nothing that a user's program stored: settings and playlists start empty.
    const test::TempDir home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        setenv(name, home.path().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!InitWindowLayer(argc, argv)) return 1;
    std::printf(
        "%u cores, medians of %d rounds, wall time (process CPU time); goal for 50000: added and "
        "shown in under 1500 ms, the last quarter no slower than the first\n",
        std::thread::hardware_concurrency(), rounds);
    for (int count : counts) {
        Figure added, shown, total, first, last, select, scroll, removed, closed, restarted;
        for (int r = 0; r < rounds; ++r) {
            Round round = Fill(count);
            added.Add(round.added);
            shown.Add(round.shown);
            total.Add({round.added.wall + round.shown.wall, round.added.cpu + round.shown.cpu});
            first.Add(round.firstQuarter);
            last.Add(round.lastQuarter);
            select.Add(round.selectAll);
            scroll.Add(round.scrollToEnd);
            removed.Add(round.removeEveryOther);
            closed.Add(round.closed);
            restarted.Add(round.restarted);
        }
        std::printf("%6d tracks: added %.1f ms (%.1f) + shown %.1f ms (%.1f) = %.1f ms (%.1f)\n",
                    count, added.Wall(), added.Cpu(), shown.Wall(), shown.Cpu(), total.Wall(),
                    total.Cpu());
        std::printf(
            "              per 1000 tracks: first quarter %.1f ms (%.1f), last quarter %.1f ms "
            "(%.1f), last/first %.2f (%.2f)\n",
            first.Wall(), first.Cpu(), last.Wall(), last.Cpu(),
            bench::MedianRatio(last.wall, first.wall), bench::MedianRatio(last.cpu, first.cpu));
        std::printf(
            "              select all %.1f ms (%.1f), scroll to the end %.1f ms (%.1f), close "
            "%.1f ms (%.1f), start again with them %.1f ms (%.1f)\n",
            select.Wall(), select.Cpu(), scroll.Wall(), scroll.Cpu(), closed.Wall(), closed.Cpu(),
            restarted.Wall(), restarted.Cpu());
        std::printf("              remove every other row %.1f ms (%.1f)\n", removed.Wall(),
                    removed.Cpu());
        std::fflush(stdout);
    }
    // Removing rows above the focused one, at two lengths of the list.
    Figure halves[2];
    const int halfCounts[2] = {10000, 20000};
    for (int r = 0; r < rounds; ++r)
        for (int n = 0; n < 2; ++n) halves[n].Add(RemoveHalfAboveTheFocus(halfCounts[n]));
    std::printf(
        "remove the first half with the focus on the last row, unselected: %d tracks %.1f ms "
        "(%.1f), %d tracks %.1f ms (%.1f), %d/%d %.2f (%.2f); goal: each well under 1000 ms, the "
        "ratio at most 2.5\n",
        halfCounts[0], halves[0].Wall(), halves[0].Cpu(), halfCounts[1], halves[1].Wall(),
        halves[1].Cpu(), halfCounts[1], halfCounts[0],
        bench::MedianRatio(halves[1].wall, halves[0].wall),
        bench::MedianRatio(halves[1].cpu, halves[0].cpu));
    ShutdownWindowLayer();
    return 0;
}
