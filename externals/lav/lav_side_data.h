#pragma once
// A packet's side data (samples to skip at the start or end of a stream, new extra data) goes
// from the splitter to the decoders behind the packet's bytes in the same sample; the sample's
// type-specific flags say that it does and how many bytes it takes.

#include <cstdint>
#include <vector>

#include "externals/lav/lav_libav.h"

// The block to append after the packet's bytes; empty for a packet without side data.
std::vector<uint8_t> PackSideData(const AVPacket& packet);
// The type-specific flags of a sample whose last size bytes are such a block.
DWORD SideDataFlags(std::size_t size);
// When flags name a block at the end of packet's bytes: moves it into packet's side data and
// shortens the packet by it. A block that does not fit its entries is dropped whole.
void UnpackSideData(AVPacket* packet, DWORD flags);
