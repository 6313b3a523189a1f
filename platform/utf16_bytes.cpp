/*
 * Converts between wide text and 16-bit units stored low byte first, splitting and joining
 * surrogate pairs on the way.
 */
#include "platform/utf16_bytes.h"

namespace {

void PutUnit(std::vector<BYTE>& out, unsigned unit) {
    out.push_back(static_cast<BYTE>(unit & 0xFF));
    out.push_back(static_cast<BYTE>((unit >> 8) & 0xFF));
}

}  // namespace

std::vector<BYTE> WideToUtf16Bytes(const std::wstring& text) {
    std::vector<BYTE> out;
    out.reserve(text.size() * 2);
    for (wchar_t ch : text) {
        auto c = static_cast<std::uint32_t>(ch);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            // U+1F600 less 0x10000 is 0xF600: the upper ten bits, 0x3D, give D83D and the lower
            // ten, 0x200, give DE00.
            c -= 0x10000;
            PutUnit(out, 0xD800 + (c >> 10));
            PutUnit(out, 0xDC00 + (c & 0x3FF));
        } else if (c > 0x10FFFF) {
            // Values beyond Unicode's range cannot be written as a pair and become the replacement
            // character.
            PutUnit(out, 0xFFFD);
        } else {
            PutUnit(out, c);
        }
    }
    return out;
}

std::wstring Utf16BytesToWide(const BYTE* data, std::size_t size) {
    std::wstring out;
    const std::size_t units = size / 2;
    out.reserve(units);
    auto unitAt = [data](std::size_t i) {
        return static_cast<unsigned>(data[2 * i]) | (static_cast<unsigned>(data[2 * i + 1]) << 8);
    };
    for (std::size_t i = 0; i < units; ++i) {
        unsigned u = unitAt(i);
        // A high surrogate is joined only when a low one follows; otherwise it falls through and
        // is kept as it is.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            unsigned low = unitAt(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out.push_back(
                    static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
                // The low surrogate has been used up with the high one.
                ++i;
                continue;
            }
        }
        out.push_back(static_cast<wchar_t>(u));
    }
    return out;
}
