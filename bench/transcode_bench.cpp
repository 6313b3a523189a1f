// Converts generated clips of 30 s with the engine and with the ffmpeg program, using the same
// codec settings, and prints per job the median of the paired ratios engine/ffmpeg of the wall
// time and of the peak memory (max RSS). Each conversion runs in a process of its own (the engine
// in this program started again with --engine), so the memory figures are comparable.
//
//     transcode_bench [--runs N] [job name ...]      (5 counted pairs, every job when none is
//     given) transcode_bench --list                          (the job names, one a line)
//
// A job runs in pairs, one engine and one ffmpeg conversion each, the side that goes first
// changing from pair to pair; the first pair is a warm-up (page cache, the libraries' pages,
// x264's tables) and is not counted. The ratio of each pair is taken, and the median of those:
// a machine that other work slows down for a while slows both sides of a pair alike.

#include "app/text_convert.h"
#include "bench/bench_stats.h"
#include "bench/run_program.h"
#include "engine/ff_api.h"
#include "engine/ff_library_loader.h"
#include "engine/ff_transcoder.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace {

// The generated sources: 30 s of a moving test pattern with a sine tone, h264 + aac.
struct Source {
    const char* name;
    int width;
    int height;
    int sampleRate;
};
constexpr Source k720p{"source-720p30-30s.mp4", 1280, 720, 48000};
constexpr Source k1080p{"source-1080p30-30s.mp4", 1920, 1080, 48000};

struct Job {
    const char* name;
    const Source* source;
    const char* muxer;
    const char* extension;
    FfStreamVideo video;
    FfStreamAudio audio;
    // The same settings as ffmpeg options: what the engine's encoder set-up gives each encoder.
    std::vector<std::string> ffmpegArgs;
    double timeGoal;
};

constexpr double kTimeGoal = 0.95;
constexpr double kScalingTimeGoal = 0.85;
constexpr double kMemoryGoal = 1.0;

FfStreamVideo Video(const char* codec, RateMode mode, int value, int gop, int width = 0,
                    int height = 0) {
    FfStreamVideo video;
    video.codec_name = codec;
    video.pix_fmt = 0;  // yuv420p
    video.mode = mode;
    video.mode_value = value;
    video.gop_size = gop;
    video.width = width;
    video.height = height;
    return video;
}

FfStreamAudio Audio(const char* codec, RateMode mode, int value, int sampleFmt,
                    int sampleRate = 0) {
    FfStreamAudio audio;
    audio.codec_name = codec;
    audio.sample_fmt = sampleFmt;
    audio.mode = mode;
    audio.mode_value = value;
    audio.sample_rate = sampleRate;
    return audio;
}

std::vector<std::string> X264Args() {
    return {"-c:v",
            "libx264",
            "-pix_fmt",
            "yuv420p",
            "-crf",
            "20",
            "-preset",
            "veryfast",
            "-flags",
            "+loop+cgop",
            "-cmp",
            "+chroma",
            "-subq",
            "2",
            "-me_range",
            "16",
            "-g",
            "250",
            "-keyint_min",
            "25",
            "-sc_threshold",
            "40",
            "-i_qfactor",
            "0.71",
            "-b_strategy",
            "1",
            "-qcomp",
            "0.6",
            "-qmin",
            "0",
            "-qmax",
            "69",
            "-qdiff",
            "4",
            "-bf",
            "3",
            "-refs",
            "1",
            "-trellis",
            "0",
            "-coder",
            "ac",
            "-motion-est",
            "hex",
            "-partitions",
            "i8x8,i4x4,p8x8,b8x8",
            "-direct-pred",
            "1",
            "-b-pyramid",
            "1",
            "-mixed-refs",
            "0",
            "-weightp",
            "1",
            "-8x8dct",
            "1",
            "-fast-pskip",
            "1",
            "-rc-lookahead",
            "10",
            "-c:a",
            "aac",
            "-q:a",
            "8",
            "-sample_fmt",
            "fltp"};
}

std::vector<std::string> Plus(std::vector<std::string> args,
                              std::initializer_list<std::string> more) {
    args.insert(args.end(), more);
    return args;
}

std::vector<Job> Jobs() {
    return {
        {"x264-veryfast+aac/mp4", &k720p, "mp4", "mp4", Video("libx264", RateModeQuality, 20, 12),
         Audio("aac", RateModeQuality, 8, 8), X264Args(), kTimeGoal},
        {"mpeg4+mp3/avi",
         &k720p,
         "avi",
         "avi",
         Video("mpeg4", RateModeQuality, 3, 12),
         Audio("libmp3lame", RateModeQuality, 2, 8),
         {"-c:v", "mpeg4", "-pix_fmt", "yuv420p", "-q:v", "3", "-g", "12", "-bf", "0", "-c:a",
          "libmp3lame", "-q:a", "2", "-sample_fmt", "fltp"},
         kTimeGoal},
        {"vp8+vorbis/webm",
         &k720p,
         "webm",
         "webm",
         Video("libvpx", RateModeQuality, 3, 128),
         Audio("libvorbis", RateModeQuality, 7, 8),
         {"-c:v",  "libvpx",    "-pix_fmt", "yuv420p", "-q:v",        "3",   "-qmin", "3",
          "-qmax", "3",         "-crf",     "3",       "-g",          "128", "-bf",   "0",
          "-c:a",  "libvorbis", "-q:a",     "7",       "-sample_fmt", "fltp"},
         kTimeGoal},
        // Scaling (bicubic, ffmpeg's default as well) and resampling on top of the x264 job.
        {"scale-1080p-720p+resample-44k/mp4", &k1080p, "mp4", "mp4",
         Video("libx264", RateModeQuality, 20, 12, 1280, 720),
         Audio("aac", RateModeQuality, 8, 8, 44100),
         Plus(X264Args(), {"-s", "1280x720", "-ar", "44100"}), kScalingTimeGoal},
    };
}

