#include "tests/support/timing_source.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/pes_times.h"
#include "tests/support/test_media.h"
#include "tests/support/timing_checks.h"
#include "tests/support/timing_file_measure.h"

namespace test {

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr std::int64_t kTick = kMarkRate / kMarkFps;
// The filters pass the sound on in frames this long, so that the stretches left out end on a
// frame; every stretch starts and ends on this grid.
constexpr std::int64_t kSoundGrid = 16;
// How far a made clip may stray from its plan: an encoder's start-up delay, which the clip
// states as the earlier start of its sound, and its last frame's padding.
constexpr double kClipTolerance = 0.05;
// Bump when the way clips are made changes, so that cached ones are made again.
constexpr const char* kRecipeVersion = "timing clips 3";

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

void WritePictures(const std::vector<Placed>& layout, const std::filesystem::path& file) {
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

// The ffmpeg arguments after the inputs' paths are known, without the output path. The clip is a
// transport stream of the one part given, else Matroska.
std::vector<std::string> Arguments(const std::vector<Placed>& layout, TimingSoundCodec codec,
                                   const TimingPart* transport,
                                   const std::filesystem::path& pictures,
                                   const std::filesystem::path& sound) {
    bool hasPictures = false, hasSound = false;
    for (const Placed& p : layout) {
        hasPictures = hasPictures || !p.part->pictures.empty();
        hasSound = hasSound || !p.part->sound.empty();
    }
    const std::int64_t length = LengthOf(layout);
    std::vector<std::string> args = {"-nostdin", "-v", "error", "-y"};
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
        args.insert(args.end(),
                    {"-fps_mode", "passthrough", "-c:v", "libx264", "-preset", "ultrafast", "-g",
                     std::to_string(kMarkFps), "-bf", "0", "-pix_fmt", "yuv420p"});
    }
    if (hasSound) {
        const std::string kept = KeptFrames(layout, false, kSoundGrid, length);
        if (!kept.empty()) {
            args.insert(args.end(), {"-af", "asetnsamples=n=" + std::to_string(kSoundGrid) +
                                                ",aselect='" + kept + "'"});
        }
        if (codec == TimingSoundCodec::Mp2) {
            args.insert(args.end(), {"-c:a", "mp2", "-b:a", "192k"});
        } else {
            args.insert(args.end(), {"-c:a", "aac", "-b:a", "128k"});
        }
    }
    if (!transport) {
        args.insert(args.end(), {"-f", "matroska"});
        return args;
    }
    // The same stream numbers in every part, whichever streams it has, as one recorder gives
    // them; a PES header covers up to 0.25 s of sound, so that a hole always starts a new one.
    if (hasPictures) args.insert(args.end(), {"-streamid", "0:256"});
    if (hasSound)
        args.insert(args.end(), {"-streamid", (hasPictures ? "1" : "0") + std::string(":257")});
    args.insert(args.end(), {"-muxdelay", "0.25", "-output_ts_offset", Number(transport->clock)});
    if (transport->discontinuity)
        args.insert(args.end(), {"-mpegts_flags", "+initial_discontinuity"});
    args.insert(args.end(), {"-f", "mpegts"});
    return args;
}

// The recipe of a clip in words, for its name in the cache.
std::string Recipe(const std::vector<Placed>& layout, const std::vector<std::string>& args) {
    std::string recipe = kRecipeVersion;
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

TimingTruth TruthOfLayout(const std::vector<Placed>& layout, TimingSoundCodec codec,
                          bool transport) {
    TimingCase c;
    c.codec = codec;
    c.container = transport ? TimingContainer::Transport : TimingContainer::Matroska;
    for (const Placed& p : layout) c.parts.push_back(*p.part);
    return TruthOf(c);
}

// The clip of the layout, from the cache or made, measured and put there.
std::filesystem::path Clip(const std::vector<Placed>& layout, TimingSoundCodec codec,
                           const TimingPart* transport, const std::filesystem::path& folder) {
    const std::filesystem::path pictures = folder / "pictures.yuv";
    const std::filesystem::path sound = folder / "sound.raw";
    std::vector<std::string> args = Arguments(layout, codec, transport, pictures, sound);
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(Recipe(layout, args)));
    const std::filesystem::path cache = Media::CacheFolder() / "timing";
    const std::filesystem::path clip = cache /
                                       (std::string("clip-") + hash + (transport ? ".ts" : ".mkv"));
    if (std::filesystem::exists(clip)) return clip;

    std::filesystem::create_directories(cache);
    const TimingTruth truth = TruthOfLayout(layout, codec, transport != nullptr);
    WritePictures(layout, pictures);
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
    if (c.container == TimingContainer::Matroska) {
        std::vector<Placed> layout;
        std::int64_t at = 0;
        for (const TimingPart& part : c.parts) {
            layout.push_back({&part, at});
            at += part.Extent();
        }
        source.file = Clip(layout, c.codec, nullptr, folder);
        return source;
    }
    source.file = folder / "source.ts";
    {
        std::ofstream out(source.file, std::ios::binary);
        for (const TimingPart& part : c.parts)
            out << ReadFileBytes(Clip({{&part, 0}}, c.codec, &part, folder));
        if (!out) throw std::runtime_error("timing source: cannot write " + source.file.string());
    }
    for (const TimingWrongTime& wrong : c.wrongTimes) {
        const int headers = CountPesHeaders(source.file, wrong.sound);
        if (!wrong.sound && headers != static_cast<int>(source.truth.pictures.size())) {
            throw std::runtime_error("timing source: " + std::to_string(headers) +
                                     " picture headers for " +
                                     std::to_string(source.truth.pictures.size()) + " pictures");
        }
        const int header = static_cast<int>(std::lround(wrong.where * (headers - 1)));
        if (headers <= 0 || !MovePesTimes(source.file, wrong.sound, header, wrong.seconds))
            throw std::runtime_error("timing source: cannot move a header's time");
        // Pictures come one to a header, in the order they are shown.
        if (!wrong.sound) source.truth.mayBeMissing.insert(source.truth.pictures[header].mark);
    }
    return source;
}

}  // namespace test
