// Converts one generated 720p30 clip of 30 s with the engine and with the ffmpeg program, using
// the same codec settings, and prints the wall time and the peak memory (max RSS) of each and
// their ratios, one line per job. Each conversion runs in a process of its own (the engine in
// this program started again with --engine), so the memory figures are comparable.
//
//     transcode_bench [--runs N] [job name ...]      (3 runs, every job when none is given)
//
// Each job runs N rounds, the engine and ffmpeg one after the other, and keeps the best time and
// the lowest peak of each side, so a busy machine disturbs the figures less.

#include "app/text_convert.h"
#include "engine/ff_api.h"
#include "engine/ff_library_loader.h"
#include "engine/ff_transcoder.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Job {
    const char* name;
    const char* muxer;
    const char* extension;
    FfStreamVideo video;
    FfStreamAudio audio;
    // The same settings as ffmpeg options: what the engine's encoder set-up gives each encoder.
    std::vector<std::string> ffmpegArgs;
};

FfStreamVideo Video(const char* codec, RateMode mode, int value, int gop) {
    FfStreamVideo video;
    video.codec_name = codec;
    video.pix_fmt = 0;  // yuv420p
    video.mode = mode;
    video.mode_value = value;
    video.gop_size = gop;
    return video;
}

FfStreamAudio Audio(const char* codec, RateMode mode, int value, int sampleFmt) {
    FfStreamAudio audio;
    audio.codec_name = codec;
    audio.sample_fmt = sampleFmt;
    audio.mode = mode;
    audio.mode_value = value;
    return audio;
}

std::vector<Job> Jobs() {
    return {
        {"x264-veryfast+aac/mp4", "mp4", "mp4", Video("libx264", RateModeQuality, 20, 12),
         Audio("aac", RateModeQuality, 8, 8),
         {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-crf", "20", "-preset", "veryfast", "-flags", "+loop+cgop",
          "-cmp", "+chroma", "-subq", "2", "-me_range", "16", "-g", "250", "-keyint_min", "25",
          "-sc_threshold", "40", "-i_qfactor", "0.71", "-b_strategy", "1", "-qcomp", "0.6", "-qmin", "0",
          "-qmax", "69", "-qdiff", "4", "-bf", "3", "-refs", "1", "-trellis", "0", "-coder", "ac",
          "-motion-est", "hex", "-partitions", "i8x8,i4x4,p8x8,b8x8", "-direct-pred", "1", "-b-pyramid", "1",
          "-mixed-refs", "0", "-weightp", "1", "-8x8dct", "1", "-fast-pskip", "1", "-rc-lookahead", "10",
          "-c:a", "aac", "-q:a", "8", "-sample_fmt", "fltp"}},
        {"mpeg4+mp3/avi", "avi", "avi", Video("mpeg4", RateModeQuality, 3, 12),
         Audio("libmp3lame", RateModeQuality, 2, 8),
         {"-c:v", "mpeg4", "-pix_fmt", "yuv420p", "-q:v", "3", "-g", "12", "-bf", "0", "-c:a", "libmp3lame",
          "-q:a", "2", "-sample_fmt", "fltp"}},
        {"vp8+vorbis/webm", "webm", "webm", Video("libvpx", RateModeQuality, 3, 128),
         Audio("libvorbis", RateModeQuality, 7, 8),
         {"-c:v", "libvpx", "-pix_fmt", "yuv420p", "-q:v", "3", "-qmin", "3", "-qmax", "3", "-crf", "3", "-g",
          "128", "-bf", "0", "-c:a", "libvorbis", "-q:a", "7", "-sample_fmt", "fltp"}},
    };
}

struct Usage {
    bool ok = false;
    double seconds = 0;
    double cpuSeconds = 0;  // user + system, less disturbed by other work on the machine
    double peakMegabytes = 0;
};

