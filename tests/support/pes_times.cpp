#include "tests/support/pes_times.h"

#include "tests/support/file_bytes.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

namespace test {

namespace {

constexpr std::size_t kPacket = 188;
constexpr std::uint64_t kClock = 90000;      // the headers' times count at 90 kHz
constexpr std::uint64_t kWrap = 1ull << 33;  // in 33 bits

// Calls found(payload offset) for each PES header of the kind, in the file's order, until it
// answers false.
void ForEachPesHeader(std::string& bytes, bool sound,
                      const std::function<bool(std::size_t)>& found) {
    for (std::size_t at = 0; at + kPacket <= bytes.size(); at += kPacket) {
        const auto* packet = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        const bool starts = packet[0] == 0x47 && (packet[1] & 0x40);
        const int adaptation = (packet[3] >> 4) & 3;
        if (!starts || !(adaptation & 1)) continue;
        std::size_t payload = 4 + ((adaptation & 2) ? 1 + packet[4] : 0);
        if (payload + 14 > kPacket) continue;
        const unsigned char* pes = packet + payload;
        if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1) continue;
        const bool isSound = pes[3] >= 0xC0 && pes[3] <= 0xDF;
        const bool isPicture = pes[3] >= 0xE0 && pes[3] <= 0xEF;
        if ((sound ? isSound : isPicture) && !found(at + payload)) return;
    }
}

std::uint64_t ReadTime(const unsigned char* b) {
    return (static_cast<std::uint64_t>((b[0] >> 1) & 7) << 30) |
           (static_cast<std::uint64_t>(b[1]) << 22) |
           (static_cast<std::uint64_t>(b[2] >> 1) << 15) | (static_cast<std::uint64_t>(b[3]) << 7) |
           (b[4] >> 1);
}

void WriteTime(unsigned char* b, std::uint64_t time) {
    b[0] = static_cast<unsigned char>((b[0] & 0xF0) | ((time >> 29) & 0x0E) | 1);
    b[1] = static_cast<unsigned char>(time >> 22);
    b[2] = static_cast<unsigned char>(((time >> 14) & 0xFE) | 1);
    b[3] = static_cast<unsigned char>(time >> 7);
    b[4] = static_cast<unsigned char>(((time << 1) & 0xFE) | 1);
}

}  // namespace

bool MovePesTimes(const std::filesystem::path& ts, bool sound, int number, double seconds) {
    std::string bytes = ReadFileBytes(ts);
    if (bytes.empty()) return false;
    const auto ticks = static_cast<std::int64_t>(std::llround(seconds * kClock));
    bool moved = false;
    int seen = 0;
    ForEachPesHeader(bytes, sound, [&](std::size_t pes) {
        if (seen++ < number) return true;
        auto* header = reinterpret_cast<unsigned char*>(bytes.data() + pes);
        const int flags = header[7] >> 6;  // 2: a presentation time; 3: and a decoding time
        for (int field = 0; field < (flags == 3 ? 2 : flags == 2 ? 1 : 0); ++field) {
            unsigned char* time = header + 9 + 5 * field;
            WriteTime(time, (ReadTime(time) + kWrap + static_cast<std::uint64_t>(ticks)) % kWrap);
            moved = true;
        }
        return false;
    });
    if (!moved) return false;
    std::ofstream out(ts, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int CountPesHeaders(const std::filesystem::path& ts, bool sound) {
    std::string bytes = ReadFileBytes(ts);
    if (bytes.empty()) return -1;
    int count = 0;
    ForEachPesHeader(bytes, sound, [&](std::size_t) { return ++count > 0; });
    return count;
}

}  // namespace test
