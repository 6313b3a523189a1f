#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace test {

// The file's bytes; empty when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace test
