#pragma once
// Marks that tell which part of a test source, and which moment of it, a stretch of an output
// comes from. Each picture carries its part and its number within the part in twenty large black
// and white blocks, which survive lossy coding and scaling to any size of the same shape; the
// sound is two tones at once, one naming the part and one the quarter second within it, read back
// over windows of 40 ms.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace test {

// The sources' sample rate and picture rate.
constexpr int kMarkRate = 48000;
constexpr int kMarkFps = 25;
// Parts are numbered from 1; a part's pictures from 0, one per 1/25 s of its own time.
constexpr int kMostMarkedParts = 24;
constexpr int kMostPictureNumber = 511;
// Quarter seconds within a part that the sound can name (16 s).
constexpr int kMostQuarters = 64;

struct PictureMark {
    int part = 0;
    int number = 0;
    auto operator<=>(const PictureMark&) const = default;
};

// Draws the mark over the whole of an 8-bit luma plane.
void DrawPictureMark(PictureMark mark, std::uint8_t* luma, int width, int height, int stride);
// The mark an 8-bit luma plane carries; none when its blocks do not read as one (a picture that
// is not one of the marked ones, or damaged).
std::optional<PictureMark> ReadPictureMark(const std::uint8_t* luma, int width, int height,
                                           int stride);
// Every block of the plane is dark: a black picture, which the converter writes where a container
// cannot start its pictures late, not a damaged mark.
bool IsBlackPicture(const std::uint8_t* luma, int width, int height, int stride);

// The marked sound as samples: the tones of a part at a quarter second, phase continuous from one
// call to the next.
class MarkTone {
public:
    explicit MarkTone(int rate = kMarkRate) : rate_(rate) {}
    // The next sample (-0.5..0.5) of the part's sound at the quarter.
    float Next(int part, int quarter);

private:
    int rate_;
    double partPhase_ = 0;
    double quarterPhase_ = 0;
};

struct SoundMark {
    int part = 0;
    int quarter = 0;
};

// What one window of sound holds.
struct SoundWindow {
    enum class Kind { Silence, Marked, Unknown };
    double center = 0;  // seconds
    Kind kind = Kind::Silence;
    SoundMark mark;  // when Marked
};

// The length of a window and the step from one to the next, in seconds.
constexpr double kSoundWindow = 0.04;
constexpr double kSoundStep = 0.02;

// Reads mono samples at rate, the first at time 0, window by window.
std::vector<SoundWindow> ReadSoundMarks(const std::vector<float>& samples, int rate);

// The silence around [from, to) seconds (silent windows, which are silent throughout), widened on
// either side to within a millisecond of where the sound rises above silence's level; the first
// and second of the pair are its start and end in seconds.
std::pair<double, double> SilenceAround(const std::vector<float>& samples, int rate, double from,
                                        double to);

}  // namespace test
