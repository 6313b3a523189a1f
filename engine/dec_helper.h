#pragma once
// A byte source behind an FFmpeg I/O context. Called on the thread that reads the input.

#include <cstdint>

class DecHelper {
public:
    virtual ~DecHelper() = default;
    // Bytes read, 0 at the end of the input, -1 on a read error.
    virtual int Read(std::uint8_t* buffer, int size) = 0;
    // Bytes written, -1 on a write error.
    virtual int Write(const std::uint8_t* buffer, int size) = 0;
    // The current position; 0 when it cannot be read.
    virtual std::int64_t Tell() = 0;
    // The size of the input; 0 when it cannot be read.
    virtual std::int64_t GetSize() = 0;
    // Moves to the absolute position; the position afterwards, or -1 when the move failed.
    virtual std::int64_t Seek(std::int64_t position) = 0;
};
