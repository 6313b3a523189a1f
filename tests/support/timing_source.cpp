#include "tests/support/timing_source.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/test_media.h"
#include "tests/support/timing_checks.h"
#include "tests/support/timing_file_measure.h"
#include "tests/support/timing_wrong_times.h"

namespace test {

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr std::int64_t kTick = kMarkRate / kMarkFps;
// How far a made clip may stray from its plan: an encoder's start-up delay, which the clip
// states as the earlier start of its sound, and its last frame's padding.
constexpr double kClipTolerance = 0.05;
// Bump when the way clips are made changes, so that cached ones are made again.
constexpr const char* kRecipeVersion = "timing clips 5";
// Where a program stream's clock starts, as a transport stream's muxer starts its own.
constexpr double kProgramStreamStart = 1.4;

// A part laid at a place (in samples) on the clip's timeline.
struct Placed {
    const TimingPart* part;
    std::int64_t at;
};

std::int64_t LengthOf(const std::vector<Placed>& layout) {
    return layout.empty() ? 0 : layout.back().at + layout.back().part->Extent();
}

// Where each stretch of a kind lies on the clip's timeline.
template <typename Visit>
void ForEachStretch(const std::vector<Placed>& layout, bool pictures, Visit visit) {
    for (const Placed& p : layout) {
        for (const TimingSpan& s : pictures ? p.part->pictures : p.part->sound)
            visit(p, p.at + s.from, p.at + s.to);
    }
}

// "between(n\,a\,b)+..." over the stretches in units of unit samples; empty when they hold the
// whole from 0 to length.
std::string KeptFrames(const std::vector<Placed>& layout, bool pictures, std::int64_t unit,
                       std::int64_t length) {
    std::string expression;
    std::int64_t covered = 0;
    bool whole = true;
    ForEachStretch(layout, pictures, [&](const Placed&, std::int64_t from, std::int64_t to) {
        whole = whole && from == covered;
        covered = to;
        if (!expression.empty()) expression += "+";
        expression += "between(n\\," + std::to_string(from / unit) + "\\," +
                      std::to_string(to / unit - 1) + ")";
    });
    return whole && (covered + unit - 1) / unit >= (length + unit - 1) / unit ? "" : expression;
}

// A noise over the whole picture whose strength changes from picture to picture, so that the
// pictures' coded sizes vary; it stays well within the marks' dark and light blocks.
void AddNoise(PictureMark mark, std::vector<std::uint8_t>& picture) {
    std::uint32_t state = static_cast<std::uint32_t>(mark.part * 7919 + mark.number * 104729 + 1);
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    const int strength = static_cast<int>(next() % 5) * 6;  // up to 24 levels either way
    if (strength == 0) return;
    for (std::size_t i = 0; i < static_cast<std::size_t>(kWidth * kHeight); ++i) {
        const int value = picture[i] + static_cast<int>(next() % (2 * strength + 1)) - strength;
        picture[i] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    }
}

void WritePictures(const std::vector<Placed>& layout, bool busy,
                   const std::filesystem::path& file) {
    const std::int64_t ticks = (LengthOf(layout) + kTick - 1) / kTick;
    std::vector<std::uint8_t> picture(kWidth * kHeight * 3 / 2, 128);
    std::ofstream out(file, std::ios::binary);
    for (std::int64_t tick = 0; tick < ticks; ++tick) {
        PictureMark mark;  // none: a picture the filters leave out
        ForEachStretch(layout, true, [&](const Placed& p, std::int64_t from, std::int64_t to) {
            const std::int64_t at = tick * kTick;
            if (at >= from && at < to) mark = {p.part->mark, static_cast<int>((at - p.at) / kTick)};
        });
        DrawPictureMark(mark, picture.data(), kWidth, kHeight, kWidth);
        if (busy) AddNoise(mark, picture);
        out.write(reinterpret_cast<const char*>(picture.data()),
                  static_cast<std::streamsize>(picture.size()));
    }
    if (!out) throw std::runtime_error("timing clip: cannot write " + file.string());
}

// The tones where the truth has sound; silence elsewhere, which the filters leave out where the
// plan has no sound.
void WriteSound(const std::vector<Placed>& layout, const TimingTruth& truth,
                const std::filesystem::path& file) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(LengthOf(layout)) * 2, 0);
    MarkTone tone;
    for (const TruthSound& s : truth.sound) {
        const std::int64_t start = std::llround(truth.PartStart(s.part) * kMarkRate);
        const std::int64_t to = std::min<std::int64_t>(std::llround(s.to * kMarkRate),
                                                       LengthOf(layout));
        for (std::int64_t at = std::llround(s.from * kMarkRate); at < to; ++at) {
            const auto quarter = static_cast<int>((at - start) * 4 / kMarkRate);
            const auto value = static_cast<std::int16_t>(
                std::lround(tone.Next(s.part, quarter) * 32767));
            samples[static_cast<std::size_t>(at) * 2] = value;
            samples[static_cast<std::size_t>(at) * 2 + 1] = value;
        }
    }
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()),
               static_cast<std::streamsize>(samples.size() * sizeof samples[0]));
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

