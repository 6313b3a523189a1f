#pragma once
// A local file opened read-only behind an FFmpeg I/O context; the file is never written.

#include "engine/dec_helper.h"
#include "engine/ff_libav.h"
#include "platform/win_types.h"

#include <memory>
#include <string>

class IoContextLocalFile : public DecHelper {
public:
    // result: 0 when the context is ready; the error of the failed open (as an HRESULT) when the
    // file cannot be opened or is no regular file (OpenRegularFileForReading: a FIFO never blocks
    // here); 0x80070008 when the context cannot be made (also when libavformat or libavutil is
    // not bound).
    IoContextLocalFile(const std::wstring& path, HRESULT* result);
    ~IoContextLocalFile() override;
    IoContextLocalFile(const IoContextLocalFile&) = delete;
    IoContextLocalFile& operator=(const IoContextLocalFile&) = delete;

    // Null unless the constructor succeeded; owned by this object.
    AVIOContext* GetIoContext() const { return context_.get(); }

    int Read(std::uint8_t* buffer, int size) override;
    int Write(const std::uint8_t* buffer, int size) override;
    std::int64_t Tell() override;
    std::int64_t GetSize() override;
    std::int64_t Seek(std::int64_t position) override;

private:
    static int ReadPacket(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t SeekPacket(void* opaque, std::int64_t offset, int whence);

    int fd_ = -1;
    std::shared_ptr<AVIOContext> context_;
};
