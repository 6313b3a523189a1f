/*
 * Serves a local file to FFmpeg through an AVIOContext whose callbacks end in plain POSIX calls on
 * one descriptor. FFmpeg calls the static ReadPacket and SeekPacket, which turn the opaque pointer
 * back into a DecHelper and go through its virtual methods. Reads and seeks share the descriptor's
 * position, so a direct Seek also changes where FFmpeg's next packet comes from. The constructor
 * opens the file before it builds the context, and the descriptor stays open until the destructor
 * even when the context cannot be made.
 */
#include "engine/io_context_local_file.h"

#include "engine/ff_api.h"
#include "platform/regular_file.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kBufferAllocation = 32800;
constexpr int kBufferSize = 32768;
constexpr HRESULT kOutOfMemory = static_cast<HRESULT>(0x80070008u);

// Puts the low 16 bits of errno under 0x8007, so ENOENT (2) becomes 0x80070002.
HRESULT ErrorResult(int error) { return static_cast<HRESULT>(0x80070000u | (error & 0xFFFF)); }

}  // namespace

IoContextLocalFile::IoContextLocalFile(const std::wstring& path, HRESULT* result) {
    HRESULT status = 0;
    fd_ = OpenRegularFileForReading(path);
    if (fd_ < 0) {
        status = ErrorResult(errno);
    } else if (!g_ffUtil.IsLoaded() || !g_ffFormat.IsLoaded()) {
        status = kOutOfMemory;
    } else {
        // The context is told of 32768 bytes, which leaves 32 spare bytes behind the part it
        // fills. The memory must come from av_malloc because FFmpeg may free or replace it.
        auto* buffer = static_cast<unsigned char*>(g_ffUtil.av_malloc(kBufferAllocation));
        AVIOContext* context = buffer ? g_ffFormat.avio_alloc_context(
                                            buffer, kBufferSize, /*write_flag=*/0,
                                            static_cast<DecHelper*>(this), &ReadPacket, nullptr,
                                            &SeekPacket)
                                      : nullptr;
        if (!context) {
            // Without a context the buffer still belongs to this code; av_free accepts null, which
            // covers a failed av_malloc.
            g_ffUtil.av_free(buffer);
            status = kOutOfMemory;
        } else {
            // FFmpeg may have replaced the buffer by the time the context goes.
            context_.reset(context, [](AVIOContext* c) {
                if (!g_ffUtil.IsLoaded()) return;
                g_ffUtil.av_free(c->buffer);
                g_ffUtil.av_free(c);
            });
        }
    }
    if (result) *result = status;
}

IoContextLocalFile::~IoContextLocalFile() {
    context_.reset();
    if (fd_ >= 0) ::close(fd_);
}

int IoContextLocalFile::Read(std::uint8_t* buffer, int size) {
    if (fd_ < 0 || size < 0) return -1;
    ssize_t got;
    // A signal can interrupt the read before any byte arrives; that is no error, so the call is
    // repeated.
    do {
        got = ::read(fd_, buffer, static_cast<size_t>(size));
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : static_cast<int>(got);
}

int IoContextLocalFile::Write(const std::uint8_t* buffer, int size) {
    // The file is opened read-only, so this always fails; it is here for the interface.
    if (fd_ < 0 || size < 0) return -1;
    ssize_t put = ::write(fd_, buffer, static_cast<size_t>(size));
    return put < 0 ? -1 : static_cast<int>(put);
}

std::int64_t IoContextLocalFile::Tell() {
    if (fd_ < 0) return 0;
    off_t position = ::lseek(fd_, 0, SEEK_CUR);
    return position < 0 ? 0 : position;
}

std::int64_t IoContextLocalFile::GetSize() {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) return 0;
    return info.st_size;
}

std::int64_t IoContextLocalFile::Seek(std::int64_t position) {
    if (fd_ < 0) return -1;
    off_t moved = ::lseek(fd_, static_cast<off_t>(position), SEEK_SET);
    return moved < 0 ? -1 : moved;
}

int IoContextLocalFile::ReadPacket(void* opaque, std::uint8_t* buffer, int size) {
    int got = static_cast<DecHelper*>(opaque)->Read(buffer, size);
    // FFmpeg 5 wants the end of the input as AVERROR_EOF rather than 0.
    if (got == 0) return AVERROR_EOF;
    return got < 0 ? AVERROR(EIO) : got;
}

std::int64_t IoContextLocalFile::SeekPacket(void* opaque, std::int64_t offset, int whence) {
    auto* helper = static_cast<DecHelper*>(opaque);
    std::int64_t moved;
    // AVSEEK_FORCE is a flag that may be combined with the mode, so it is masked off before the
    // comparison. AVSEEK_SIZE asks for the size and moves nothing.
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: moved = helper->Seek(offset); break;
    case SEEK_CUR: moved = helper->Seek(helper->Tell() + offset); break;
    // The offset counts from the end: size 1000 with offset -100 seeks to 900.
    case SEEK_END: moved = helper->Seek(helper->GetSize() + offset); break;
    case AVSEEK_SIZE: return helper->GetSize();
    default: return 0;
    }
    // A refused move must not look like a move to the start of the file.
    return moved < 0 ? AVERROR(EINVAL) : moved;
}