const char* Extension(TimingContainer container) {
    switch (container) {
    case TimingContainer::Transport: return ".ts";
    case TimingContainer::Program: return ".mpg";
    case TimingContainer::Matroska: return ".mkv";
    case TimingContainer::Mp4: return ".mp4";
    case TimingContainer::Ogg: return ".ogg";
    }
    return "";
}

void AddPictureCoding(const TimingCase& c, std::vector<std::string>& args) {
    const std::string keys = std::to_string(c.keyInterval);
    switch (c.container) {
    case TimingContainer::Program:
        // At a constant rate, which pads every picture to more than a program stream's packet
        // (see Arguments).
        args.insert(args.end(),
                    {"-c:v", "mpeg2video", "-b:v", "1000k", "-minrate", "1000k", "-maxrate",
                     "1000k", "-bufsize", "80k", "-g", keys, "-bf", std::to_string(c.bFrames)});
        break;
    case TimingContainer::Ogg:
        args.insert(args.end(), {"-c:v", "libtheora", "-q:v", "7", "-g", keys});
        break;
    case TimingContainer::Transport:
    case TimingContainer::Matroska:
    case TimingContainer::Mp4:
        args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-g", keys, "-bf",
                                 std::to_string(c.bFrames)});
        break;
    }
    args.insert(args.end(), {"-pix_fmt", "yuv420p"});
}

void AddSoundCoding(const TimingCase& c, std::vector<std::string>& args) {
    const bool mono = c.channels == 1;
    switch (c.codec) {
    case TimingSoundCodec::Mp2: args.insert(args.end(), {"-c:a", "mp2", "-b:a", "192k"}); break;
    case TimingSoundCodec::Aac:
        args.insert(args.end(), {"-c:a", "aac", "-b:a", mono ? "96k" : "128k"});
        break;
    case TimingSoundCodec::Vorbis:
        args.insert(args.end(), {"-c:a", "libvorbis", "-q:a", "5"});
        break;
    }
    args.insert(args.end(), {"-ac", std::to_string(c.channels)});
}

// The ffmpeg arguments after the inputs' paths are known, without the output path. The clip is
// the one part given in a file of its own, else every part of the layout in one file.
std::vector<std::string> Arguments(const TimingCase& c, const std::vector<Placed>& layout,
                                   const TimingPart* own, const std::filesystem::path& pictures,
                                   const std::filesystem::path& sound) {
    bool hasPictures = false, hasSound = false;
    for (const Placed& p : layout) {
        hasPictures = hasPictures || !p.part->pictures.empty();
        hasSound = hasSound || !p.part->sound.empty();
    }
    const std::int64_t length = LengthOf(layout);
    // The program stream's muxer tells of its buffer model running empty around a gap, which
    // is no fault of the file's times: only a failure is told there.
    const bool program = c.container == TimingContainer::Program;
    std::vector<std::string> args = {"-nostdin", "-v", program ? "fatal" : "error", "-y"};
    if (hasPictures) {
        args.insert(args.end(), {"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s",
                                 std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                 "-framerate", std::to_string(kMarkFps), "-i", pictures.string()});
    }
    if (hasSound) {
        args.insert(args.end(), {"-f", "s16le", "-ar", std::to_string(kMarkRate), "-ac", "2", "-i",
                                 sound.string()});
    }
    if (hasPictures) {
        const std::string kept = KeptFrames(layout, true, kTick, length);
        if (!kept.empty()) args.insert(args.end(), {"-vf", "select='" + kept + "'"});
        args.insert(args.end(), {"-fps_mode", "passthrough"});
        AddPictureCoding(c, args);
    }
    if (hasSound) {
        const std::string kept = KeptFrames(layout, false, kTimingSoundGrid, length);
        if (!kept.empty()) {
            args.insert(args.end(), {"-af", "asetnsamples=n=" + std::to_string(kTimingSoundGrid) +
                                                ",aselect='" + kept + "'"});
        }
        AddSoundCoding(c, args);
    }
    switch (c.container) {
    case TimingContainer::Transport:
        // The same stream numbers in every part, whichever streams it has, as one recorder gives
        // them.
        if (hasPictures) args.insert(args.end(), {"-streamid", "0:256"});
        if (hasSound) {
            args.insert(args.end(), {"-streamid", (hasPictures ? "1" : "0") + std::string(":257")});
        }
        // A muxer moves a file whose first decoding time would lie before 0 (pictures with B-frames
        // at clock 0) later by that much, and one that starts later not: parts whose clocks go on
        // from one another would then lie apart by more than their clocks say.
        args.insert(args.end(),
                    {"-avoid_negative_ts", "disabled", "-output_ts_offset", Number(own->clock)});
        if (own->discontinuity)
            args.insert(args.end(), {"-mpegts_flags", "+initial_discontinuity"});
        args.insert(args.end(), {"-f", "mpegts"});
        break;
    case TimingContainer::Program:
        // A program stream's packet carries the time of the first frame that starts in it, and
        // the frames after it follow on from that time. Packets shorter than any frame (a frame
        // of sound is 576 bytes, a picture at its constant rate more) give each frame a time of
        // its own, so that a gap in a stream stays in the file.
        // A program stream's muxer adds no delay of its own: every clock a second and a half on, so
        // that no decoding time lies before 0 and the files start as a transport stream's do.
        args.insert(args.end(),
                    {"-packetsize", "588", "-muxrate", "10080000", "-avoid_negative_ts", "disabled",
                     "-output_ts_offset", Number(own->clock + kProgramStreamStart), "-f", "vob"});
        break;
    case TimingContainer::Ogg: args.insert(args.end(), {"-f", "ogg"}); break;
    case TimingContainer::Matroska: args.insert(args.end(), {"-f", "matroska"}); break;
    case TimingContainer::Mp4: args.insert(args.end(), {"-f", "mp4"}); break;
    }
    return args;
}

