/*
 * Checks how a product version is read from the stamp section of an ELF file. The project's own
 * libraries must give the version it was built with. For the failures, one such library is read
 * into memory, its stamp is located, and copies with a single fault each are written to a
 * temporary folder; these, and paths that are no stamped file at all, must be refused with the
 * outputs left alone. An unchanged copy is read last, to show that copying is not what made them
 * fail.
 */
#include "platform/file_product_version.h"

#include "platform/wide_path.h"
#include "platform/wide_text.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened gives an empty vector, which the size check in the test catches.
std::vector<char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed by the end of the statement and the file
// can be read straight afterwards.
void WriteAll(const std::filesystem::path& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::wstring Wide(const std::filesystem::path& path) { return WideFromPath(path); }

// Starts at -1 throughout, so that an output written by a failing read shows.
struct Version {
    int major = -1, minor = -1, build = -1, revision = -1;
    bool Read(const std::wstring& path) {
        return GetFileProductVersion(path, &major, &minor, &build, &revision);
    }
};

// Where the image's stamp lies, found the plain way, to aim the damage at it.
std::uint64_t StampOffset(const std::vector<char>& image) {
    // Expects a whole, well-formed image, as offsets are followed without range checks. Headers
    // are copied out because a place in a char buffer need not be aligned for them.
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    // Entries are stepped by the size the header gives: with 64-byte entries, section 3 begins 192
    // bytes into the table.
    auto section = [&](std::size_t index) {
        Elf64_Shdr s;
        std::memcpy(&s, image.data() + header.e_shoff + index * header.e_shentsize, sizeof s);
        return s;
    };
    // A section's sh_name is an offset into this string table, not the name itself.
    const Elf64_Shdr names = section(header.e_shstrndx);
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr s = section(i);
        if (std::strcmp(image.data() + names.sh_offset + s.sh_name, ".zo_product_version") == 0)
            return s.sh_offset;
    }
    // Zero can mean "not found" because the ELF header lies at offset 0, so no section's data of
    // interest begins there.
    return 0;
}

}  // namespace

TEST(GetFileProductVersion, OurLibrariesCarryTheProjectVersion) {
    for (const char* path : {LANG_EN_PATH, SKIN_LIBRARY_PATH}) {
        SCOPED_TRACE(path);
        Version version;
        ASSERT_TRUE(version.Read(Wide(path)));
        EXPECT_EQ(version.major, REELSMITH_VERSION_MAJOR);
        EXPECT_EQ(version.minor, REELSMITH_VERSION_MINOR);
        EXPECT_EQ(version.build, REELSMITH_VERSION_PATCH);
        EXPECT_EQ(version.revision, REELSMITH_VERSION_TWEAK);
    }
    // Outputs the caller does not want may be null.
    EXPECT_TRUE(GetFileProductVersion(Wide(LANG_EN_PATH), nullptr, nullptr, nullptr, nullptr));
}

TEST(GetFileProductVersion, FalseAndOutputsUntouchedWithoutAWellFormedStamp) {
    test::TempDir dir;
    const std::vector<char> stamped = ReadAll(LANG_EN_PATH);
    ASSERT_GT(stamped.size(), sizeof(Elf64_Ehdr));
    const std::uint64_t stamp = StampOffset(stamped);
    // The damage below is aimed with this offset; at 0 it would hit the ELF header and the stamp
    // cases would fail for another reason.
    ASSERT_NE(stamp, 0u);

    // Every call starts from a fresh copy of the library, so faults do not add up and each file
    // differs in one respect.
    auto damaged = [&](const char* name, auto change) {
        std::vector<char> bytes = stamped;
        change(bytes);
        WriteAll(dir.path() / name, bytes);
        return Wide(dir.path() / name);
    };
    // The pointer leads into the vector's own bytes, so a change through it is written out with
    // the copy. It must not be used after a resize.
    auto header = [](std::vector<char>& bytes) {
        return reinterpret_cast<Elf64_Ehdr*>(bytes.data());
    };

    // With no writer at the other end, a plain open for reading would hang here.
    ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.path() / "folder");
    // The offsets near the top of the 64-bit range aim at sums that wrap: ~0ull - 8 plus a 64-byte
    // entry gives 55, which looks like a place inside the file. A names index equal to e_shnum is
    // one past the last section, and 8-byte entries are too small for a section header.
    const std::wstring cases[] = {
        Wide(SYNC_PEER_PATH),  // one of our programs that is not stamped
        L"",
        Wide(dir.path() / "missing"),
        Wide(dir.path() / "fifo"),  // must not block
        Wide(dir.path() / "folder"),
        damaged("empty", [](auto& b) { b.clear(); }),
        damaged("text", [](auto& b) { b.assign(100, 'x'); }),
        damaged("cut_in_header", [](auto& b) { b.resize(sizeof(Elf64_Ehdr) - 1); }),
        damaged("cut_before_sections", [&](auto& b) { b.resize(header(b)->e_shoff + 10); }),
        damaged("cut_in_stamp", [&](auto& b) { b.resize(stamp + 12); }),
        damaged("bad_magic_of_stamp", [&](auto& b) { b[stamp] = 'X'; }),
        damaged("class_32", [&](auto& b) { header(b)->e_ident[EI_CLASS] = ELFCLASS32; }),
        damaged("big_endian", [&](auto& b) { header(b)->e_ident[EI_DATA] = ELFDATA2MSB; }),
        damaged("table_far_away", [&](auto& b) { header(b)->e_shoff = ~0ull - 8; }),
        damaged("too_many_sections", [&](auto& b) { header(b)->e_shnum = 0xfff0; }),
        damaged("names_out_of_range", [&](auto& b) { header(b)->e_shstrndx = header(b)->e_shnum; }),
        damaged("small_entries", [&](auto& b) { header(b)->e_shentsize = 8; }),
        damaged("names_far_away",
                [&](auto& b) {
                    auto* h = header(b);
                    auto* names = reinterpret_cast<Elf64_Shdr*>(b.data() + h->e_shoff +
                                                                h->e_shstrndx * h->e_shentsize);
                    // Adding a name's offset of 5 or more wraps round to the start of the file.
                    names->sh_offset = ~0ull - 4;
                }),
    };
    for (const std::wstring& path : cases) {
        SCOPED_TRACE(PlatformWideToUtf8(path));
        // New for each path, so the -1 checks cannot be met or spoiled by an earlier case.
        Version version;
        EXPECT_FALSE(version.Read(path));
        EXPECT_EQ(version.major, -1);
        EXPECT_EQ(version.revision, -1);
    }
    // The copy itself is read, so the damage is what made the cases fail.
    EXPECT_TRUE(Version().Read(damaged("intact", [](auto&) {})));
}