// Runs a program with its output thrown away and measures it.
Usage Measure(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string name = program;
    argv.push_back(name.data());
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    Usage usage;
    auto start = Clock::now();
    pid_t pid = 0;
    int started = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return usage;
    int status = 0;
    rusage resources{};
    while (wait4(pid, &status, 0, &resources) < 0) {
    }
    usage.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    usage.cpuSeconds = static_cast<double>(resources.ru_utime.tv_sec + resources.ru_stime.tv_sec) +
                       static_cast<double>(resources.ru_utime.tv_usec + resources.ru_stime.tv_usec) / 1e6;
    usage.peakMegabytes = static_cast<double>(resources.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    usage.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return usage;
}

// Keeps the best figures over the runs; one failed run fails the whole.
void Best(Usage& best, const Usage& run, int index) {
    if (index == 0) {
        best = run;
        return;
    }
    best.ok = best.ok && run.ok;
    best.seconds = std::min(best.seconds, run.seconds);
    best.cpuSeconds = std::min(best.cpuSeconds, run.cpuSeconds);
    best.peakMegabytes = std::min(best.peakMegabytes, run.peakMegabytes);
}

bool BindFfmpeg() {
    return LoadFfmpegLibraries(L"", kAvformatLibraryName, kAvcodecLibraryName, kAvutilLibraryName,
                               kSwresampleLibraryName, kSwscaleLibraryName, kAvfilterLibraryName,
                               kPostprocLibraryName);
}

// The child side: one conversion with the engine, as the encoding queue runs it.
int RunEngine(const Job& job, const std::string& source, const std::string& target) {
    if (!BindFfmpeg()) return 1;
    // As quiet as the ffmpeg side (-v error).
    g_ffUtil.av_log_set_level(AV_LOG_ERROR);
    FfTranscoder transcoder;
    if (transcoder.OpenInput(Utf8ToWide(source)) &&
        transcoder.OpenOutput(Utf8ToWide(target), std::make_shared<FfStreamVideo>(job.video),
                              std::make_shared<FfStreamAudio>(job.audio), job.muxer)) {
        while (transcoder.Step()) {
        }
    }
    transcoder.Finish();
    if (transcoder.GetErrorCode() < 0) {
        std::fprintf(stderr, "engine: %s\n", transcoder.GetErrorText().c_str());
        return 1;
    }
    return 0;
}

std::filesystem::path MakeSource(const std::filesystem::path& folder) {
    std::filesystem::path source = folder / "source-720p30-30s.mp4";
    if (std::filesystem::exists(source)) return source;
    std::filesystem::create_directories(folder);
    std::filesystem::path part = folder / "source.part.mp4";
    Usage made = Measure("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                    "testsrc2=size=1280x720:rate=30:duration=30", "-f", "lavfi", "-i",
                                    "sine=frequency=440:sample_rate=48000:duration=30", "-ac", "2", "-c:v",
                                    "libx264", "-preset", "fast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                    "-b:a", "192k", part.string()});
    if (!made.ok) return {};
    std::filesystem::rename(part, source);
    return source;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Job> jobs = Jobs();
    if (argc == 5 && std::strcmp(argv[1], "--engine") == 0) {
        for (const Job& job : jobs) {
            if (job.name == std::string(argv[2])) return RunEngine(job, argv[3], argv[4]);
        }
        return 2;
    }

    std::filesystem::path source = MakeSource(std::filesystem::path(REELSMITH_BENCH_MEDIA_DIR));
    if (source.empty()) {
        std::fprintf(stderr, "transcode_bench: cannot make the source clip with ffmpeg\n");
        return 1;
    }
    std::printf("source: %s (1280x720, 30 fps, 30 s, h264 + aac 48000 Hz stereo)\n", source.c_str());

    int runs = 3;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            names.emplace_back(argv[i]);
        }
    }

    test::TempDir folder;
    int failures = 0;
    for (const Job& job : jobs) {
        if (!names.empty() && std::find(names.begin(), names.end(), job.name) == names.end()) continue;
        std::string engineOut = (folder.path() / (std::string("engine.") + job.extension)).string();
        std::string ffmpegOut = (folder.path() / (std::string("ffmpeg.") + job.extension)).string();

        std::vector<std::string> args = {"-nostdin", "-v", "error", "-y", "-i", source.string()};
        args.insert(args.end(), job.ffmpegArgs.begin(), job.ffmpegArgs.end());
        args.insert(args.end(), {"-f", job.muxer, ffmpegOut});
        Usage engine;
        Usage ffmpeg;
        for (int run = 0; run < runs; ++run) {
            Best(engine, Measure("/proc/self/exe", {"--engine", job.name, source.string(), engineOut}), run);
            Best(ffmpeg, Measure("ffmpeg", args), run);
        }
        if (!engine.ok || !ffmpeg.ok) {
            std::printf("%s: failed (engine %s, ffmpeg %s)\n", job.name, engine.ok ? "ok" : "failed",
                        ffmpeg.ok ? "ok" : "failed");
            ++failures;
            continue;
        }
        std::printf("%s: engine %.2f s (cpu %.2f s) %.1f MB, ffmpeg %.2f s (cpu %.2f s) %.1f MB, "
                    "time ratio %.3f (goal <= 1.00), memory ratio %.3f (goal <= 1.10), cpu ratio %.3f\n",
                    job.name, engine.seconds, engine.cpuSeconds, engine.peakMegabytes, ffmpeg.seconds,
                    ffmpeg.cpuSeconds, ffmpeg.peakMegabytes, engine.seconds / ffmpeg.seconds,
                    engine.peakMegabytes / ffmpeg.peakMegabytes, engine.cpuSeconds / ffmpeg.cpuSeconds);
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
