#pragma once
// Animated GIF files for tests of image loading: each frame one flat colour, with its own delay.

#include <cstdint>
#include <vector>

namespace test {

struct GifFrame {
    std::uint32_t rgb;    // 0xRRGGBB
    std::uint16_t delay;  // hundredths of a second
};

// A GIF of width x height whose frames are filled with their colours, looping for ever.
std::vector<unsigned char> MakeGif(int width, int height, const std::vector<GifFrame>& frames);

}  // namespace test
