// Per-process pointer slots that parts of the tools library fill on first use (slot 0: the
// international table lists, 4: the error-handling data, 30: the URL parser's statics), and the
// shutdown of the tools library.
#pragma once

#include "tools/Types.h"

inline constexpr USHORT LU_APPDATA_SLOTS = 32;

// Address of the slot, or null for a slot number beyond the table.
void** GetAppData(USHORT slot);

// Slot 0: the heads of the two process lists of the international settings (language entries
// first, format entries second); the international settings give the entries their type.
struct IntlTableLists
{
    void* languageList;
    void* formatList;
};

// The record of slot 0, created with both heads null on first use; null only when out of memory.
IntlTableLists* GetIntlTableLists();

// Frees the tables and entries of both lists and the record itself (IntlTableFree.cpp).
void ImplFreeIntlTables(IntlTableLists* lists);

// Frees the international table lists (and clears slot 0) and the URL settings (slot 30), then
// ends the locks (DeInitLocks).
void DeInitTools();
