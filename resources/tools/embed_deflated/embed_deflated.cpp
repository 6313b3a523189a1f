// Build-time tool: deflates a file with zlib and writes a C++ source that defines a function
// returning the stream and both sizes.
//   embed_deflated <input file> <output .cpp> <function name>

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <input> <output.cpp> <function>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot open for reading\n", argv[1]);
        return 1;
    }
    const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    uLongf packedSize = compressBound(static_cast<uLong>(input.size()));
    std::vector<Bytef> packed(packedSize);
    if (compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(input.data()),
                  static_cast<uLong>(input.size()), Z_BEST_COMPRESSION) != Z_OK) {
        std::fprintf(stderr, "%s: deflate failed\n", argv[1]);
        return 1;
    }

    std::ostringstream out;
    out << "// Generated from " << argv[1] << "; do not edit.\n"
        << "#include \"resources/embedded_resource.h\"\n\n"
        << "namespace {\nconst unsigned char kData[] = {";
    for (uLongf i = 0; i < packedSize; ++i)
        out << (i % 16 ? " " : "\n    ") << unsigned(packed[i]) << ",";
    out << "\n};\n}  // namespace\n\n"
        << "EmbeddedResource " << argv[3] << "() {\n"
        << "    return {kData, sizeof kData, " << input.size() << "u};\n}\n";

    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file.flush()) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
