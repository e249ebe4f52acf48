/*
 * Converts between a connect string of key=value pairs and an item set with one item per key. Both
 * directions first turn the typ value into a driver number, then walk the same key table and skip
 * keys that driver does not allow. Parsing gathers the pairs it did not read into the options
 * item, and building writes that item back, so unfamiliar pairs survive a round trip. The item
 * pool supplies a default for each id, of the item class the getters expect.
 */
#include "dqa/DqaConnectString.h"

#include "dqa/host/engine/DqdbKeyList.h"
#include "dqa/host/fw/FwItem.h"
#include "dqa/host/fw/FwItemPool.h"
#include "dqa/host/fw/FwItemSet.h"

#include <memory>

namespace
{
// The order matters: BuildConnectString writes in it and needs pwd to come before pwdsave, because
// the password is remembered at the first and written at the second.
const DqaConnectKey kKeys[] = {
    {"typ", DQA_KEY_TYP},           {"dsn", DQA_KEY_DSN},         {"uid", DQA_KEY_UID},
    {"pwd", DQA_KEY_PWD},           {"charset", DQA_KEY_CHARSET}, {"fix", DQA_KEY_FIX},
    {"hdr", DQA_KEY_HDR},           {"del", DQA_KEY_DEL},         {"str", DQA_KEY_STR},
    {"datedir", DQA_KEY_DATEDIR},   {"datesep", DQA_KEY_DATESEP}, {"datezero", DQA_KEY_DATEZERO},
    {"datefour", DQA_KEY_DATEFOUR}, {"timedel", DQA_KEY_TIMEDEL}, {"decdel", DQA_KEY_DECDEL},
    {"isdir", DQA_KEY_ISDIR},       {"options", DQA_KEY_OPTIONS}, {"table", DQA_KEY_TABLE},
    {"pwdsave", DQA_KEY_PWDSAVE},   {"dbase4", DQA_KEY_DBASE4},   {"deleted", DQA_KEY_DELETED},
    {"fetchall", DQA_KEY_FETCHALL}, {"maxrows", DQA_KEY_MAXROWS}, {"thodel", DQA_KEY_THODEL},
};

// Allowed ids per driver, each row ended by 0.
const USHORT kAllowed[6][17] = {
    {1, 2, 18, 3, 4, 19, 17, 5, 0},
    {1, 2, 18, 20, 21, 5, 16, 0},
    {1, 2, 18, 6, 7, 5, 8, 9, 16, 10, 11, 12, 13, 14, 15, 26, 0},
    {1, 2, 18, 24, 25, 0},
    {1, 2, 18, 0},
    {1, 2, 18, 24, 25, 0},
};

enum class Kind
{
    Text,
    Flag,
    Character,
    Other
};

// Decides which item class holds a key and how its value is read and written. An id missing here
// falls to Other, which parsing skips and leaves among the options.
Kind KindOf(USHORT id)
{
    switch (id)
    {
    case DQA_KEY_TYP:
    case DQA_KEY_DSN:
    case DQA_KEY_UID:
    case DQA_KEY_PWD:
    case DQA_KEY_CHARSET:
    case DQA_KEY_DATEDIR:
    case DQA_KEY_TABLE:
    case DQA_KEY_MAXROWS:
        return Kind::Text;
    case DQA_KEY_FIX:
    case DQA_KEY_HDR:
    case DQA_KEY_DATEZERO:
    case DQA_KEY_DATEFOUR:
    case DQA_KEY_ISDIR:
    case DQA_KEY_DBASE4:
    case DQA_KEY_DELETED:
    case DQA_KEY_FETCHALL:
        return Kind::Flag;
    case DQA_KEY_DEL:
    case DQA_KEY_STR:
    case DQA_KEY_DATESEP:
    case DQA_KEY_TIMEDEL:
    case DQA_KEY_DECDEL:
    case DQA_KEY_THODEL:
        return Kind::Character;
    default:
        return Kind::Other;
    }
}

struct Pool
{
    Pool()
    {
        // Defaults are created in ascending id order without gaps, so the item for an id sits at
        // id minus DQA_KEY_FIRST.
        for (USHORT id = DQA_KEY_FIRST; id <= DQA_KEY_LAST; ++id)
            defaults.emplace_back(MakeDefault(id));
        std::vector<FwItem*> raw;
        for (auto& item : defaults)
            raw.push_back(item.get());
        pool = std::make_unique<FwItemPool>(String("dummy"), DQA_KEY_FIRST, DQA_KEY_LAST, raw.data(), nullptr,
                                            0);
    }

