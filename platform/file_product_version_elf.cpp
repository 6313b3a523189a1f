/*
 * Finds the product version stamp in an ELF image by walking its section headers. The constructor
 * opens the file and notes its size; FindStamp then goes from the file header to the section name
 * table and on through the sections, with each access bounded by that size in Read. A file that
 * could not be opened shows up only as a negative descriptor, which makes the first Read fail. The
 * version numbers are handed out only after the stamp's magic has matched.
 */
#include "platform/file_product_version.h"

#include "platform/product_version_stamp.h"
#include "platform/regular_file.h"

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Every offset and size read from the file is checked against its size before it is used.
class ElfFile {
public:
    explicit ElfFile(const std::wstring& path) : fd_(OpenRegularFileForReading(path)) {
        struct stat st {};
        if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || st.st_size < 0)) Close();
        if (fd_ >= 0) size_ = static_cast<std::uint64_t>(st.st_size);
    }
    ~ElfFile() { Close(); }
    ElfFile(const ElfFile&) = delete;
    ElfFile& operator=(const ElfFile&) = delete;

    bool Read(std::uint64_t offset, void* out, std::uint64_t length) const {
        // The offset is tested first so that the subtraction cannot wrap. With a size of 100 and
        // an offset of 90, a length of 20 is refused because only 10 bytes remain; offset + length
        // could overflow instead.
        if (fd_ < 0 || offset > size_ || length > size_ - offset) return false;
        auto* bytes = static_cast<char*>(out);
        while (length > 0) {
            // pread may deliver fewer bytes than asked, hence the loop; 0 means the file has
            // become shorter since its size was taken.
            const ssize_t got = ::pread(fd_, bytes, length, static_cast<off_t>(offset));
            if (got <= 0) return false;
            bytes += got;
            offset += static_cast<std::uint64_t>(got);
            length -= static_cast<std::uint64_t>(got);
        }
        return true;
    }

    bool FindStamp(ProductVersionStamp& stamp) const {
        Elf64_Ehdr header{};
        if (!Read(0, &header, sizeof header)) return false;
        // The entry size is a divisor further down, so this check also rules out zero. Entries
        // larger than Elf64_Shdr are accepted, and the file's own entry size is used as the
        // stride.
        if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
            header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
            header.e_shentsize < sizeof(Elf64_Shdr))
            return false;

        // Extended numbering keeps the real count and string-table index in section 0.
        std::uint64_t count = header.e_shnum;
        std::uint64_t namesIndex = header.e_shstrndx;
        if (count == 0 || namesIndex == SHN_XINDEX) {
            Elf64_Shdr first{};
            // Works before the count is known, because ReadSection checks the index against the
            // file size and not against the count.
            if (!ReadSection(header, 0, first)) return false;
            if (count == 0) count = first.sh_size;
            if (namesIndex == SHN_XINDEX) namesIndex = first.sh_link;
        }
        // The table must fit in the file, which also bounds the loop below.
        if (count == 0 || header.e_shoff > size_ ||
            count > (size_ - header.e_shoff) / header.e_shentsize || namesIndex >= count)
            return false;

        Elf64_Shdr names{};
        if (!ReadSection(header, namesIndex, names) || names.sh_type != SHT_STRTAB) return false;
        constexpr std::size_t kNameLength = sizeof(".zo_product_version");  // with its NUL
        static_assert(kNameLength - 1 == std::char_traits<char>::length(kProductVersionSection));

        for (std::uint64_t index = 0; index < count; ++index) {
            Elf64_Shdr section{};
            if (!ReadSection(header, index, section)) return false;
            // A name too near the end of the table cannot be the one sought: in a table of 100
            // bytes, a name at 85 leaves 15, fewer than the 20 needed.
            if (section.sh_name >= names.sh_size || names.sh_size - section.sh_name < kNameLength)
                continue;
            char name[kNameLength];
            if (!Read(names.sh_offset + section.sh_name, name, kNameLength)) return false;
            // The NUL is compared too, so a longer name that merely begins with this one does not
            // match.
            if (std::memcmp(name, kProductVersionSection, kNameLength) != 0) continue;
            // The first section with the right name decides; a bad one ends the search.
            // SHT_PROGBITS means that its bytes are really in the file, unlike SHT_NOBITS.
            if (section.sh_type != SHT_PROGBITS || section.sh_size < sizeof stamp) return false;
            if (!Read(section.sh_offset, &stamp, sizeof stamp)) return false;
            return std::memcmp(stamp.magic, kProductVersionMagic, sizeof stamp.magic) == 0;
        }
        return false;
    }

private:
    bool ReadSection(const Elf64_Ehdr& header, std::uint64_t index, Elf64_Shdr& section) const {
        // The division keeps the multiplication below from overflowing; Read makes the exact check
        // of the entry's end.
        if (header.e_shoff > size_ || index > (size_ - header.e_shoff) / header.e_shentsize)
            return false;
        return Read(header.e_shoff + index * header.e_shentsize, &section, sizeof section);
    }

    void Close() {
        if (fd_ >= 0) ::close(fd_);
        // Marks the file as closed, so the destructor does nothing after an early close in the
        // constructor.
        fd_ = -1;
    }

    int fd_;
    std::uint64_t size_ = 0;
};

}  // namespace

bool GetFileProductVersion(const std::wstring& path, int* major, int* minor, int* build,
                           int* revision) {
    if (path.empty()) return false;
    ProductVersionStamp stamp{};
    // The temporary closes the file at the end of this condition. A failed search may leave the
    // local stamp partly filled, but the caller's outputs are still untouched.
    if (!ElfFile(path).FindStamp(stamp)) return false;
    if (major) *major = static_cast<int>(stamp.major);
    if (minor) *minor = static_cast<int>(stamp.minor);
    if (build) *build = static_cast<int>(stamp.build);
    if (revision) *revision = static_cast<int>(stamp.revision);
    return true;
}
