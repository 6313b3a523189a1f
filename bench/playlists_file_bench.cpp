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
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

PlaylistItemPtr MakeItem(int n) {
    auto item = std::make_shared<PlaylistItem>();
    std::wstring path = L"/home/user/Videos/holiday " + std::to_wstring(n) + L".mp4";
    SetPathMeta(item->meta, path);
    SetDurationMeta(item->meta, 60.0 + n % 3600 + 0.25);
    SetFileSizeMeta(item->meta, 1000000 + n * 1234);
    SetBitrateMeta(item->meta, 1500.5);
    SetCreationTimeMeta(item->meta, 133000000000000000ull + n * 10000000ull);
    item->meta[MetaType::Title] = L"Holiday clip " + std::to_wstring(n);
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
    std::vector<double> writes;
    std::vector<double> reads;
    std::vector<double> starts;
    std::vector<double> shutdowns;
    for (int round = 0; round < 7; ++round) {
        auto start = Clock::now();
        PlaylistsFileData data = LoadPlaylistsFile(env.FilePath(), keepAll);
        reads.push_back(Milliseconds(Clock::now() - start));
        if (data.playlists.size() != 1 || data.playlists[0].playlist->GetCount() != count) {
            std::fprintf(stderr, "the file did not read back whole\n");
            return 1;
        }
        start = Clock::now();
        if (!SavePlaylistsFile(env.FilePath(), data)) {
            std::fprintf(stderr, "the file could not be written\n");
            return 1;
        }
        writes.push_back(Milliseconds(Clock::now() - start));

        start = Clock::now();
        auto mgr = env.MakeManager();
        starts.push_back(Milliseconds(Clock::now() - start));
        start = Clock::now();
        mgr.reset();
        shutdowns.push_back(Milliseconds(Clock::now() - start));
    }
    // The heap the manager's items take once start-up is over.
    double before = HeapInUse();
    auto loaded = env.MakeManager();
    const double perItem = (HeapInUse() - before) / count;
    loaded.reset();

    auto report = [](const char* what, std::vector<double> times) {
        std::printf("%-60s median %6.1f ms, best %6.1f ms\n", what, bench::Median(times),
                    *std::min_element(times.begin(), times.end()));
    };
    std::printf("playlists.bin with %d items: %ju bytes\n", count,
                static_cast<std::uintmax_t>(std::filesystem::file_size(env.dir.path() / "playlists.bin")));
    report("write (build the message, write, flush, rename):", writes);
    report("read (read, parse, rebuild the items):", reads);
    report("manager made from the file (start-up, goal < 50 ms):", starts);
    report("manager destroyed, file written (shut-down, goal < 50 ms):", shutdowns);
    std::printf("heap of the loaded manager: %.0f bytes an item (goal < 3072)\n", perItem);
    return 0;
}
