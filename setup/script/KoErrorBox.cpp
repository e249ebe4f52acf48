/*
 * Writes the whole message by its length to stderr, then flushes it.
 */
#include "setup/script/KoErrorBox.h"

#include <cstdio>

void ShowScriptErrorBox(const String& message)
{
    std::fwrite(message.GetStr(), 1, message.Len(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
