/*
 * Keeps two linked lists for the process, one of language tables and one of format tables, and
 * creates each table on its first lookup. LanguageList and FormatList build a list from a head
 * entry for the system and the built-in identifiers; Find then locates an entry and has a Fill
 * function or a system lambda make its table. The system table is normally a copy of another
 * entry's table, found through the same lookup. ForgetSystemSettings discards only the system
 * tables, so the next lookup builds them afresh, while FreeIntlLists releases everything.
 */
#include "tools/intl/IntlLists.h"

#include "tools/intl/International.h"
#include "tools/intl/IntlBuiltin.h"
#include "tools/intl/NationalSettings.h"
#include "tools/memory/AppData.h"

#include "os2/Os2Extensions.h"

namespace tools::detail
{
namespace
{
// The list heads live in the record of the per-process slot 0; the record is made on first
// use and freed, with the lists, by DeInitTools. Null only when out of memory.
IntlTableLists* ProcessIntlLists()
{
    return GetIntlTableLists();
}

// An existing record only: no record is made just to be emptied.
IntlTableLists* ExistingIntlLists()
{
    void** slot = GetAppData(0);
    return slot ? static_cast<IntlTableLists*>(*slot) : nullptr;
}

template <typename Entry, std::size_t N> Entry* BuildList(const USHORT (&ids)[N])
{
    Entry* head = new Entry;
    head->system = true; // identifier 0
    Entry* last = head;
    for (USHORT id : ids)
    {
        Entry* entry = new Entry;
        entry->id = id;
        entry->builtIn = true;
        last->next = entry;
        last = entry;
    }
    return head;
}

template <typename Entry> Entry* Lookup(Entry* head, USHORT id)
{
    for (Entry* entry = head; entry; entry = entry->next)
        if (entry->id == id)
            return entry;
    return nullptr;
}

// Returns the existing entry or appends a new one, so no identifier is entered twice. A new entry
// gets neither the system nor the built-in flag; null means that there is no list.
template <typename Entry> Entry* EntryOf(Entry* head, USHORT id)
{
    if (!head)
        return nullptr;
    Entry* last = head;
    for (Entry* entry = head; entry; entry = entry->next)
    {
        if (entry->id == id)
            return entry;
        last = entry;
    }
    Entry* entry = new Entry;
    entry->id = id;
    last->next = entry;
    return entry;
}

// Steps shared by both lists; Fill makes a built-in table, System builds the system entry's.
template <typename Table, typename Entry, typename Fill, typename System>
Table* Find(Entry* head, USHORT id, Fill fill, System system)
{
    Entry* entry = Lookup(head, id);
    if (!entry)
        return nullptr;
    // The table is kept in the entry, so later lookups return the same pointer and see changes
    // made to it.
    if (!entry->table)
    {
        if (entry->system)
            entry->table = system();
        else
        {
            // The constructor has to supply usable values, because fill leaves the table untouched
            // for an identifier it does not know.
            entry->table = new Table;
            entry->table->m_language = id;
            fill(id, *entry->table);
        }
    }
    return entry->table;
}

template <typename Entry> void DropSystemTables(Entry* head)
{
    for (Entry* entry = head; entry; entry = entry->next)
        if (entry->system)
        {
            // Pointers to the system table obtained earlier are invalid after this; clearing the
            // field makes Find build a new one.
            delete entry->table;
            entry->table = nullptr;
        }
}

// The system entries and the system language come from the profiles under the stand-in's root.
void ForgetSystemSettings()
{
    UpdateSystemLanguageTable(0, nullptr);
    ReadSystemFormatSettings(0, nullptr);
    if (IntlTableLists* lists = ExistingIntlLists())
    {
        DropSystemTables(static_cast<LanguageEntry*>(lists->languageList));
        DropSystemTables(static_cast<FormatEntry*>(lists->formatList));
    }
}

// The comma expression serves to run the registration while static objects are initialized; the
// value true itself is not used.
[[maybe_unused]] const bool g_hookRegistered = (ExtRegisterMachineResetHook(&ForgetSystemSettings), true);

template <typename Entry> void FreeList(Entry* head)
{
    while (head)
    {
        Entry* next = head->next;
        delete head->table;
        delete head;
        head = next;
    }
}
} // namespace

LanguageEntry* LanguageList()
{
    IntlTableLists* lists = ProcessIntlLists();
    if (!lists)
        return nullptr;
    if (!lists->languageList)
        lists->languageList = BuildList<LanguageEntry>(kBuiltinLanguages);
    return static_cast<LanguageEntry*>(lists->languageList);
}

FormatEntry* FormatList()
{
    IntlTableLists* lists = ProcessIntlLists();
    if (!lists)
        return nullptr;
    if (!lists->formatList)
        lists->formatList = BuildList<FormatEntry>(kBuiltinFormats);
    return static_cast<FormatEntry*>(lists->formatList);
}

LanguageEntry* LanguageEntryOf(USHORT id)
{
    return EntryOf(LanguageList(), id);
}

FormatEntry* FormatEntryOf(USHORT id)
{
    return EntryOf(FormatList(), id);
}

LanguageTable* FindLanguageTable(USHORT id)
{
    return Find<LanguageTable>(LanguageList(), id, &FillLanguageTable,
                               []
                               {
                                   // A copy of the system language's table, else of the neutral language of
                                   // 0, else of the base language; it takes no texts from the system.
                                   const USHORT systemLanguage = GetSystemLanguage(0xFFFF);
                                   // The nested lookup may create the table of another entry, but
                                   // it moves no nodes, so the entry that Find is working on stays
                                   // valid.
                                   LanguageTable* source = systemLanguage != LANGUAGE_DONTKNOW
                                                               ? FindLanguageTable(systemLanguage)
                                                               : nullptr;
                                   if (!source)
                                       source = FindLanguageTable(International::GetNeutralLanguage(0));
                                   if (!source)
                                       source = FindLanguageTable(9);
                                   // A copy is needed because m_language becomes 0 and the system
                                   // table is deleted on its own; the source still belongs to its
                                   // entry.
                                   LanguageTable* table =
                                       source ? new LanguageTable(*source) : new LanguageTable;
                                   table->m_language = 0;
                                   return table;
                               });
}

FormatTable* FindFormatTable(USHORT id)
{
    return Find<FormatTable>(FormatList(), id, &FillFormatTable,
                             []
                             {
                                 const USHORT systemLanguage = GetSystemFormatLanguage(0xFFFF);
                                 FormatTable* source = systemLanguage != LANGUAGE_DONTKNOW
                                                           ? FindFormatTable(systemLanguage)
                                                           : nullptr;
                                 if (!source)
                                     source = FindFormatTable(International::GetNeutralLanguage(0));
                                 if (!source)
                                     source = FindFormatTable(1033);
                                 FormatTable* table = source ? new FormatTable(*source) : new FormatTable;
                                 table->m_language = 0;
                                 // Called on the finished copy, so that nothing it writes is
                                 // overwritten by the source's formats.
                                 ReadSystemFormatSettings(0, table);
                                 return table;
                             });
}

void UpdateSystemTables()
{
    LanguageList();
    FormatList();
    ForgetSystemSettings();
}

void FreeIntlLists(IntlTableLists* lists)
{
    // The heads are stored without their type, so each must be cast back to the entry type it was
    // built with before anything is deleted.
    FreeList(static_cast<LanguageEntry*>(lists->languageList));
    FreeList(static_cast<FormatEntry*>(lists->formatList));
    // With the heads cleared, a later LanguageList or FormatList call on this record builds a new
    // list instead of using freed entries.
    lists->languageList = lists->formatList = nullptr;
}
} // namespace tools::detail
