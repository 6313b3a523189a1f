#include "tests/support/timing_floor.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/test_media.h"
#include "tests/support/timing_file_measure.h"

namespace test {

namespace {

// Bump when the way the floor's outputs are made changes, so that cached ones are made again.
constexpr const char* kFloorRecipe = "timing floor 1";

// The first line of `ffmpeg -version`, once for the process.
const std::string& FfmpegVersion() {
    static const std::string version = [] {
        std::string text;
        RunFfmpeg("timing floor", {"-version"}, &text);
        return text.substr(0, text.find('\n'));
    }();
    return version;
}

std::string Hash(const std::string& text) {
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(text));
    return hash;
}

// The program's arguments before the output's path: its own defaults for frame rates and
// times, and the encoders' fastest settings, which do not touch timing.
std::vector<std::string> Arguments(const std::filesystem::path& source, const FloorOutput& output) {
    std::vector<std::string> args = {"-nostdin", "-v", "error", "-y", "-i", source.string()};
    if (output.videoEncoder.empty()) {
        args.push_back("-vn");
    } else {
        args.insert(args.end(), {"-c:v", output.videoEncoder});
        if (output.videoEncoder == "libx264") args.insert(args.end(), {"-preset", "ultrafast"});
    }
    if (output.audioEncoder.empty()) {
        args.push_back("-an");
    } else {
        args.insert(args.end(), {"-c:a", output.audioEncoder});
    }
    args.insert(args.end(), {"-f", output.muxer});
    return args;
}

// Writes the text to the file by a rename, so that no reader sees half of it.
void WriteWhole(const std::filesystem::path& file, const std::string& text) {
    const std::filesystem::path part = file.string() + ".part" + std::to_string(::getpid());
    std::ofstream(part, std::ios::binary) << text;
    std::filesystem::rename(part, file);
}

// Held while a key's output is made, across processes.
class KeyLock {
public:
    explicit KeyLock(const std::filesystem::path& file)
        : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (fd_ < 0) throw std::runtime_error("timing floor: cannot open " + file.string());
        while (::flock(fd_, LOCK_EX) != 0) {
        }
    }
    ~KeyLock() { ::close(fd_); }
    KeyLock(const KeyLock&) = delete;
    KeyLock& operator=(const KeyLock&) = delete;

private:
    int fd_;
};

}  // namespace

TimingOutcome FfmpegFloor(const TimingSource& source, const FloorOutput& output, double tolerance,
                          double keptPastContent) {
    const std::filesystem::path cache = Media::CacheFolder() / "timing";
    std::filesystem::create_directories(cache);
    std::vector<std::string> args = Arguments(source.file, output);
    // The source's path differs from run to run; its bytes and the rest of the arguments are the
    // recipe.
    std::string recipe = std::string(kFloorRecipe) + "\n" + FfmpegVersion();
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != source.file.string()) recipe += "\n" + args[i];
    }
    const std::string key = "floor-" + Hash(ReadFileBytes(source.file)) + "-" + Hash(recipe);
    const std::filesystem::path made = cache / (key + "." + output.extension);
    const std::filesystem::path failed = cache / (key + ".failed");

    TimingOutcome outcome;
    {
        const KeyLock lock(cache / (key + ".lock"));
        if (!std::filesystem::exists(made) && !std::filesystem::exists(failed)) {
            const std::filesystem::path part = cache / (key + ".part" + std::to_string(::getpid()) +
                                                        "." + output.extension);
            args.push_back(part.string());
            std::string said;
            try {
                RunFfmpeg("timing floor", args, &said);
                std::filesystem::rename(part, made);
            } catch (const std::runtime_error& e) {
                std::filesystem::remove(part);
                WriteWhole(failed, e.what());
            }
        }
    }
    if (std::filesystem::exists(failed)) {
        outcome.unmade = ReadFileBytes(failed);
        return outcome;
    }
    TimingMeasure measure(source.truth.length + keptPastContent);
    if (!MeasureTimingFile(made, /*fromStart=*/false, &measure, &outcome.unmade)) return outcome;
    outcome.failures = CheckTiming(source.truth, measure, tolerance);
    return outcome;
}

}  // namespace test
