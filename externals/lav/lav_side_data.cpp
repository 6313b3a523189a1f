/*
 * Packs a packet's side data into a block of bytes and back: each entry becomes a type, a length
 * and its data. The block's own length travels in a flags word, which lets UnpackSideData find the
 * block at the packet's end, copy the entries out and cut it off.
 */
#include "externals/lav/lav_side_data.h"

#include <cstring>

namespace {

constexpr DWORD kHasSideData = 0x80000000u;
constexpr DWORD kSizeMask = 0x00FFFFFFu;
constexpr std::size_t kEntryHeader = 8;  // the type and the size, 32 bits each, little-endian

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

std::vector<uint8_t> PackSideData(const AVPacket& packet) {
    std::vector<uint8_t> block;
    for (int i = 0; i < packet.side_data_elems; ++i) {
        const AVPacketSideData& entry = packet.side_data[i];
        // The length must fit 24 bits, so the first entry that would exceed them ends the packing;
        // those before it stay.
        if (block.size() + kEntryHeader + entry.size > kSizeMask) {
            break;
        }
        PutU32(block, static_cast<uint32_t>(entry.type));
        PutU32(block, static_cast<uint32_t>(entry.size));
        block.insert(block.end(), entry.data, entry.data + entry.size);
    }
    return block;
}

// A block of 20 bytes gives 0x80000014; an empty one gives 0, without the mark.
DWORD SideDataFlags(std::size_t size) {
    return size ? kHasSideData | static_cast<DWORD>(size & kSizeMask) : 0;
}

void UnpackSideData(AVPacket* packet, DWORD flags) {
    if (!(flags & kHasSideData)) {
        return;
    }
    const std::size_t size = flags & kSizeMask;
    if (size > static_cast<std::size_t>(packet->size)) {
        return;
    }
    const uint8_t* block = packet->data + packet->size - size;
    // Checked whole first: a bad block adds nothing.
    for (std::size_t at = 0; at < size;) {
        // The first test keeps the length field inside the block and the subtraction from
        // wrapping.
        if (size - at < kEntryHeader || GetU32(block + at + 4) > size - at - kEntryHeader) {
            return;
        }
        at += kEntryHeader + GetU32(block + at + 4);
    }
    for (std::size_t at = 0; at < size;) {
        auto type = static_cast<AVPacketSideDataType>(GetU32(block + at));
        uint32_t length = GetU32(block + at + 4);
        if (uint8_t* data = av_packet_new_side_data(packet, type, length)) {
            std::memcpy(data, block + at + kEntryHeader, length);
        }
        at += kEntryHeader + length;
    }
    // Last, because shrinking zeroes the bytes after the new end, where the entries were just read
    // from.
    av_shrink_packet(packet, packet->size - static_cast<int>(size));
}
