// Case mapping and character classes of 8-bit texts by their library character codes (the
// built-in rules of every language). The CharSet is one of the sets 1-8; any other value takes
// bytes as Latin-1 codes. The language is not used.
#pragma once

#include "tools/Types.h"
#include "tools/text/CharSet.h"
#include "tools/text/String.h"

// A character that the set cannot show in the other case is left unchanged.
void ToUpperByLanguage(String& text, CharSet charSet, USHORT language);
void ToLowerByLanguage(String& text, CharSet charSet, USHORT language);

// Each over the whole text; an empty text gives TRUE.
BOOL IsUpperByLanguage(const String& text, CharSet charSet, USHORT language);
BOOL IsLowerByLanguage(const String& text, CharSet charSet, USHORT language);
BOOL IsAlphaByLanguage(const String& text, CharSet charSet, USHORT language);
BOOL IsNumericByLanguage(const String& text, CharSet charSet, USHORT language);
BOOL IsAlphaNumericByLanguage(const String& text, CharSet charSet, USHORT language);
