#include "tests/support/timing_marks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace test {

namespace {

// Five blocks across, four down: five bits of the part, nine of the number, six that check the
// fourteen, so that a picture of other content (black, grey, a half-decoded one) reads as none.
constexpr int kColumns = 5;
constexpr int kRows = 4;
constexpr int kPartBits = 5;
constexpr int kNumberBits = 9;
constexpr int kCheckBits = 6;
constexpr std::uint8_t kBlack = 16;
constexpr std::uint8_t kWhite = 235;
// A block reads only when its middle is clearly dark or clearly light.
constexpr int kDarkest = 90;
constexpr int kLightest = 166;

int CheckBits(int data) {
    return ((data ^ (data >> kCheckBits) ^ (data >> 2 * kCheckBits)) & ((1 << kCheckBits) - 1)) ^
           0x2A;
}

int Code(PictureMark mark) {
    const int data = (mark.part & ((1 << kPartBits) - 1)) |
                     ((mark.number & ((1 << kNumberBits) - 1)) << kPartBits);
    return data | (CheckBits(data) << (kPartBits + kNumberBits));
}

// The tones: one per part (700..3000 Hz) and one per quarter second (3200..9500 Hz), 100 Hz
// apart, each a whole number of 25 Hz steps so that a 40 ms window with a Hann taper puts every
// other candidate on a zero of its response.
double PartFrequency(int part) { return 600.0 + 100.0 * part; }
double QuarterFrequency(int quarter) { return 3200.0 + 100.0 * quarter; }
constexpr double kToneLevel = 0.25;
// A window is silence below this level (-40 dBFS); a tone reads when it stands at a third of
// its full level and twice as high as the next candidate of its kind.
constexpr double kSilentRms = 0.01;
constexpr double kLeastTone = 0.35 * kToneLevel;

// The candidates' frequencies: the parts' tones, then the quarters'.
std::vector<double> Candidates() {
    std::vector<double> frequencies;
    for (int part = 1; part <= kMostMarkedParts; ++part) frequencies.push_back(PartFrequency(part));
    for (int quarter = 0; quarter < kMostQuarters; ++quarter)
        frequencies.push_back(QuarterFrequency(quarter));
    return frequencies;
}

// The level of each candidate's tone in windowed samples, as the amplitude of a sine: Goertzel's
// filter for all of them at once, the candidates innermost so that they run side by side.
void ToneLevels(const std::vector<float>& windowed, float taperSum,
                const std::vector<float>& coefficients, std::vector<float>* levels) {
    const std::size_t count = coefficients.size();
    std::vector<float> s1(count, 0.0f), s2(count, 0.0f);
    for (float x : windowed) {
        for (std::size_t k = 0; k < count; ++k) {
            const float next = x + coefficients[k] * s1[k] - s2[k];
            s2[k] = s1[k];
            s1[k] = next;
        }
    }
    levels->resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        const float power = s1[k] * s1[k] + s2[k] * s2[k] - coefficients[k] * s1[k] * s2[k];
        (*levels)[k] = 2 * std::sqrt(std::max(power, 0.0f)) / taperSum;
    }
}

// The strongest of count candidates from first if it stands out; -1 otherwise.
int Strongest(const std::vector<float>& levels, std::size_t first, std::size_t count) {
    float best = 0, second = 0;
    int found = -1;
    for (std::size_t i = first; i < first + count; ++i) {
        if (levels[i] > best) {
            second = best;
            best = levels[i];
            found = static_cast<int>(i - first);
        } else {
            second = std::max(second, levels[i]);
        }
    }
    return best >= kLeastTone && best >= 2 * second ? found : -1;
}

}  // namespace

void DrawPictureMark(PictureMark mark, std::uint8_t* luma, int width, int height, int stride) {
    const int code = Code(mark);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int bit = (y * kRows / height) * kColumns + x * kColumns / width;
            luma[y * stride + x] = (code >> bit) & 1 ? kWhite : kBlack;
        }
    }
}

namespace {

// The mean of the middle half of a block, away from edges that coding and scaling blur.
long BlockMean(const std::uint8_t* luma, int width, int height, int stride, int row, int column) {
    const int x0 = column * width / kColumns, x1 = (column + 1) * width / kColumns;
    const int y0 = row * height / kRows, y1 = (row + 1) * height / kRows;
    long sum = 0, count = 0;
    for (int y = y0 + (y1 - y0) / 4; y < y1 - (y1 - y0) / 4; ++y) {
        for (int x = x0 + (x1 - x0) / 4; x < x1 - (x1 - x0) / 4; ++x) {
            sum += luma[y * stride + x];
            ++count;
        }
    }
    return sum / std::max(count, 1L);
}

}  // namespace