// The figures of one side over the counted runs.
struct Runs {
    bool ok = true;
    std::vector<double> seconds;
    std::vector<double> cpuSeconds;
    std::vector<double> peakMegabytes;

    void Add(const bench::ProgramUsage& run) {
        ok = ok && run.ok;
        seconds.push_back(run.seconds);
        cpuSeconds.push_back(run.cpuSeconds);
        peakMegabytes.push_back(run.peakMegabytes);
    }
};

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

}  // namespace

int main(int argc, char** argv) {
    std::vector<Job> jobs = Jobs();
    if (argc == 5 && std::strcmp(argv[1], "--engine") == 0) {
        for (const Job& job : jobs) {
            if (job.name == std::string(argv[2])) return RunEngine(job, argv[3], argv[4]);
        }
        return 2;
    }
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const Job& job : jobs) std::printf("%s\n", job.name);
        return 0;
    }

    int runs = 5;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            names.emplace_back(argv[i]);
        }
    }
    for (const std::string& name : names) {
        if (std::none_of(jobs.begin(), jobs.end(),
                         [&](const Job& job) { return name == job.name; })) {
            std::fprintf(stderr, "transcode_bench: no job named %s (see --list)\n", name.c_str());
            return 2;
        }
    }
    std::printf("%u cores, %d counted pairs a job after a warm-up pair\n",
                std::thread::hardware_concurrency(), runs);

    test::TempDir folder;
    int failures = 0;
    for (const Job& job : jobs) {
        if (!names.empty() && std::find(names.begin(), names.end(), job.name) == names.end())
            continue;
        std::filesystem::path source = bench::MakeClip(
            std::filesystem::path(REELSMITH_BENCH_MEDIA_DIR) / job.source->name,
            std::to_string(job.source->width) + "x" + std::to_string(job.source->height),
            job.source->sampleRate, 30, "fast");
        if (source.empty()) {
            std::fprintf(stderr, "transcode_bench: cannot make the source clip %s with ffmpeg\n",
                         job.source->name);
            return 1;
        }
        std::string engineOut = (folder.path() / (std::string("engine.") + job.extension)).string();
        std::string ffmpegOut = (folder.path() / (std::string("ffmpeg.") + job.extension)).string();

        std::vector<std::string> args = {"-nostdin", "-v", "error", "-y", "-i", source.string()};
        args.insert(args.end(), job.ffmpegArgs.begin(), job.ffmpegArgs.end());
        args.insert(args.end(), {"-f", job.muxer, ffmpegOut});
        auto runEngine = [&] {
            return bench::RunProgram("/proc/self/exe",
                                     {"--engine", job.name, source.string(), engineOut});
        };
        auto runFfmpeg = [&] { return bench::RunProgram("ffmpeg", args); };
        Runs engine;
        Runs ffmpeg;
        for (int pair = 0; pair <= runs; ++pair) {
            bench::ProgramUsage first = pair % 2 == 0 ? runEngine() : runFfmpeg();
            bench::ProgramUsage second = pair % 2 == 0 ? runFfmpeg() : runEngine();
            if (pair == 0) continue;
            engine.Add(pair % 2 == 0 ? first : second);
            ffmpeg.Add(pair % 2 == 0 ? second : first);
        }
        if (!engine.ok || !ffmpeg.ok) {
            std::printf("%s: failed (engine %s, ffmpeg %s)\n", job.name,
                        engine.ok ? "ok" : "failed", ffmpeg.ok ? "ok" : "failed");
            ++failures;
            continue;
        }
        std::printf(
            "%s (%dx%d source): engine %.2f s (cpu %.2f s) %.1f MB, ffmpeg %.2f s (cpu %.2f s) "
            "%.1f MB "
            "(medians); time ratio %.3f (goal <= %.2f), memory ratio %.3f (goal <= %.2f), "
            "cpu ratio %.3f (medians of the pairs' ratios)\n",
            job.name, job.source->width, job.source->height, bench::Median(engine.seconds),
            bench::Median(engine.cpuSeconds), bench::Median(engine.peakMegabytes),
            bench::Median(ffmpeg.seconds), bench::Median(ffmpeg.cpuSeconds),
            bench::Median(ffmpeg.peakMegabytes), bench::MedianRatio(engine.seconds, ffmpeg.seconds),
            job.timeGoal, bench::MedianRatio(engine.peakMegabytes, ffmpeg.peakMegabytes),
            kMemoryGoal, bench::MedianRatio(engine.cpuSeconds, ffmpeg.cpuSeconds));
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