    static FwItem* MakeDefault(USHORT id)
    {
        switch (id)
        {
        case DQA_KEY_TYP:
            return new FwStringItem(id, String("DBF"));
        case DQA_KEY_CHARSET:
            return new FwStringItem(id, String("IBMPC"));
        case DQA_KEY_DATEDIR:
            return new FwStringItem(id, String("DMY"));
        case DQA_KEY_MAXROWS:
            return new FwStringItem(id, String("2000"));
        case DQA_KEY_HDR:
        case DQA_KEY_DELETED:
            return new FwBoolItem(id, TRUE);
        case DQA_KEY_DEL:
            return new FwUInt16Item(id, ';');
        case DQA_KEY_STR:
            return new FwUInt16Item(id, '"');
        case DQA_KEY_DATESEP:
        case DQA_KEY_DECDEL:
            return new FwUInt16Item(id, '.');
        case DQA_KEY_TIMEDEL:
            return new FwUInt16Item(id, ':');
        case DQA_KEY_THODEL:
            return new FwUInt16Item(id, ',');
        case DQA_KEY_NAME_EDITABLE:
        case DQA_KEY_PWDSAVE:
            return new FwBoolItem(id, FALSE);
        default:
            // Every Character key needs its own case above; here it would get a string item, and
            // GetCharacter would then return 0.
            return KindOf(id) == Kind::Flag ? static_cast<FwItem*>(new FwBoolItem(id, FALSE))
                                            : static_cast<FwItem*>(new FwStringItem(id));
        }
    }

    std::vector<std::unique_ptr<FwItem>> defaults;
    // Declared after the defaults so that it is destroyed first, while the items it was given
    // still exist.
    std::unique_ptr<FwItemPool> pool;
};
} // namespace

