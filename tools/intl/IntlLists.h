// The process lists of language and format tables behind International (internal to the tools
// library).
#pragma once

#include "tools/intl/IntlTables.h"

struct IntlTableLists;

namespace tools::detail
{
template <typename Table> struct IntlEntry
{
    IntlEntry* next = nullptr;
    Table* table = nullptr; // owned; made on first use
    USHORT id = 0;
    bool builtIn = false;
    bool system = false;
};

using LanguageEntry = IntlEntry<LanguageTable>;
using FormatEntry = IntlEntry<FormatTable>;

// The table of an identifier, made on first use; null when the list has no entry for it.
LanguageTable* FindLanguageTable(USHORT id);
FormatTable* FindFormatTable(USHORT id);

// Both lists, made on first use: the system entry (identifier 0), then the built-in entries;
// null only when out of memory.
LanguageEntry* LanguageList();
FormatEntry* FormatList();
// The list entry of an identifier, appended when missing; null without lists.
LanguageEntry* LanguageEntryOf(USHORT id);
FormatEntry* FormatEntryOf(USHORT id);

// Forgets the cached system language and the tables of the system entries.
void UpdateSystemTables();

// Frees both lists of the record with their tables (at the shutdown of the tools library).
void FreeIntlLists(IntlTableLists* lists);
} // namespace tools::detail