std::optional<PictureMark> ReadPictureMark(const std::uint8_t* luma, int width, int height,
                                           int stride) {
    if (width < kColumns * 4 || height < kRows * 4) return std::nullopt;
    int code = 0;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const long mean = BlockMean(luma, width, height, stride, row, column);
            if (mean > kDarkest && mean < kLightest) return std::nullopt;
            if (mean >= kLightest) code |= 1 << (row * kColumns + column);
        }
    }
    const int data = code & ((1 << (kPartBits + kNumberBits)) - 1);
    if (code >> (kPartBits + kNumberBits) != CheckBits(data)) return std::nullopt;
    PictureMark mark{data & ((1 << kPartBits) - 1), data >> kPartBits};
    if (mark.part < 1) return std::nullopt;
    return mark;
}

float MarkTone::Next(int part, int quarter) {
    const double sample = kToneLevel * (std::sin(partPhase_) + std::sin(quarterPhase_));
    partPhase_ = std::fmod(partPhase_ + 2 * std::numbers::pi * PartFrequency(part) / rate_,
                           2 * std::numbers::pi);
    quarterPhase_ = std::fmod(
        quarterPhase_ + 2 * std::numbers::pi * QuarterFrequency(quarter) / rate_,
        2 * std::numbers::pi);
    return static_cast<float>(sample);
}

std::vector<SoundWindow> ReadSoundMarks(const std::vector<float>& samples, int rate) {
    std::vector<SoundWindow> windows;
    if (rate <= 0) return windows;
    const auto length = static_cast<std::size_t>(std::lround(kSoundWindow * rate));
    const auto step = static_cast<std::size_t>(std::lround(kSoundStep * rate));
    std::vector<float> taper(length);
    float taperSum = 0;
    for (std::size_t i = 0; i < length; ++i) {
        taper[i] = static_cast<float>(0.5 -
                                      0.5 * std::cos(2 * std::numbers::pi * (i + 0.5) / length));
        taperSum += taper[i];
    }
    std::vector<float> coefficients;
    for (double f : Candidates())
        coefficients.push_back(static_cast<float>(2 * std::cos(2 * std::numbers::pi * f / rate)));
    std::vector<float> windowed(length), levels;
    for (std::size_t at = 0; at + length <= samples.size(); at += step) {
        SoundWindow window;
        window.center = (static_cast<double>(at) + length / 2.0) / rate;
        double energy = 0;
        for (std::size_t i = 0; i < length; ++i) {
            energy += static_cast<double>(samples[at + i]) * samples[at + i];
            windowed[i] = samples[at + i] * taper[i];
        }
        if (std::sqrt(energy / length) >= kSilentRms) {
            ToneLevels(windowed, taperSum, coefficients, &levels);
            const int part = Strongest(levels, 0, kMostMarkedParts);
            const int quarter = Strongest(levels, kMostMarkedParts, kMostQuarters);
            window.kind = part >= 0 && quarter >= 0 ? SoundWindow::Kind::Marked
                                                    : SoundWindow::Kind::Unknown;
            window.mark = {part + 1, quarter};
        }
        windows.push_back(window);
    }
    return windows;
}

std::pair<double, double> SilenceAround(const std::vector<float>& samples, int rate, double from,
                                        double to) {
    if (rate <= 0) return {from, to};
    // A millisecond holds most of a cycle of the lowest tone, so that its level over one never
    // reads as silence.
    const auto block = static_cast<std::int64_t>(std::max(1L, std::lround(rate / 1000.0)));
    const auto size = static_cast<std::int64_t>(samples.size());
    const double most = kSilentRms * kSilentRms * static_cast<double>(block);
    auto quiet = [&](std::int64_t first) {
        double energy = 0;
        for (std::int64_t i = first; i < first + block; ++i)
            energy += static_cast<double>(samples[i]) * samples[i];
        return energy < most;
    };
    auto start = std::clamp<std::int64_t>(std::llround(from * rate), 0, size);
    auto end = std::clamp<std::int64_t>(std::llround(to * rate), start, size);
    while (start - block >= 0 && quiet(start - block)) start -= block;
    while (end + block <= size && quiet(end)) end += block;
    return {static_cast<double>(start) / rate, static_cast<double>(end) / rate};
}

bool IsBlackPicture(const std::uint8_t* luma, int width, int height, int stride) {
    if (width < kColumns * 4 || height < kRows * 4) return false;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            if (BlockMean(luma, width, height, stride, row, column) > kDarkest) return false;
        }
    }
    return true;
}

}  // namespace test
