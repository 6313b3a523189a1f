#include "tests/support/pes_times.h"

#include "tests/support/file_bytes.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>

namespace test {

namespace {

constexpr std::size_t kPacket = 188;
constexpr std::uint64_t kClock = 90000;      // the headers' times count at 90 kHz
constexpr std::uint64_t kWrap = 1ull << 33;  // in 33 bits
constexpr std::size_t kFixedHeader = 9;      // start code, id, length, flags, header length
constexpr std::size_t kTimeField = 5;

bool OfKind(unsigned char id, bool sound) {
    return sound ? id >= 0xC0 && id <= 0xDF : id >= 0xE0 && id <= 0xEF;
}

const unsigned char* At(const std::string& bytes, std::size_t at) {
    return reinterpret_cast<const unsigned char*>(bytes.data() + at);
}

// A PES header of the kind at `header`, whose payload runs from `from` to `to` in this packet of
// the file; a later piece of a payload (a transport stream's next packets of the stream) runs from
// `from` to `to` with no header.
struct PesVisitor {
    std::function<bool(std::size_t header, std::size_t from, std::size_t to)> header;
    std::function<void(std::size_t from, std::size_t to)> more;
};

// A header is whole when its fixed part and the header data it states lie within the packet.
bool WholeHeader(const std::string& bytes, std::size_t at, std::size_t end) {
    if (at + kFixedHeader > end) return false;
    const unsigned char* pes = At(bytes, at);
    return pes[0] == 0 && pes[1] == 0 && pes[2] == 1 && (pes[6] & 0xC0) == 0x80 &&
           at + kFixedHeader + pes[8] <= end;
}

void WalkTransport(const std::string& bytes, bool sound, const PesVisitor& visit) {
    std::map<int, bool> ofKind;  // by PID: whether its current PES is of the kind
    for (std::size_t at = 0; at + kPacket <= bytes.size(); at += kPacket) {
        const unsigned char* packet = At(bytes, at);
        if (packet[0] != 0x47) continue;
        const int pid = ((packet[1] & 0x1F) << 8) | packet[2];
        const int adaptation = (packet[3] >> 4) & 3;
        if (!(adaptation & 1)) continue;
        const std::size_t payload = 4 + ((adaptation & 2) ? 1 + packet[4] : 0);
        if (payload >= kPacket) continue;
        if (!(packet[1] & 0x40)) {
            if (ofKind[pid] && visit.more) visit.more(at + payload, at + kPacket);
            continue;
        }
        const std::size_t pes = at + payload;
        ofKind[pid] = WholeHeader(bytes, pes, at + kPacket) && OfKind(At(bytes, pes)[3], sound);
        if (ofKind[pid] && !visit.header(pes, pes + kFixedHeader + At(bytes, pes)[8], at + kPacket))
            return;
    }
}

// An MPEG-2 program stream: packs, system headers and PES packets, each found by its start code.
void WalkProgram(const std::string& bytes, bool sound, const PesVisitor& visit) {
    std::size_t at = 0;
    while (at + 4 <= bytes.size()) {
        const unsigned char* code = At(bytes, at);
        if (code[0] != 0 || code[1] != 0 || code[2] != 1 || code[3] < 0xB9) {
            ++at;
            continue;
        }
        if (code[3] == 0xB9) {  // the end of a program: a joined file goes on
            at += 4;
            continue;
        }
        if (code[3] == 0xBA) {  // a pack header, MPEG-2's with its stuffing, else MPEG-1's
            if (at + 14 > bytes.size()) return;
            at += (code[4] >> 6) == 1 ? 14 + (code[13] & 7) : 12;
            continue;
        }
        if (at + 6 > bytes.size()) return;
        const std::size_t end = std::min(bytes.size(),
                                         at + 6 + ((std::size_t{code[4]} << 8) | code[5]));
        if (OfKind(code[3], sound) && WholeHeader(bytes, at, end) &&
            !visit.header(at, at + kFixedHeader + code[8], end)) {
            return;
        }
        at = end;
    }
}

void WalkPes(const std::string& bytes, bool sound, const PesVisitor& visit) {
    if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) == 0x47) {
        WalkTransport(bytes, sound, visit);
    } else {
        WalkProgram(bytes, sound, visit);
    }
}

// How many times (0, 1: a presentation time, 2: and a decoding time) the header carries.
int TimesIn(const unsigned char* pes) {
    const int flags = pes[7] >> 6;
    const int fields = flags == 3 ? 2 : flags == 2 ? 1 : 0;
    return pes[8] >= fields * kTimeField ? fields : 0;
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

bool MovePesTimes(const std::filesystem::path& file, bool sound, int number, double seconds) {
    std::string bytes = ReadFileBytes(file);
    if (bytes.empty()) return false;
    const auto ticks = static_cast<std::int64_t>(std::llround(seconds * kClock));
    bool moved = false;
    int seen = 0;
    PesVisitor visit;
    visit.header = [&](std::size_t pes, std::size_t, std::size_t) {
        auto* header = reinterpret_cast<unsigned char*>(bytes.data() + pes);
        const int times = TimesIn(header);
        if (times == 0 || seen++ < number) return true;
        for (int field = 0; field < times; ++field) {
            unsigned char* time = header + kFixedHeader + kTimeField * field;
            WriteTime(time, (ReadTime(time) + kWrap + static_cast<std::uint64_t>(ticks)) % kWrap);
        }
        moved = true;
        return false;
    };
    WalkPes(bytes, sound, visit);
    if (!moved) return false;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int CountPesHeaders(const std::filesystem::path& file, bool sound) {
    const std::string bytes = ReadFileBytes(file);
    if (bytes.empty()) return -1;
    int count = 0;
    PesVisitor visit;
    visit.header = [&](std::size_t pes, std::size_t, std::size_t) {
        count += TimesIn(At(bytes, pes)) > 0 ? 1 : 0;
        return true;
    };
    WalkPes(bytes, sound, visit);
    return count;
}

std::vector<PesHeader> ListPesHeaders(const std::filesystem::path& file, bool sound,
                                      std::string* elementary) {
    const std::string bytes = ReadFileBytes(file);
    std::vector<PesHeader> headers;
    std::size_t streamLength = 0;
    const auto take = [&](std::size_t from, std::size_t to) {
        if (to <= from) return;
        if (elementary) elementary->append(bytes, from, to - from);
        streamLength += to - from;
    };
    PesVisitor visit;
    visit.header = [&](std::size_t pes, std::size_t from, std::size_t to) {
        if (TimesIn(At(bytes, pes)) > 0) {
            headers.push_back(
                {static_cast<std::int64_t>(ReadTime(At(bytes, pes + kFixedHeader))), streamLength});
        }
        take(from, to);
        return true;
    };
    visit.more = take;
    WalkPes(bytes, sound, visit);
    return headers;
}

}  // namespace test
