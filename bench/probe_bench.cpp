// Probes the same small files with the engine and with an in-process peer that makes the plain
// FFmpeg calls (open, find the stream information, close), and prints the median of the paired
// ratios engine/peer (below 1 means the engine is faster). For reference it also times one
// ffprobe process per file, whose figure is mostly process start-up.
//
//     probe_bench [--rounds N] [file count]      (7 rounds, 200 files when not given)
//
// Each round probes every file with both sides, in turn, the side that goes first changing from
// round to round; the first round is a warm-up (page cache, loader, codec tables) and not counted.

#include "bench/bench_stats.h"
#include "engine/ff_api.h"
#include "engine/ff_info.h"
#include "engine/ff_library_loader.h"
#include "platform/wide_path.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

bool RunFfprobe(const std::filesystem::path& file) {
    std::string path = file.string();
    const char* argv[] = {"ffprobe", "-v", "error", "-show_format", "-show_streams", path.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int started = posix_spawnp(&pid, "ffprobe", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool ProbeWithEngine(const std::filesystem::path& file) {
    return FfInfo().Open(WideFromPath(file));
}

// What a program that only wants to know a file's streams does with FFmpeg.
bool ProbeWithPlainCalls(const std::filesystem::path& file) {
    AVFormatContext* format = nullptr;
    if (g_ffFormat.avformat_open_input(&format, ("file:" + file.string()).c_str(), nullptr, nullptr) < 0)
        return false;
    const bool found = g_ffFormat.avformat_find_stream_info(format, nullptr) >= 0;
    g_ffFormat.avformat_close_input(&format);
    return found;
}

template <class Probe>
double TimeAll(const std::vector<std::filesystem::path>& files, Probe probe, int* failures) {
    auto start = Clock::now();
    for (const auto& file : files) {
        if (!probe(file)) ++*failures;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    int count = 200;
    int rounds = 7;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::atoi(argv[++i]);
        else count = std::atoi(argv[i]);
    }
    if (count <= 0 || rounds < 2) {
        std::fprintf(stderr, "usage: probe_bench [--rounds N (2 or more)] [file count]\n");
        return 2;
    }
    if (!LoadFfmpegLibraries(L"", kAvformatLibraryName, kAvcodecLibraryName, kAvutilLibraryName,
                             kSwresampleLibraryName, kSwscaleLibraryName, kAvfilterLibraryName,
                             kPostprocLibraryName)) {
        std::fprintf(stderr, "probe_bench: the FFmpeg libraries cannot be bound\n");
        return 1;
    }
    g_ffUtil.av_log_set_level(AV_LOG_ERROR);

    // Copies of the generated clips, one file each, so neither side profits from a reused name.
    test::TempDir folder;
    std::vector<std::string> names = test::Media::Names();
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < count; ++i) {
        const std::string& name = names[static_cast<std::size_t>(i) % names.size()];
        std::filesystem::path source = test::Media::Get(name);
        std::filesystem::path copy = folder.path() / (std::to_string(i) + "_" + source.filename().string());
        std::filesystem::copy_file(source, copy);
        files.push_back(copy);
    }

    int engineFailures = 0;
    int peerFailures = 0;
    std::vector<double> engineTimes;
    std::vector<double> peerTimes;
    for (int round = 0; round < rounds; ++round) {
        double engine = 0;
        double peer = 0;
        if (round % 2 == 0) {
            engine = TimeAll(files, ProbeWithEngine, &engineFailures);
            peer = TimeAll(files, ProbeWithPlainCalls, &peerFailures);
        } else {
            peer = TimeAll(files, ProbeWithPlainCalls, &peerFailures);
            engine = TimeAll(files, ProbeWithEngine, &engineFailures);
        }
        if (round == 0) continue;
        engineTimes.push_back(engine);
        peerTimes.push_back(peer);
    }
    int ffprobeFailures = 0;
    const double ffprobe = TimeAll(files, RunFfprobe, &ffprobeFailures);

    const double engine = bench::Median(engineTimes);
    const double peer = bench::Median(peerTimes);
    std::printf("files: %d (%zu kinds of clip), %d counted rounds after a warm-up, %u cores\n", count,
                names.size(), rounds - 1, std::thread::hardware_concurrency());
    std::printf("engine (FfInfo::Open):                median %.3f s (%.3f ms a file, %d failed)\n", engine,
                1000 * engine / count, engineFailures);
    std::printf("in-process peer (open, find stream info, close): median %.3f s (%.3f ms a file, %d failed)\n",
                peer, 1000 * peer / count, peerFailures);
    std::printf("ratio engine/in-process peer: %.3f median of %zu pairs (goal <= 1.0)\n",
                bench::MedianRatio(engineTimes, peerTimes), engineTimes.size());
    std::printf("for reference, one ffprobe process a file: %.3f s (%.2f ms a file, %d failed), "
                "ratio engine/ffprobe %.3f\n",
                ffprobe, 1000 * ffprobe / count, ffprobeFailures, engine / ffprobe);
    return engineFailures == 0 && peerFailures == 0 && ffprobeFailures == 0 ? 0 : 1;
}
