// The file stream of script files and the install log: converts between the file's character set
// (the stream character set) and the system character set as bytes pass to and from the file;
// and the small text functions that the script writer and the log use on any stream.
#pragma once

#include "tools/Types.h"
#include "tools/stream/LuFileStream.h"
#include "tools/text/String.h"

class KoCharSetStream : public LuFileStream
{
public:
    // The creator sets the file's character set with SetStreamCharSet (1, ANSI, for scripts and
    // the log). The conversion is done here once; the text forms of the stream do not repeat it,
    // whatever the target character set.
    KoCharSetStream();
    KoCharSetStream(const String& name, StreamMode mode);
    // Flushes through the conversion before the file stream closes the file.
    ~KoCharSetStream() override;

protected:
    // Converts only the bytes that arrived.
    ULONG GetData(char* data, ULONG size) override;
    // Converts a copy: the caller's buffer keeps the system character set.
    ULONG PutData(const char* data, ULONG size) override;
};

// Each writes the bytes as they are (no length, no character-set conversion) and returns the
// stream.
LuStream& WriteChar(LuStream& stream, char c);
LuStream& WriteChar(LuStream& stream, unsigned char c);
LuStream& WriteText(LuStream& stream, const char* text);
LuStream& WriteText(LuStream& stream, const String& text);
// The decimal text of the number.
LuStream& WriteDecimal(LuStream& stream, LONG value);
LuStream& WriteDecimal(LuStream& stream, ULONG value);
