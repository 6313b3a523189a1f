// Writes and reads a playlists file of 10,000 items and prints the times, then the same through
// the playlist manager as start-up and shut-down do it, which adds making and freeing the items
// (goal: each under 50 ms), and the heap the loaded items take (goal: under 3 KB an item).
//
//     playlists_file_bench [item count]      (10000 when not given)

#include "bench/bench_stats.h"
#include "playlist/media_value_format.h"
#include "playlist/playlists_file.h"
#include "tests/playlist/manager_environment.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

PlaylistItemPtr MakeItem(int n) {
    auto item = std::make_shared<PlaylistItem>();
    std::wstring path = L"/home/user/Videos/holiday " + std::to_wstring(n) + L".mp4";
    SetPathMeta(item->meta, path);
    SetDurationMeta(item->meta, 60.0 + n % 3600 + 0.25);
    SetFileSizeMeta(item->meta, 1000000 + n * 1234);
    SetBitrateMeta(item->meta, 1500.5);
    SetCreationTimeMeta(item->meta, 133000000000000000ull + n * 10000000ull);
    item->meta.Set(MetaType::Title, L"Holiday clip " + std::to_wstring(n));
    item->SetTech("program_key", "RS");
    item->SetTechInt("v_width", 1920);
    item->SetTechInt("v_height", 1080);
    item->SetTech("rs_video", std::string(180, 'v'));
    return item;
}

// Bytes of the heap in use, small blocks and mapped ones.
double HeapInUse() {
    struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    test::ManagerEnvironment env;
    {
        auto mgr = env.MakeManager();
        for (int i = 0; i < count; ++i) mgr->AddItem(MakeItem(i), 0);
    }
    const LegacyItemFilter keepAll = [](const PlaylistItemPtr& item) { return item; };
    // Wall and process CPU milliseconds of each step, over the rounds.
    struct Step {
        const char* what;
        std::vector<double> wall = {};
        std::vector<double> cpu = {};
    };
    Step build{"build the message:"};
    Step write{"write (build the message, write, flush to disk, rename):"};
    Step read{"read (read, parse, rebuild the items):"};
    Step start{"manager made from the file (start-up, goal < 50 ms):"};
    Step shutdown{"manager destroyed, file written (shut-down, goal < 50 ms):"};
    auto timed = [](Step& step, const auto& work) {
        const auto wall = Clock::now();
        const double cpu = bench::ProcessCpuSeconds();
        work();
        step.wall.push_back(Milliseconds(Clock::now() - wall));
        step.cpu.push_back((bench::ProcessCpuSeconds() - cpu) * 1000);
    };
    for (int round = 0; round < 7; ++round) {
        PlaylistsFileData data;
        timed(read, [&] { data = LoadPlaylistsFile(env.FilePath(), keepAll); });
        if (data.playlists.size() != 1 || data.playlists[0].playlist->GetCount() != count) {
            std::fprintf(stderr, "the file did not read back whole\n");
            return 1;
        }
        std::string bytes;
        timed(build, [&] { bytes = SerializePlaylistsFile(data); });
        bool saved = false;
        timed(write, [&] { saved = SavePlaylistsFile(env.FilePath(), data); });
        if (!saved) {
            std::fprintf(stderr, "the file could not be written\n");
            return 1;
        }

        std::unique_ptr<ZoPlaylistMgr> mgr;
        timed(start, [&] { mgr = env.MakeManager(); });
        timed(shutdown, [&] { mgr.reset(); });
    }
    // The heap the manager's items take once start-up is over.
    double before = HeapInUse();
    auto loaded = env.MakeManager();
    const double perItem = (HeapInUse() - before) / count;
    loaded.reset();

    std::printf(
        "playlists.bin with %d items: %ju bytes; 7 rounds, wall time median and best (process CPU "
        "time "
        "median)\n",
        count,
        static_cast<std::uintmax_t>(std::filesystem::file_size(env.dir.path() / "playlists.bin")));
    for (const Step* step : {&build, &write, &read, &start, &shutdown}) {
        std::printf(
            "%-60s median %6.1f ms, best %6.1f ms (%.1f)\n", step->what, bench::Median(step->wall),
            *std::min_element(step->wall.begin(), step->wall.end()), bench::Median(step->cpu));
    }
    std::printf("heap of the loaded manager: %.0f bytes an item (goal < 3072)\n", perItem);
    return 0;
}
