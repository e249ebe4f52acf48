// The library's built-in texts in eleven languages.
#pragma once

#include "tools/Types.h"

inline constexpr USHORT LANGUAGE_TEXT_COUNT = 49;
inline constexpr USHORT LANGUAGE_TEXT_KEYNAMES = 18;
inline constexpr USHORT LANGUAGE_TABLE_COUNT = 11;
// Table numbers, in alphabetical order of the English names.
inline constexpr USHORT LANGUAGE_DANISH = 0;
inline constexpr USHORT LANGUAGE_DUTCH = 1;
inline constexpr USHORT LANGUAGE_ENGLISH = 2;
inline constexpr USHORT LANGUAGE_FINNISH = 3;
inline constexpr USHORT LANGUAGE_FRENCH = 4;
inline constexpr USHORT LANGUAGE_GERMAN = 5;
inline constexpr USHORT LANGUAGE_ITALIAN = 6;
inline constexpr USHORT LANGUAGE_NORWEGIAN = 7;
inline constexpr USHORT LANGUAGE_PORTUGUESE = 8;
inline constexpr USHORT LANGUAGE_SPANISH = 9;
inline constexpr USHORT LANGUAGE_SWEDISH = 10;

const char* const* LanguageTextTable(USHORT table);
