/*
 * Gives each object its own folder, fills it with files on request, and deletes the whole tree on
 * destruction.
 */
#include "tests/support/temp_dir.h"

#include "platform/wide_path.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace test {

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "reelsmith-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // With an error code, a failed removal doesn't throw from the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::wstring TempDir::Wide(const std::string& name) const {
    return WideFromPath(name.empty() ? path_ : path_ / name);
}

std::filesystem::path TempDir::Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

}  // namespace test
