#pragma once
// Running another program from a benchmark (the ffmpeg tools, or the benchmark itself started
// again) with its input and output thrown away, and generating the clips the benchmarks convert
// and play.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

struct ProgramUsage {
    bool ok = false;  // started and ended with status 0
    double seconds = 0;
    double cpuSeconds = 0;  // user + system
    double peakMegabytes = 0;
};

// Runs the program (looked up on the search path unless it has a slash) and measures it.
inline ProgramUsage RunProgram(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string name = program;
    argv.push_back(name.data());
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ProgramUsage usage;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int started = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return usage;
    int status = 0;
    rusage resources{};
    while (wait4(pid, &status, 0, &resources) < 0) {
    }
    usage.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    usage.cpuSeconds = static_cast<double>(resources.ru_utime.tv_sec + resources.ru_stime.tv_sec) +
                       static_cast<double>(resources.ru_utime.tv_usec +
                                           resources.ru_stime.tv_usec) /
                           1e6;
    usage.peakMegabytes = static_cast<double>(resources.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    usage.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return usage;
}

// The clip at the path, made by the ffmpeg program when it is not there yet: the test pattern at
// 30 frames a second (size "WxH", H.264 in yuv420p with the x264 preset) and a 440 Hz tone in
// stereo (AAC, 192 kb/s). A half-made clip never takes the name. Empty when ffmpeg failed.
inline std::filesystem::path MakeClip(const std::filesystem::path& clip, const std::string& size,
                                      int sampleRate, int seconds, const std::string& preset) {
    if (std::filesystem::exists(clip)) return clip;
    std::filesystem::create_directories(clip.parent_path());
    std::filesystem::path part = clip;
    part += ".part.mp4";
    const std::string duration = ":duration=" + std::to_string(seconds);
    const ProgramUsage made = RunProgram(
        "ffmpeg",
        {"-nostdin",   "-v",
         "error",      "-y",
         "-f",         "lavfi",
         "-i",         "testsrc2=size=" + size + ":rate=30" + duration,
         "-f",         "lavfi",
         "-i",         "sine=frequency=440:sample_rate=" + std::to_string(sampleRate) + duration,
         "-ac",        "2",
         "-c:v",       "libx264",
         "-preset",    preset,
         "-pix_fmt",   "yuv420p",
         "-c:a",       "aac",
         "-b:a",       "192k",
         part.string()});
    if (!made.ok) return {};
    std::filesystem::rename(part, clip);
    return clip;
}

}  // namespace bench
