// Probes the same small files with the engine and with an in-process peer that makes the plain
// FFmpeg calls (open, find the stream information, close), and prints the median of the paired
// ratios engine/peer (below 1 means the engine is faster). For reference it also times the peer
// opening each stream's decoder as the engine's probe does, and one ffprobe process per file,
// whose figure is mostly process start-up.
//
//     probe_bench [--rounds N] [file count]      (7 rounds, 200 files when not given)
//
// Each round probes every file with each side, in turn, the side that goes first changing from
// round to round; the first round is a warm-up (page cache, loader, codec tables) and not counted.

#include "bench/bench_stats.h"
#include "bench/run_program.h"
#include "engine/ff_api.h"
#include "engine/ff_guarded_calls.h"
#include "engine/ff_info.h"
#include "engine/ff_library_loader.h"
#include "platform/wide_path.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

bool RunFfprobe(const std::filesystem::path& file) {
    return bench::RunProgram("ffprobe",
                             {"-v", "error", "-show_format", "-show_streams", file.string()})
        .ok;
}

bool ProbeWithEngine(const std::filesystem::path& file) {
    return FfInfo().Open(WideFromPath(file));
}

// What a program that only wants to know a file's streams does with FFmpeg.
bool ProbeWithPlainCalls(const std::filesystem::path& file) {
    AVFormatContext* format = nullptr;
    if (g_ffFormat.avformat_open_input(&format, ("file:" + file.string()).c_str(), nullptr,
                                       nullptr) < 0)
        return false;
    const bool found = g_ffFormat.avformat_find_stream_info(format, nullptr) >= 0;
    g_ffFormat.avformat_close_input(&format);
    return found;
}

// The peer, and then each stream's decoder opened and closed, as the engine's probe does.
bool ProbeOpeningDecoders(const std::filesystem::path& file) {
    AVFormatContext* format = nullptr;
    if (g_ffFormat.avformat_open_input(&format, ("file:" + file.string()).c_str(), nullptr,
                                       nullptr) < 0)
        return false;
    const bool found = g_ffFormat.avformat_find_stream_info(format, nullptr) >= 0;
    for (unsigned i = 0; found && i < format->nb_streams; ++i) {
        const AVCodec* decoder = FfFindDecoder(format->streams[i]->codecpar->codec_id);
        AVCodecContext* context = g_ffCodec.avcodec_alloc_context3(decoder);
        if (context &&
            g_ffCodec.avcodec_parameters_to_context(context, format->streams[i]->codecpar) >= 0 &&
            decoder)
            FfOpenCodec(context, decoder, nullptr);
        g_ffCodec.avcodec_free_context(&context);
    }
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
        std::filesystem::path copy = folder.path() /
                                     (std::to_string(i) + "_" + source.filename().string());
        std::filesystem::copy_file(source, copy);
        files.push_back(copy);
    }

    struct Side {
        bool (*probe)(const std::filesystem::path&);
        std::vector<double> times;
        int failures = 0;
    };
    Side sides[] = {{ProbeWithEngine, {}}, {ProbeWithPlainCalls, {}}, {ProbeOpeningDecoders, {}}};
    constexpr int kSides = 3;
    for (int round = 0; round < rounds; ++round) {
        // Each side goes first in turn.
        double seconds[kSides] = {};
        for (int i = 0; i < kSides; ++i) {
            const int side = (round + i) % kSides;
            seconds[side] = TimeAll(files, sides[side].probe, &sides[side].failures);
        }
        if (round == 0) continue;
        for (int side = 0; side < kSides; ++side) sides[side].times.push_back(seconds[side]);
    }
    int ffprobeFailures = 0;
    const double ffprobe = TimeAll(files, RunFfprobe, &ffprobeFailures);

    const Side& engine = sides[0];
    const Side& peer = sides[1];
    const Side& peerWithDecoders = sides[2];
    auto line = [count](const char* what, const Side& side) {
        const double median = bench::Median(side.times);
        std::printf("%-58s median %.3f s (%.3f ms a file, %d failed)\n", what, median,
                    1000 * median / count, side.failures);
    };
    std::printf("files: %d (%zu kinds of clip), %d counted rounds after a warm-up, %u cores\n",
                count, names.size(), rounds - 1, std::thread::hardware_concurrency());
    line("engine (FfInfo::Open):", engine);
    line("in-process peer (open, find stream info, close):", peer);
    line("the peer opening each stream's decoder as well:", peerWithDecoders);
    std::printf("ratio engine/in-process peer: %.3f, median of %zu rounds (goal <= 1.0)\n",
                bench::MedianRatio(engine.times, peer.times), engine.times.size());
    std::printf("ratio engine/peer opening the decoders: %.3f\n",
                bench::MedianRatio(engine.times, peerWithDecoders.times));
    std::printf(
        "for reference, one ffprobe process a file: %.3f s (%.2f ms a file, %d failed), "
        "ratio engine/ffprobe %.3f\n",
        ffprobe, 1000 * ffprobe / count, ffprobeFailures, bench::Median(engine.times) / ffprobe);
    return engine.failures == 0 && peer.failures == 0 && peerWithDecoders.failures == 0 &&
                   ffprobeFailures == 0
               ? 0
               : 1;
}