namespace DqaConnectString
{
String GetText(const FwItemSet& set, USHORT id)
{
    // A missing item and one of another class both give the empty text, since the cast yields null
    // for either.
    const auto* item = dynamic_cast<const FwStringItem*>(set.Get(id));
    return item ? item->GetValue() : String();
}

bool GetFlag(const FwItemSet& set, USHORT id)
{
    const auto* item = dynamic_cast<const FwBoolItem*>(set.Get(id));
    return item && item->GetValue();
}

USHORT GetCharacter(const FwItemSet& set, USHORT id)
{
    const auto* item = dynamic_cast<const FwUInt16Item*>(set.Get(id));
    return item ? item->GetValue() : 0;
}

const DqaConnectKey* GetKeyTable(USHORT& count)
{
    count = static_cast<USHORT>(sizeof kKeys / sizeof kKeys[0]);
    return kKeys;
}

const char* GetDriverList()
{
    return "ODBC;DBF;TXT;DB2;WSQL;FMK";
}

USHORT GetDriverTypeIndex(const String& type)
{
    // 0 means no known driver, for an empty type as well as for an unlisted one; real drivers
    // count from 1.
    if (type.Len() == 0)
        return 0;
    const String list(GetDriverList());
    USHORT index = 1;
    USHORT start = 0;
    // The loop runs one past the last character so that the final entry, which has no semicolon
    // after it, is compared too. For "TXT" the entry spans positions 9 to 11 and the result is 3.
    for (USHORT i = 0; i <= list.Len(); ++i)
    {
        if (i == list.Len() || list[i] == ';')
        {
            const String entry(list, start, static_cast<USHORT>(i - start));
            if (entry.Len() == type.Len() && entry.ICompare(type) == 0)
                return index;
            ++index;
            start = static_cast<USHORT>(i + 1);
        }
    }
    return 0;
}

bool IsOptionForDriverType(USHORT driver, USHORT id)
{
    // Keeps driver - 1 inside the table; the bound must grow with the rows and with the driver
    // list, whose order the rows follow.
    if (driver == 0 || driver > 6)
        return false;
    for (const USHORT* p = kAllowed[driver - 1]; *p; ++p)
        if (*p == id)
            return true;
    return false;
}

FwItemPool& GetPool()
{
    // Built on the first call and kept until the program ends, so the reference stays valid for
    // callers.
    static Pool pool;
    return *pool.pool;
}

void ParseConnectString(const String& connect, FwItemSet& set)
{
    const DqdbKeyList keys(connect);
    // With an unknown type no key passes the test below, so the whole string, typ included, ends
    // up in the options.
    const USHORT driver = GetDriverTypeIndex(keys.GetText(String("typ")));
    String handled;
    for (const DqaConnectKey& record : kKeys)
    {
        if (!IsOptionForDriverType(driver, record.id))
            continue;
        const String key(record.key);
        switch (KindOf(record.id))
        {
        case Kind::Text:
            set.Put(FwStringItem(record.id, keys.GetText(key)));
            break;
        case Kind::Flag:
            set.Put(FwBoolItem(record.id, keys.GetFlag(key) ? TRUE : FALSE));
            break;
        case Kind::Character:
        {
            const String value = keys.GetText(key);
            USHORT code = 0;
            // A leading digit means a decimal character code, otherwise the first character itself
            // counts: "59" gives a semicolon, "9" gives a tab and not the digit. The BYTE cast
            // keeps characters above 127 from turning into large codes by sign extension.
            if (value.Len() != 0)
                code = value[0] >= '0' && value[0] <= '9' ? static_cast<USHORT>(keys.GetNumber(key))
                                                          : static_cast<USHORT>(static_cast<BYTE>(value[0]));
            set.Put(FwUInt16Item(record.id, code));
            break;
        }
        default:
            continue; // options and pwdsave are not read here
        }
        // Only keys actually read are listed here; a key that is not allowed for the driver
        // therefore stays in the options.
        handled += key;
        handled += ";";
    }
    // Every other pair goes on unchanged as the options.
    String options = keys.Write(handled);
    // BuildConnectString appends its own semicolon after the options, so one left here would be
    // doubled.
    if (options.Len() != 0 && options[options.Len() - 1] == ';')
        options.Erase(static_cast<USHORT>(options.Len() - 1), 1);
    set.Put(FwStringItem(DQA_KEY_OPTIONS, options));
}

String BuildConnectString(const FwItemSet& set)
{
    // An unknown type allows no key, and the result is then empty.
    const USHORT driver = GetDriverTypeIndex(GetText(set, DQA_KEY_TYP));
    // Holds no pairs; it is needed only for its QuoteValue.
    const DqdbKeyList quoting;
    String out;
    String password;
    for (const DqaConnectKey& record : kKeys)
    {
        if (!IsOptionForDriverType(driver, record.id))
            continue;
        const USHORT id = record.id;
        // Only remembered here. It reaches the result at the pwdsave entry, so a driver must allow
        // both keys for a password to be written.
        if (id == DQA_KEY_PWD)
        {
            const String text = GetText(set, id);
            if (text.Len() != 0)
                password = quoting.QuoteValue(text);
            continue;
        }
        if (id == DQA_KEY_PWDSAVE)
        {
            // The password goes at this place; without the tick only as the placeholder.
            if (password.Len() != 0)
            {
                out += "pwd=";
                out += GetFlag(set, id) ? password : String("*");
                out += ";";
            }
            continue;
        }
        if (id == DQA_KEY_OPTIONS)
        {
            const String text = GetText(set, id);
            if (text.Len() != 0)
            {
                // Written without quoting, because the text already consists of complete pairs.
                out += text;
                out += ";";
            }
            continue;
        }
        switch (KindOf(id))
        {
        case Kind::Text:
        {
            const String text = GetText(set, id);
            if (text.Len() != 0)
            {
                out += record.key;
                out += "=";
                out += quoting.QuoteValue(text);
                out += ";";
            }
            break;
        }
        case Kind::Flag:
            out += record.key;
            // Both states are written out: a set flag as the bare key, such as "hdr;", a cleared
            // one as "hdr=false;".
            out += GetFlag(set, id) ? ";" : "=false;";
            break;
        case Kind::Character:
            // Code 0 stands for no character and leaves the key out. Others are written as decimal
            // numbers, so a semicolon becomes "del=59;" and cannot be mistaken for the end of a
            // pair; parsing turns the number back into the same code.
            if (const USHORT code = GetCharacter(set, id))
            {
                out += record.key;
                out += "=";
                out += String(static_cast<ULONG>(code));
                out += ";";
            }
            break;
        default:
            break;
        }
    }
    return out;
}
} // namespace DqaConnectString
