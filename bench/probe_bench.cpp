// Probes the same small files with the engine and with one ffprobe process per file and prints
// the ratio of the times (below 1 means the engine is faster).
//
//     probe_bench [file count]      (200 when not given)

#include "engine/ff_info.h"
#include "engine/ff_library_loader.h"
#include "platform/wide_path.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_media.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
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

template <class Probe>
double TimeAll(const std::vector<std::filesystem::path>& files, Probe probe, int* failures) {
    *failures = 0;
    auto start = Clock::now();
    for (const auto& file : files) {
        if (!probe(file)) ++*failures;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    int count = argc > 1 ? std::atoi(argv[1]) : 200;
    if (count <= 0) {
        std::fprintf(stderr, "usage: probe_bench [file count]\n");
        return 2;
    }
    if (!LoadFfmpegLibraries(L"", kAvformatLibraryName, kAvcodecLibraryName, kAvutilLibraryName,
                             kSwresampleLibraryName, kSwscaleLibraryName, kAvfilterLibraryName,
                             kPostprocLibraryName)) {
        std::fprintf(stderr, "probe_bench: the FFmpeg libraries cannot be bound\n");
        return 1;
    }

    // Copies of the generated clips, one file each, so neither side profits from a reused name.
    test::TempDir folder;
    std::vector<std::string> names = test::Media::Names();
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < count; ++i) {
        const std::string& name = names[i % names.size()];
        std::filesystem::path source = test::Media::Get(name);
        std::filesystem::path copy = folder.path() / (std::to_string(i) + "_" + source.filename().string());
        std::filesystem::copy_file(source, copy);
        files.push_back(copy);
    }

    auto engine = [](const std::filesystem::path& file) { return FfInfo().Open(WideFromPath(file)); };
    int engineFailures = 0;
    int ffprobeFailures = 0;
    // A first pass of each fills the page cache and the loader's caches.
    TimeAll(files, engine, &engineFailures);
    TimeAll(files, RunFfprobe, &ffprobeFailures);
    double engineSeconds = TimeAll(files, engine, &engineFailures);
    double ffprobeSeconds = TimeAll(files, RunFfprobe, &ffprobeFailures);

    std::printf("files:   %d (%zu kinds of clip)\n", count, names.size());
    std::printf("engine:  %.3f s (%.2f ms a file, %d failed)\n", engineSeconds, 1000 * engineSeconds / count,
                engineFailures);
    std::printf("ffprobe: %.3f s (%.2f ms a file, %d failed)\n", ffprobeSeconds, 1000 * ffprobeSeconds / count,
                ffprobeFailures);
    std::printf("ratio engine/ffprobe: %.3f (goal <= 1.0)\n", engineSeconds / ffprobeSeconds);
    return engineFailures == 0 && ffprobeFailures == 0 ? 0 : 1;
}
