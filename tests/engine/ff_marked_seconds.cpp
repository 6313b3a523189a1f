/*
 * Builds test sources whose seconds are marked in picture and sound, then decodes an output and
 * checks where the marks ended up. The making half writes filter descriptions for the ffmpeg
 * program, runs it and can join several results into one file. The measuring half sorts decoded
 * pictures into white and other ones while SoundMarks follows the samples, then counts both from
 * the time of the first picture. The halves share their numbers: the thresholds below fit only the
 * levels and the 0.1 s marks that the filters produce.
 */
#include "tests/engine/ff_marked_seconds.h"

#include "engine/ff_api.h"
#include "tests/engine/ff_conversion_checks.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_media.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace test {

namespace {

// Levels of the first channel: the tone stays at 0.1, a beep rises to 0.9 over it.
constexpr double kWhisper = 0.02;
// Well above the tone's peak of 0.1 and well below the 0.8 of the beep's own sine, so the tone
// alone does not count as a beep.
constexpr double kBeepLevel = 0.45;
// In seconds, as is the next. A sine dips under the whisper level at every zero crossing, for
// about 0.2 ms with a 300 Hz tone of 0.1; this keeps such dips from counting as quiet.
constexpr double kLeastQuiet = 0.05;
// Longer than a beep's 0.1 s and shorter than the 0.9 s up to the next, so the many peaks within
// one beep count as one.
constexpr double kBetweenBeeps = 0.15;
// The test picture's mean luma lies between 100 and 160; a white one's is 235.
constexpr double kWhiteLuma = 200;
// The first tenth of every second, its commas escaped from the filter graph's parser.
constexpr const char* kEverySecondsStart = "lt(mod(t\\,1)\\,0.1)";

// Compares the mean of the first plane with kWhiteLuma. In the formats let through that plane is
// 8-bit luma at full size, whatever the chroma subsampling; any other format fails the test and
// counts as not white.
bool IsWhite(const AVFrame* frame) {
    switch (frame->format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUVJ444P: break;
    default: ADD_FAILURE() << "pixel format " << frame->format; return false;
    }
    double sum = 0;
    for (int y = 0; y < frame->height; ++y) {
        // Rows are linesize apart, which may be more than the width, so the padding stays out of
        // the sum.
        const std::uint8_t* row = frame->data[0] +
                                  static_cast<std::ptrdiff_t>(y) * frame->linesize[0];
        for (int x = 0; x < frame->width; ++x) sum += row[x];
    }
    // Compares sums instead of dividing: a 160x120 picture must exceed 200 * 19200 = 3840000.
    return sum > kWhiteLuma * frame->width * frame->height;
}

// Follows the decoded sound in seconds of its stream: where it is heard, where it beeps.
class SoundMarks {
public:
    // Expects frames in order of time, since gaps are measured from the last heard and last loud
    // sample of earlier calls. Only the start and end, kept as minimum and maximum, do not depend
    // on the order.
    void Take(const AVFrame* frame, double start) {
        if (!start_ || start < *start_) start_ = start;
        const double rate = frame->sample_rate;
        for (int i = 0; i < frame->nb_samples; ++i) {
            const double at = start + i / rate;
            const double level = std::fabs(FirstChannelSample(frame, i));
            if (level >= kWhisper) {
                if (!firstHeard_) firstHeard_ = at;
                // Times come from each frame's own start, so a hole between frames counts like
                // silent samples: sound ending at 2.0 and going on at 2.3 gives a quiet stretch of
                // 0.3 s.
                if (lastHeard_ && at - *lastHeard_ >= kLeastQuiet)
                    quiet_.push_back({*lastHeard_, at});
                // The end of this sample, not its start, so that two audible neighbours have no
                // gap between them.
                lastHeard_ = at + 1 / rate;
            }
            if (level >= kBeepLevel) {
                // lastLoud_ moves with every loud sample, so the gap runs from the end of the
                // previous beep, not from its rise.
                if (!lastLoud_ || at - *lastLoud_ >= kBetweenBeeps) beeps_.push_back(at);
                lastLoud_ = at;
            }
        }
        end_ = std::max(end_, start + frame->nb_samples / rate);
    }

