/*
 * Exercises an FFmpeg I/O context over a local file: once on a ten-byte file that must open, and
 * once on paths that must be refused. FFmpeg is bound first, and each constructor reports its
 * outcome through an HRESULT that starts at a value the expected result has to overwrite.
 */
#include "engine/io_context_local_file.h"

#include "engine/ff_api.h"
#include "platform/wide_path.h"
#include "tests/engine/ff_test_libraries.h"
#include "tests/support/file_bytes.h"
#include "tests/support/held_fifo.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

TEST(IoContextLocalFile, ReadsSeeksAndNeverWrites) {
    ASSERT_TRUE(test::BindSystemFfmpeg());
    test::TempDir dir;
    std::filesystem::path file = dir.Write("bytes.bin", "0123456789");
    HRESULT result = -1;
    IoContextLocalFile input(WideFromPath(file), &result);
    ASSERT_EQ(result, 0);
    ASSERT_NE(input.GetIoContext(), nullptr);

    // FFmpeg's I/O context asks for the size through the seek callback.
    AVIOContext* io = input.GetIoContext();
    EXPECT_EQ(g_ffFormat.avio_seek(io, 0, AVSEEK_SIZE), 10);
    EXPECT_EQ(g_ffFormat.avio_seek(io, 2, SEEK_SET), 2);

    std::uint8_t buffer[16] = {};
    EXPECT_EQ(input.GetSize(), 10);
    EXPECT_EQ(input.Seek(7), 7);
    EXPECT_EQ(input.Tell(), 7);
    // Position 7 of 10 leaves three bytes, so a 16-byte request comes back short with 3. The next
    // read gives 0 for end of file, not an error.
    EXPECT_EQ(input.Read(buffer, 16), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "789");
    EXPECT_EQ(input.Read(buffer, 16), 0);
    EXPECT_EQ(input.Seek(-1), -1);
    EXPECT_EQ(input.Write(buffer, 3), -1);
    EXPECT_EQ(test::ReadFileBytes(file), "0123456789");
}

TEST(IoContextLocalFile, ReportsWhyAFileDoesNotOpen) {
    ASSERT_TRUE(test::BindSystemFfmpeg());
    test::TempDir dir;
    const test::HeldFifo fifo(dir.path() / "fifo.mp4");
    // The expected codes carry errno in the low 16 bits under 0x8007, so ENOENT, which is 2,
    // becomes 0x80070002.
    const struct {
        std::wstring path;
        HRESULT expected;
    } cases[] = {
        {dir.Wide("missing.mp4"), static_cast<HRESULT>(0x80070000u | ENOENT)},
        {dir.Wide(), static_cast<HRESULT>(0x80070000u | EISDIR)},
        // Neither a FIFO (which would wait for a writer) nor a device is read.
        {dir.Wide("fifo.mp4"), static_cast<HRESULT>(0x80070000u | EINVAL)},
        {L"/dev/zero", static_cast<HRESULT>(0x80070000u | EINVAL)},
    };
    for (const auto& bad : cases) {
        HRESULT result = 0;
        IoContextLocalFile input(bad.path, &result);
        EXPECT_EQ(result, bad.expected);
        EXPECT_EQ(input.GetIoContext(), nullptr);
    }
}

}  // namespace
