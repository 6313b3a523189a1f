#pragma once

#include <filesystem>
#include <string>

namespace test {

// A fresh folder under the system's temporary folder, removed with everything in it when dropped.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of a name inside the folder, as the program's wide text.
    std::wstring Wide(const std::string& name = {}) const;
    // Writes bytes to a file inside the folder and returns its path.
    std::filesystem::path Write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

}  // namespace test