    // The measures from the first picture's time on.
    void Into(MarkedTimeline& t, double firstPicture) const {
        t.soundStart = start_.value_or(firstPicture) - firstPicture;
        t.soundEnd = end_ - firstPicture;
        // A beep before the first picture is kept, with a negative time, and so still counts in
        // ExpectMarks.
        for (double beep : beeps_) t.beeps.push_back(beep - firstPicture);
        // When nothing was heard, the whole sound up to its end is one quiet stretch; the check of
        // lastHeard_ below then keeps it from being added twice.
        const double heard = firstHeard_.value_or(end_);
        if (heard - firstPicture >= kLeastQuiet) t.quiet.push_back({0, heard - firstPicture});
        // Stretches that end before the first picture are dropped and one that spans it is
        // clipped: 0.9 to 1.2 with the first picture at 1.0 becomes 0 to 0.2.
        for (const auto& [from, to] : quiet_) {
            if (to > firstPicture)
                t.quiet.push_back({std::max(from, firstPicture) - firstPicture, to - firstPicture});
        }
        if (lastHeard_ && end_ - *lastHeard_ >= kLeastQuiet)
            t.quiet.push_back({*lastHeard_ - firstPicture, end_ - firstPicture});
    }

private:
    std::optional<double> start_, firstHeard_, lastHeard_, lastLoud_;
    double end_ = 0;
    std::vector<double> beeps_;
    std::vector<std::pair<double, double>> quiet_;
};

// "[1, 2.04, 3]"
std::ostream& PrintTimes(std::ostream& out, const std::vector<double>& times) {
    out << '[';
    for (std::size_t i = 0; i < times.size(); ++i) out << (i ? ", " : "") << times[i];
    return out << ']';
}

// The time of the list nearest to at; none in an empty list.
std::optional<double> Nearest(const std::vector<double>& times, double at) {
    std::optional<double> best;
    for (double t : times) {
        if (!best || std::fabs(t - at) < std::fabs(*best - at)) best = t;
    }
    return best;
}

}  // namespace

// The white box is drawn last and over the whole picture, so it covers the coloured box too. At 25
// pictures a second it is on at 0, 0.04 and 0.08 s, which makes three white pictures for each
// mark.
std::vector<std::string> MarkedPictures(const MarkedPart& part) {
    char white[32];
    std::snprintf(white, sizeof white, "white@%g", part.flashOpacity);
    return {"-f", "lavfi", "-i",
            "testsrc2=size=" + part.size + ":rate=25:duration=" + std::to_string(part.seconds) +
                ",drawbox=x=0:y=0:w=48:h=48:color=" + part.colour +
                ":t=fill,drawbox=x=0:y=0:w=iw:h=ih:color=" + white + ":t=fill:enable='" +
                kEverySecondsStart + "'"};
}

// The lt() factor is 1 or 0 and so switches the beep on and off over the steady tone. Both
// channels get the same expression, so measuring the first one is enough.
std::vector<std::string> MarkedSound(const MarkedPart& part) {
    const std::string channel = "0.1*sin(2*PI*" + std::to_string(part.tone) +
                                "*t)+0.8*sin(2*PI*1000*t)*" + kEverySecondsStart;
    return {
        "-f", "lavfi", "-i",
        "aevalsrc=exprs=" + channel + "|" + channel + ":s=48000:d=" + std::to_string(part.seconds)};
}

void MakeMarkedPart(const MarkedPart& part, const std::string& codecs,
                    const std::filesystem::path& file) {
    std::vector<std::string> args = {"-nostdin", "-v", "error", "-y"};
    for (const auto& input : {MarkedPictures(part), MarkedSound(part)})
        args.insert(args.end(), input.begin(), input.end());
    // Split at white space without regard to quotes, so no single argument in codecs can hold a
    // space.
    std::istringstream words(codecs);
    for (std::string word; words >> word;) args.push_back(word);
    args.push_back(file.string());
    RunFfmpeg("marked part", args);
}