// The recipe of a clip in words, for its name in the cache.
std::string Recipe(const TimingCase& c, const std::vector<Placed>& layout,
                   const std::vector<std::string>& args) {
    std::string recipe = kRecipeVersion;
    if (c.busyPictures) recipe += " busy";
    for (const Placed& p : layout) {
        recipe += "\npart " + std::to_string(p.part->mark) + " at " + std::to_string(p.at) + ":";
        for (const TimingSpan& s : p.part->pictures)
            recipe += " v" + std::to_string(s.from) + "-" + std::to_string(s.to);
        for (const TimingSpan& s : p.part->sound)
            recipe += " a" + std::to_string(s.from) + "-" + std::to_string(s.to);
    }
    // The inputs' paths differ from run to run; the rest of the arguments are the recipe.
    for (const std::string& a : args) {
        if (a.find('/') == std::string::npos) recipe += " " + a;
    }
    return recipe;
}

// The clip of the layout, from the cache or made, measured and put there.
std::filesystem::path Clip(const TimingCase& c, const std::vector<Placed>& layout,
                           const TimingPart* own, const std::filesystem::path& folder) {
    const std::filesystem::path pictures = folder / "pictures.yuv";
    const std::filesystem::path sound = folder / "sound.raw";
    std::vector<std::string> args = Arguments(c, layout, own, pictures, sound);
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(Recipe(c, layout, args)));
    const std::filesystem::path cache = Media::CacheFolder() / "timing";
    const std::filesystem::path clip = cache /
                                       (std::string("clip-") + hash + Extension(c.container));
    if (std::filesystem::exists(clip)) return clip;

    std::filesystem::create_directories(cache);
    TimingCase alone = c;
    alone.parts.clear();
    for (const Placed& p : layout) {
        alone.parts.push_back(*p.part);
        alone.parts.back().ranOn = 0;
    }
    const TimingTruth truth = TruthOf(alone);
    WritePictures(layout, c.busyPictures, pictures);
    WriteSound(layout, truth, sound);
    const std::filesystem::path made = folder / clip.filename();
    args.push_back(made.string());
    RunFfmpeg("timing clip", args);
    std::filesystem::remove(pictures);
    std::filesystem::remove(sound);

    TimingMeasure measure(static_cast<double>(LengthOf(layout)) / kMarkRate + 1);
    std::string error;
    if (!MeasureTimingFile(made, /*fromStart=*/true, &measure, &error))
        throw std::runtime_error("timing clip: " + error);
    const std::string faults = FaultText(CheckTiming(truth, measure, kClipTolerance));
    if (!faults.empty())
        throw std::runtime_error("timing clip " + made.string() +
                                 " strays from its plan:" + faults);
    // Into the cache by a rename, so that test programs running side by side never see half a
    // clip.
    const std::filesystem::path part = cache / (clip.filename().string() + ".part" +
                                                std::to_string(::getpid()));
    std::filesystem::copy_file(made, part, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::rename(part, clip);
    std::filesystem::remove(made);
    return clip;
}

}  // namespace

TimingSource MakeTimingSource(const TimingCase& c, const std::filesystem::path& folder) {
    TimingSource source;
    source.truth = TruthOf(c);
    if (!EachPartAFile(c.container)) {
        // The parts in a row, where the truth puts them.
        std::vector<Placed> layout;
        for (const TimingPart& part : c.parts) {
            layout.push_back({&part, std::llround(source.truth.PartStart(part.mark) * kMarkRate)});
        }
        const std::filesystem::path clip = Clip(c, layout, nullptr, folder);
        if (c.wrongTimes.empty()) {
            source.file = clip;
            return source;
        }
        source.file = folder / ("source" + std::string(Extension(c.container)));
        MovePacketTimes(c, clip, source.file, &source.truth);
        return source;
    }
    source.file = folder / ("source" + std::string(Extension(c.container)));
    std::vector<std::filesystem::path> clips;
    {
        std::ofstream out(source.file, std::ios::binary);
        for (const TimingPart& part : c.parts) {
            clips.push_back(Clip(c, {{&part, 0}}, &part, folder));
            out << ReadFileBytes(clips.back());
        }
        if (!out) throw std::runtime_error("timing source: cannot write " + source.file.string());
    }
    if (!c.wrongTimes.empty()) MoveHeaderTimes(c, clips, source.file, &source.truth);
    return source;
}

}  // namespace test
