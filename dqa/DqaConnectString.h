// Connection strings of data sources: the key table with its defaults, the keys each driver
// allows, and the conversion between a string and the item set the data-source dialogs edit
// (which-ids = key ids, pool "dummy" 1-26). Values that hold ';' or quotes are written quoted,
// so no value of a dialog can add a pair of its own.
#pragma once

#include "tools/Types.h"
#include "tools/text/String.h"

class FwItemPool;
class FwItemSet;

enum DqaConnectKeyId : USHORT
{
    DQA_KEY_TYP = 1,
    DQA_KEY_DSN = 2,
    DQA_KEY_UID = 3,
    DQA_KEY_PWD = 4,
    DQA_KEY_CHARSET = 5,
    DQA_KEY_FIX = 6,
    DQA_KEY_HDR = 7,
    DQA_KEY_DEL = 8,
    DQA_KEY_STR = 9,
    DQA_KEY_DATEDIR = 10,
    DQA_KEY_DATESEP = 11,
    DQA_KEY_DATEZERO = 12,
    DQA_KEY_DATEFOUR = 13,
    DQA_KEY_TIMEDEL = 14,
    DQA_KEY_DECDEL = 15,
    DQA_KEY_ISDIR = 16,
    DQA_KEY_OPTIONS = 17,
    DQA_KEY_TABLE = 18,
    DQA_KEY_PWDSAVE = 19,
    DQA_KEY_DBASE4 = 20,
    DQA_KEY_DELETED = 21,
    DQA_KEY_NAME = 22,          // the data source's name (no key)
    DQA_KEY_NAME_EDITABLE = 23, // whether the dialog may change it (no key)
    DQA_KEY_FETCHALL = 24,
    DQA_KEY_MAXROWS = 25,
    DQA_KEY_THODEL = 26,
    DQA_KEY_FIRST = 1,
    DQA_KEY_LAST = 26
};

struct DqaConnectKey
{
    const char* key;
    USHORT id;
};

namespace DqaConnectString
{
// The key table in its order (also the order of a written string); count entries.
const DqaConnectKey* GetKeyTable(USHORT& count);
// "ODBC;DBF;TXT;DB2;WSQL;FMK".
const char* GetDriverList();
// 1-based position of the type in the driver list (without case), 0 for none.
USHORT GetDriverTypeIndex(const String& type);
bool IsOptionForDriverType(USHORT driver, USHORT id);

// The pool "dummy" with the 26 defaults; one for the process.
FwItemPool& GetPool();
void ParseConnectString(const String& connect, FwItemSet& set);
// A key's value in the set (or the pool's default): a text, a flag, a character code; empty,
// false or 0 when the item is of another kind.
String GetText(const FwItemSet& set, USHORT id);
bool GetFlag(const FwItemSet& set, USHORT id);
USHORT GetCharacter(const FwItemSet& set, USHORT id);
String BuildConnectString(const FwItemSet& set);
} // namespace DqaConnectString
