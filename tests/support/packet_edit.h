#pragma once
// Damaged and odd sources for tests, made from a clean clip: its packets copied into a new file of
// the same streams, each passing through an editor that may spoil its data, move its timestamps or
// leave it out, as damage and faulty recorders do. The copy keeps the codecs' bytes (no
// re-encoding), so a decoder meets exactly the damage the editor made. Links the system's FFmpeg
// directly, apart from the engine's binding.
//
//     test::EditPackets(clip, damaged, [](test::PacketToEdit& p) {
//         if (p.audio && p.seconds >= 5 && p.seconds < 12) p.Zero();
//     });

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

struct AVPacket;

namespace test {

// One packet on its way into the copy.
struct PacketToEdit {
    AVPacket* packet;  // its data may be changed in place (Zero, Randomise)
    int stream = 0;
    bool video = false;
    bool audio = false;
    // Its place among its stream's packets, from 0, in the order the file gives them.
    int number = 0;
    // Its time in seconds from its stream's start (pts, else dts); negative when it has none.
    double seconds = -1;
    // False leaves the packet out of the copy.
    bool keep = true;

    // Every byte of its data becomes zero.
    void Zero();
    // Its data from byte `from` on becomes bytes from a generator seeded with the packet's stream
    // and number, so that the same fixture comes out every time. Keeping a few bytes keeps what
    // frames the data (an H.264 unit's length and header), so that a decoder reads the rest.
    void Randomise(int from = 0);
    // Moves its presentation time (only; its decoding time stays) by that many seconds: later
    // keeps the copy writable, as a presentation time may lie past the decoding time.
    void MovePts(double seconds);
};

using PacketEditor = std::function<void(PacketToEdit&)>;

// Copies every stream of the source into the target through the editor; muxer names the
// target's format (empty: the one its extension names). False, with a reason in *error, when FFmpeg
// refuses to read or write the files.
bool EditPackets(const std::filesystem::path& source, const std::filesystem::path& target,
                 const PacketEditor& edit, const std::string& muxer = {},
                 std::string* error = nullptr);

}  // namespace test
