/*
 * Converts bytes one for one between the file's character set and the system set, in the two
 * virtual methods through which the file stream reads and writes. Reading converts in the caller's
 * buffer, writing in a copy. The free functions below pass their bytes to any stream through
 * Write.
 */
#include "setup/script/KoCharSetStream.h"

#include <cstdio>
#include <cstring>

namespace
{
// The conversion between the two sets does anything at all: neither set is 0 (none) or 10
// (never converted), and they differ once 9 stands for the system set.
bool Converts(CharSet source, CharSet target)
{
    if (source == CHARSET_DONTKNOW || target == CHARSET_DONTKNOW || source == CHARSET_DONTCONVERT ||
        target == CHARSET_DONTCONVERT)
        return false;
    if (source == CHARSET_SYSTEM)
        source = GetSystemCharSet();
    if (target == CHARSET_SYSTEM)
        target = GetSystemCharSet();
    // Compared only after the system set is resolved: a file in the very set that the system uses
    // needs no conversion.
    return source != target;
}

void ConvertBytes(char* data, ULONG size, CharSet source, CharSet target)
{
    for (ULONG i = 0; i < size; ++i)
        data[i] = String::Convert(data[i], source, target);
}
} // namespace

KoCharSetStream::KoCharSetStream()
{
    SetDeviceConverts(TRUE);
}

KoCharSetStream::KoCharSetStream(const String& name, StreamMode mode)
{
    SetDeviceConverts(TRUE);
    Open(name, mode);
}

KoCharSetStream::~KoCharSetStream()
{
    // Has to happen here: once the base destructor runs, virtual calls no longer reach this
    // class's PutData, and buffered bytes would go out unconverted.
    Close();
}

ULONG KoCharSetStream::GetData(char* data, ULONG size)
{
    const ULONG got = LuFileStream::GetData(data, size);
    // The count is capped at size, so the conversion stays within the buffer whatever the base
    // returns.
    if (Converts(GetStreamCharSet(), CHARSET_SYSTEM))
        ConvertBytes(data, got < size ? got : size, GetStreamCharSet(), CHARSET_SYSTEM);
    return got;
}

ULONG KoCharSetStream::PutData(const char* data, ULONG size)
{
    if (!Converts(CHARSET_SYSTEM, GetStreamCharSet()))
        return LuFileStream::PutData(data, size);
    char chunk[1024];
    ULONG written = 0;
    while (written < size)
    {
        // 2500 bytes go out as 1024, 1024 and 452. A short write ends the loop, and the caller
        // gets the count written so far.
        const ULONG n = size - written < sizeof(chunk) ? size - written : ULONG(sizeof(chunk));
        std::memcpy(chunk, data + written, n);
        ConvertBytes(chunk, n, CHARSET_SYSTEM, GetStreamCharSet());
        const ULONG put = LuFileStream::PutData(chunk, n);
        written += put;
        if (put != n)
            break;
    }
    return written;
}

LuStream& WriteChar(LuStream& stream, char c)
{
    stream.Write(&c, 1);
    return stream;
}

LuStream& WriteChar(LuStream& stream, unsigned char c)
{
    stream.Write(&c, 1);
    return stream;
}

LuStream& WriteText(LuStream& stream, const char* text)
{
    if (text != nullptr)
        stream.Write(text, static_cast<ULONG>(std::strlen(text)));
    return stream;
}

LuStream& WriteText(LuStream& stream, const String& text)
{
    stream.Write(text.GetStr(), text.Len());
    return stream;
}

LuStream& WriteDecimal(LuStream& stream, LONG value)
{
    char text[16];
    const int n = std::snprintf(text, sizeof(text), "%ld", static_cast<long>(value));
    stream.Write(text, static_cast<ULONG>(n));
    return stream;
}

LuStream& WriteDecimal(LuStream& stream, ULONG value)
{
    char text[16];
    const int n = std::snprintf(text, sizeof(text), "%lu", static_cast<unsigned long>(value));
    stream.Write(text, static_cast<ULONG>(n));
    return stream;
}
