/*
 * Builds an animated GIF in memory, byte by byte, with no image library. The global palette ties
 * the parts together: entry n holds the colour of frame n, so a frame's picture is just its own
 * number repeated for every pixel.
 */
#include "tests/support/test_gif.h"

#include <algorithm>
#include <iterator>

namespace test {

namespace {

void Put16(std::vector<unsigned char>& out, int value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

// LZW data of `count` pixels of palette index `index`, written uncompressed: 9-bit codes, and a
// clear code often enough that the code width never grows.
std::vector<unsigned char> FlatImageData(int count, int index) {
    // After a clear code the decoder's table starts at 258 and gains an entry with each code but
    // the first. A run of 250 fills it up to 506, short of 512, where codes would become 10 bits
    // wide.
    constexpr int kClear = 256, kEnd = 257, kRun = 250;
    std::vector<int> codes{kClear};
    for (int i = 0, run = 0; i < count; ++i, ++run) {
        if (run == kRun) {
            codes.push_back(kClear);
            run = 0;
        }
        codes.push_back(index);
    }
    codes.push_back(kEnd);
    std::vector<unsigned char> bytes;
    std::uint32_t bits = 0;
    int filled = 0;
    for (int code : codes) {
        // Codes are packed lowest bit first. The clear code 256 gives the byte 0x00 and leaves a 1
        // bit over; index 1 then joins above it and gives 0x03.
        bits |= static_cast<std::uint32_t>(code) << filled;
        filled += 9;
        while (filled >= 8) {
            bytes.push_back(static_cast<unsigned char>(bits & 0xFF));
            bits >>= 8;
            filled -= 8;
        }
    }
    if (filled > 0) bytes.push_back(static_cast<unsigned char>(bits & 0xFF));
    return bytes;
}

}  // namespace

std::vector<unsigned char> MakeGif(int width, int height, const std::vector<GifFrame>& frames) {
    std::vector<unsigned char> out{'G', 'I', 'F', '8', '9', 'a'};
    Put16(out, width);
    Put16(out, height);
    out.push_back(0xF7);  // a global colour table of 256 entries
    out.push_back(0);
    out.push_back(0);
    // Entries without a frame are black. A palette has 256 entries, so frames beyond that are left
    // out below.
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t rgb = static_cast<std::size_t>(i) < frames.size()
                                      ? frames[static_cast<std::size_t>(i)].rgb
                                      : 0;
        out.push_back(static_cast<unsigned char>(rgb >> 16));
        out.push_back(static_cast<unsigned char>(rgb >> 8));
        out.push_back(static_cast<unsigned char>(rgb));
    }
    // Loop for ever.
    const unsigned char loop[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                  'E',  '2',  '.',  '0', 3,   1,   0,   0,   0};
    out.insert(out.end(), std::begin(loop), std::end(loop));
    for (std::size_t f = 0; f < frames.size() && f < 256; ++f) {
        out.insert(out.end(), {0x21, 0xF9, 4, 0x04});
        Put16(out, frames[f].delay);
        out.insert(out.end(), {0, 0});
        out.push_back(0x2C);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, width);
        Put16(out, height);
        out.push_back(0);
        out.push_back(8);  // the LZW minimum code size
        const std::vector<unsigned char> data = FlatImageData(width * height, static_cast<int>(f));
        // A block's length is one byte, hence at most 255: 300 bytes go out as 255 and 45, and a
        // zero length ends the image.
        for (std::size_t at = 0; at < data.size(); at += 255) {
            const std::size_t size = std::min<std::size_t>(255, data.size() - at);
            out.push_back(static_cast<unsigned char>(size));
            out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(at + size));
        }
        out.push_back(0);
    }
    out.push_back(0x3B);
    return out;
}

}  // namespace test