// Recordings with equal keys share one file: A, B, A makes part0 and part1 and copies part0 twice.
// The file names have no extension, so codecs must name the format with -f.
void JoinMarkedRecordings(const std::vector<MarkedRecording>& recordings,
                          const std::filesystem::path& folder, const std::filesystem::path& file) {
    std::map<std::string, std::filesystem::path> made;
    std::ofstream out(file, std::ios::binary);
    for (const MarkedRecording& r : recordings) {
        std::ostringstream key;
        key << r.part.seconds << ' ' << r.part.colour << ' ' << r.part.tone << ' ' << r.part.size
            << ' ' << r.part.flashOpacity << ' ' << r.codecs;
        auto found = made.find(key.str());
        if (found == made.end()) {
            const std::filesystem::path path = folder / ("part" + std::to_string(made.size()));
            MakeMarkedPart(r.part, r.codecs, path);
            found = made.emplace(key.str(), path).first;
        }
        out << ReadFileBytes(found->second);
    }
    // Stream errors stick, so this one check also catches a failed open or an earlier failed
    // write.
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

// 0.5 s is 12.5 pictures, rounded up to 13, or 0.52 s. The small subtraction keeps a product a
// hair above a whole number from gaining a picture.
double PicturesSeconds(double seconds) { return std::ceil(seconds * 25 - 1e-9) / 25; }

// Parts of 2.5 s and 1 s give 0, 1, 2 and 2.52: the second starts after 63 pictures. A part of
// exactly 2 s gets marks at 0 and 1, none at its end.
std::vector<double> MarksOfPartsInARow(const std::vector<double>& partSeconds) {
    std::vector<double> marks;
    double start = 0;
    for (double seconds : partSeconds) {
        for (int k = 0; k < seconds - 1e-9; ++k) marks.push_back(start + k);
        start += PicturesSeconds(seconds);
    }
    return marks;
}

std::ostream& operator<<(std::ostream& out, const MarkedTimeline& t) {
    out << t.pictures.size() << " pictures to " << t.pictureEnd << ", sound from " << t.soundStart
        << " to " << t.soundEnd << "; flashes ";
    PrintTimes(out, t.flashes) << "; beeps ";
    PrintTimes(out, t.beeps) << "; quiet";
    for (const auto& [from, to] : t.quiet) out << ' ' << from << " to " << to << ';';
    return out;
}

MarkedTimeline MeasureMarkedTimeline(const std::filesystem::path& file, bool withSound) {
    MarkedTimeline t;
    std::vector<std::pair<double, bool>> pictures;  // time, white
    SoundMarks sound;
    const double pictureSeconds = DecodePicturesAndSound(
        file,
        [&](const AVFrame* frame, double at) {
            pictures.push_back({at, IsWhite(frame)});
        },
        withSound ? FrameSink([&](const AVFrame* frame, double at) { sound.Take(frame, at); })
                  : FrameSink());
    // A negative result leaves the timeline empty, with no flash or beep for ExpectMarks to find.
    if (pictureSeconds < 0) return t;
    if (pictures.empty()) {
        ADD_FAILURE() << file << ": no picture decodes";
        return t;
    }
    // Must come before the loop below, which finds the start of a white run by looking at the
    // picture just before it in time.
    std::stable_sort(pictures.begin(), pictures.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const double first = pictures.front().first;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        t.pictures.push_back(pictures[i].first - first);
        // A white first picture starts a run too, so the mark at 0 is counted.
        if (pictures[i].second && (i == 0 || !pictures[i - 1].second))
            t.flashes.push_back(pictures[i].first - first);
    }
    t.pictureEnd = t.pictures.back() + pictureSeconds;
    if (withSound) sound.Into(t, first);
    return t;
}

void ExpectMarks(const MarkedTimeline& got, const std::vector<double>& pictureMarks,
                 const std::vector<double>& soundMarks, double inStep) {
    // Half a picture: a picture lost or added before a mark moves its flash by a whole one.
    constexpr double kPlace = 0.5 / 25;
    // The counts are needed beside the searches below: those would let two marks share one flash
    // and would not notice an extra one.
    EXPECT_EQ(got.flashes.size(), pictureMarks.size()) << "flashes";
    EXPECT_EQ(got.beeps.size(), soundMarks.size()) << "beeps";
    for (double mark : pictureMarks) {
        const std::optional<double> flash = Nearest(got.flashes, mark);
        EXPECT_TRUE(flash && std::fabs(*flash - mark) <= kPlace)
            << "the mark of " << mark << " s: flash at " << flash.value_or(NAN);
    }
    for (double mark : soundMarks) {
        const std::optional<double> beep = Nearest(got.beeps, mark);
        EXPECT_TRUE(beep && std::fabs(*beep - mark) <= inStep)
            << "the mark of " << mark << " s: beep at " << beep.value_or(NAN);
    }
}

}  // namespace test
