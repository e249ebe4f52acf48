// Path texts from outside (scripts, INF files, the command line): arbitrary bytes parsed in
// every style, printed in every style and length, joined, compared and taken apart. Nothing
// here reaches the file system. The first byte picks the style to parse in.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/fs/DirEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4000)
        return 0;
    const auto style = static_cast<FSysPathStyle>(data[0] % 10);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (text.find('\0') != std::string::npos)
        return 0;
    DirEntry e(String(text.c_str()), style);
    for (ULONG s = 0; s <= 9; ++s)
    {
        const FSysPathStyle out = static_cast<FSysPathStyle>(s);
        e.GetName(out);
        e.GetFull(out, TRUE, 20);
        e.GetFull(out, FALSE, 3);
        e.GetFull(out);
    }
    const DirEntry base(String("c:\\base\\dir"));
    const DirEntry joined = base + e;
    (void)(joined == e);
    DirEntry parts(e);
    parts.GetExtension('.');
    parts.SetExtension(String("x"), '.');
    parts.CutExtension('.');
    parts.GetDevice();
    parts.GetPath();
    DirEntry rel(e);
    rel.CutRelParents();
    for (int i = 0; i < 64 && rel.Level() > 1; ++i)
        rel.CutName();
    return 0;
}
