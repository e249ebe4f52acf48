// Writes the seed files of the ZIP fuzz targets with the test encoders (not built by CMake):
//   g++ -std=c++20 -fsanitize=address,undefined -I. os2/zip/tests/corpus/make-seeds.cpp \
//       os2/zip/testing/ZipTestSupport.cpp -Lbuild/asan/bin -los2 -Wl,-rpath,$PWD/build/asan/bin -o /tmp/make-seeds
//   /tmp/make-seeds os2/tests/corpus
// Decoder seeds: one parameter byte, the declared size (16 bits, little-endian), the stream.
// FuzzZipArchive/deflated.zip was made with Debian's zip -9 from a test source, and
// FuzzZipInflate/text with Python's zlib (raw deflate, level 9) from the same kind of text.
#include "os2/zip/testing/ZipTestSupport.h"
#include <cstdio>
#include <filesystem>
using namespace ziptest;
static void Seed(const std::string& dir, const std::string& name, unsigned p, const Bytes& original,
                 const Bytes& packed)
{
    std::filesystem::create_directories(dir);
    Bytes out = {std::uint8_t(p), std::uint8_t(original.size()), std::uint8_t(original.size() >> 8)};
    out.insert(out.end(), packed.begin(), packed.end());
    WriteFile(dir + "/" + name, out);
}
int main(int argc, char** argv)
{
    std::string root = argv[1];
    Bytes small = SampleData(1500, 1), tiny = ToBytes("abababababababab hello hello hello");
    Seed(root + "/FuzzZipUnshrink", "text", 0, small, ShrinkEncode(small));
    Seed(root + "/FuzzZipUnshrink", "clears", 0, small, ShrinkEncode(small, 300));
    Seed(root + "/FuzzZipUnshrink", "kwkwk", 0, tiny, ShrinkEncode(tiny));
    for (int f = 1; f <= 4; ++f)
        Seed(root + "/FuzzZipUnreduce", "factor" + std::to_string(f), unsigned(f - 1), small,
             ReduceEncode(small, f, f * 4));
    for (unsigned p = 0; p < 4; ++p)
        Seed(root + "/FuzzZipExplode", "variant" + std::to_string(p), p, small,
             ImplodeEncode(small, p & 1, p & 2));
    Member a = StoredMember("dir/stored.txt", tiny);
    Member b = PackedMember("dir/shrunk.txt", 1, 0, ShrinkEncode(small), small);
    b.descriptor = true;
    Member c = PackedMember("reduced.txt", 3, 0, ReduceEncode(tiny, 2, 4), tiny);
    Member d = PackedMember("imploded.txt", 6, 6, ImplodeEncode(tiny, true, true), tiny);
    Member e = StoredMember("zip64.txt", tiny);
    e.zip64 = true;
    std::filesystem::create_directories(root + "/FuzzZipArchive");
    WriteFile(root + "/FuzzZipArchive/mixed.zip", BuildArchive({a, b, c, d, e}, "comment"));
    WriteFile(root + "/FuzzZipArchive/empty.zip", BuildArchive({}));
    return 0;
}
