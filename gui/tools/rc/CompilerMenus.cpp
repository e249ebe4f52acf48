// The menu forms (menus with their items and sub-menus), accelerators with their items, key
// codes, and the application record.
#include "gui/tools/rc/Compiler.h"

#include <algorithm>
#include <map>

namespace lurc
{
namespace
{
// Turns the source text of menus, accelerators, key codes and the application record into record
// bytes. The body readers take fields in source order, hold them back, and write them in record
// order after the closing brace, because the flags or counts that lead the bytes are known only
// then. Items of menus and accelerators go through AppendItem, which gives them a header and
// counts them. Bodies recurse through ReadNested, as a menu item may hold a menu and an
// accelerator item an accelerator; a Nesting object in both body readers bounds the depth. All
// readers share the current token m_tok, so each must leave it just past what it has read.
const std::vector<Named>& KeyNames()
{
    static const std::vector<Named> names = []
    {
        std::vector<Named> n;
        // Literals live as long as the program, so Named may point straight at them; the names
        // built at run time below need storage of their own.
        static const char* const digits[] = {"KEY_0", "KEY_1", "KEY_2", "KEY_3", "KEY_4",
                                             "KEY_5", "KEY_6", "KEY_7", "KEY_8", "KEY_9"};
        // Digits start at 256: KEY_7 is 256 + 7 = 263.
        for (int i = 0; i < 10; ++i)
            n.push_back({digits[i], 256 + i});
        // Named keeps a bare pointer, so the built strings must outlive this lambda and must not
        // move. Static arrays of fixed size give both; a growing vector of strings could leave the
        // pointers dangling.
        static std::string letters[26], functions[24];
        for (int i = 0; i < 26; ++i)
        {
            // Letters start at 512: i = 2 gives KEY_C with 514.
            letters[i] = std::string("KEY_") + static_cast<char>('A' + i);
            n.push_back({letters[i].c_str(), 512 + i});
        }
        for (int i = 0; i < 24; ++i)
        {
            // Names count from 1 but values from 0, so KEY_F1 is 768 and KEY_F24 is 791.
            functions[i] = "KEY_F" + std::to_string(i + 1);
            n.push_back({functions[i].c_str(), 768 + i});
        }
        // Every key value stays below 0x1000 and the three modifiers are single bits from there
        // up, so a key and its modifiers can share one number until ReadKeyCode parts them.
        const Named others[] = {
            {"KEY_DOWN", 1024},     {"KEY_UP", 1025},       {"KEY_LEFT", 1026},    {"KEY_RIGHT", 1027},
            {"KEY_HOME", 1028},     {"KEY_END", 1029},      {"KEY_PAGEUP", 1030},  {"KEY_PAGEDOWN", 1031},
            {"KEY_RETURN", 1280},   {"KEY_ESCAPE", 1281},   {"KEY_TAB", 1282},     {"KEY_BACKSPACE", 1283},
            {"KEY_SPACE", 1284},    {"KEY_INSERT", 1285},   {"KEY_DELETE", 1286},  {"KEY_ADD", 1287},
            {"KEY_SUBTRACT", 1288}, {"KEY_MULTIPLY", 1289}, {"KEY_DIVIDE", 1290},  {"KEY_POINT", 1291},
            {"KEY_COMMA", 1292},    {"KEY_LESS", 1293},     {"KEY_GREATER", 1294}, {"KEY_EQUAL", 1295},
            {"KEY_SHIFT", 0x1000},  {"KEY_MOD1", 0x2000},   {"KEY_MOD2", 0x4000},
        };
        n.insert(n.end(), std::begin(others), std::end(others));
        return n;
    }();
    return names;
}

// Values must start at 1: ReadKeyCode takes 0 to mean that no function was found.
const Named kFunctions[] = {
    {"KEYFUNC_NEW", 1},         {"KEYFUNC_OPEN", 2},    {"KEYFUNC_SAVE", 3},  {"KEYFUNC_SAVEAS", 4},
    {"KEYFUNC_PRINT", 5},       {"KEYFUNC_CLOSE", 6},   {"KEYFUNC_QUIT", 7},  {"KEYFUNC_CUT", 8},
    {"KEYFUNC_COPY", 9},        {"KEYFUNC_PASTE", 10},  {"KEYFUNC_UNDO", 11}, {"KEYFUNC_REDO", 12},
    {"KEYFUNC_DELETE", 13},     {"KEYFUNC_REPEAT", 14}, {"KEYFUNC_FIND", 15}, {"KEYFUNC_FINDBACKWARD", 16},
    {"KEYFUNC_PROPERTIES", 17},
};

const std::vector<Named>& ItemBitNames()
{
    static const std::vector<Named> names = {{"MIB_RADIOCHECK", 0x0002}, {"MIB_AUTOCHECK", 0x0004}};
    return names;
}

// Ids of the items of one body, each once.
void AddItemId(std::vector<long long>& ids, long long id, int line, const char* what)
{
    // The caller passes the line of the item, because the current token has already moved on past
    // the id.
    for (long long seen : ids)
        if (seen == id)
            throw Failure{"line " + std::to_string(line) + ": " + what + " " + std::to_string(id) +
                          " given twice"};
    ids.push_back(id);
}
} // namespace

void Compiler::AppendItem(Bytes& items, long long& count, std::uint16_t type, long long id, int line,
                          const Bytes& own)
{
    // Both callers limit the id to 0x7FFF, so the cast to a word loses nothing.
    Append(items, WithHeader(static_cast<std::uint16_t>(id), type, own, {}, line));
    // The count is later written as one word: 65535 items pass, the next one is refused.
    if (++count > 0xFFFF)
        Fail("more items than a word counts");
}

// Key value, modifier bits, standard function: a function name alone, or key names, modifiers
// and numbers joined by '|'.
Bytes Compiler::ReadKeyCode()
{
    long long key = 0, function = 0;
    // rfind with position 0 looks for the prefix at the start of the name alone.
    if (m_tok.kind == Tok::Name && m_tok.text.rfind("KEYFUNC_", 0) == 0)
    {
        for (const Named& f : kFunctions)
            if (m_tok.text == f.name)
                function = f.value;
        if (!function)
            Fail("keyCode: unknown function " + m_tok.text);
        // The token is left only after the lookup, as the message above still needs its text.
        // Nothing after the function name is read here, so '|' cannot join it to a key.
        Advance();
    }
    else
        key = Bits("keyCode", KeyNames(), 0x7FFF);
    Bytes own;
    // The two masks together cover 0x7FFF, the limit given to Bits, so no bit is lost.
    // KEY_MOD1|KEY_C is 0x2000 | 0x0202 = 0x2202 and gives the words 0x0202, 0x2000 and 0.
    PutWord(own, key & 0x0FFF);
    PutWord(own, key & 0x7000);
    PutWord(own, function);
    return own;
}

// Flags; by bit 0 the item count and the item records; by bit 1 the title; by bit 2 the
// default item's id.
Bytes Compiler::ReadMenuBody()
{
    // Held for the whole body, so that the depth drops again on return and on a thrown Failure
    // alike.
    const Nesting nesting(*this);
    Expect(Tok::Open, "'{'");
    std::vector<std::string> given;
    // Ids are compared within this body alone; a sub-menu starts a list of its own.
    std::vector<long long> ids;
    Bytes items;
    // -1 stands for no default item, since 0 is a value the source may give.
    long long count = 0, defaultItem = -1;
    std::string title;
    while (m_tok.kind == Tok::Name)
    {
        const std::string name = m_tok.text;
        Advance();
        if (name == "MenuItem")
        {
            const int line = m_tok.line;
            const long long id = Number(0, 0x7FFF, "id");
            if (id) // separators may all be 0
                AddItemId(ids, id, line, "menu item");
            AppendItem(items, count, 285, id, line, ReadMenuItem(id));
            continue;
        }
        // MenuItem was handled above, so a name with a capital here is some other record and gets
        // its own message.
        if (IsRecordName(name))
            Fail("a menu holds MenuItem records, not " + name);
        Once(given, name);
        if (name == "title")
            title = Text("title");
        else if (name == "defaultItem")
            defaultItem = Number(0, 0xFFFF, "defaultItem");
        else
            Fail("Menu has no field " + name);
    }
    Expect(Tok::Close, "a field, a MenuItem or '}'");
    // Asks whether the field was given, not whether the text is empty: an empty title still sets
    // its bit and is written.
    const bool hasTitle = std::find(given.begin(), given.end(), "title") != given.end();
    Bytes own;
    // Three items and a default item without a title give 0x1 | 0x4 = 0x5, then the word 3, the
    // items and the default id. An empty body gives the single word 0.
    PutWord(own, (count ? 0x1 : 0) | (hasTitle ? 0x2 : 0) | (defaultItem >= 0 ? 0x4 : 0));
    if (count)
    {
        PutWord(own, count);
        Append(own, items);
    }
    if (hasTitle)
        PutText(own, title);
    if (defaultItem >= 0)
        PutWord(own, defaultItem);
    return own;
}

// Flags, then the fields given in the order of their bits, except that the sub-menu (0x0100)
// comes last, after checked (0x0200) and disabled (0x0400).
Bytes Compiler::ReadMenuItem(long long id)
{
    Expect(Tok::Open, "'{'");
    std::vector<std::string> given;
    // Keyed by flag bit. An entry's presence is what marks the field as given, so `disabled 0`
    // still sets 0x0400 and writes a zero word.
    std::map<unsigned, Bytes> fields;
    while (m_tok.kind == Tok::Name)
    {
        const std::string name = m_tok.text;
        Once(given, name);
        Advance();
        if (name == "separator")
            PutWord(fields[0x0001], Flag("separator"));
        else if (name == "bits")
            PutWord(fields[0x0004], Bits("bits", ItemBitNames(), 0xFFFF));
        else if (name == "text")
            PutText(fields[0x0008], Text("text"));
        else if (name == "bitmap")
            fields[0x0010] = ReadNested(275);
        else if (name == "helpText")
            PutText(fields[0x0020], Text("helpText"));
        else if (name == "helpId")
            PutLong(fields[0x0040], LongValue("helpId"));
        else if (name == "keyCode")
        {
            // Taken before the call: the order in which arguments are evaluated is not fixed, and
            // ReadKeyCode moves the token on.
            const int line = m_tok.line;
            fields[0x0080] = WithHeader(0, 287, ReadKeyCode(), {}, line);
        }
        else if (name == "menu")
            fields[0x0100] = ReadNested(284);
        else if (name == "checked")
            PutWord(fields[0x0200], Flag("checked"));
        else if (name == "disabled")
            PutWord(fields[0x0400], Flag("disabled"));
        else
            Fail("MenuItem has no field " + name);
    }
    Expect(Tok::Close, "a field or '}'");
    // A separator needs no id; every other item carries the id it was given.
    const bool separator = fields.count(0x0001) && fields[0x0001][0];
    // `separator 0` counts as an ordinary item and gets its id too. The test above reads the first
    // byte of the word, so it relies on the low byte being written first.
    if (!separator)
        PutWord(fields[0x0002], id);
    return Flagged(fields,
                   {0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040, 0x0080, 0x0200, 0x0400, 0x0100});
}

// The text, the item count, then the item records.
Bytes Compiler::ReadAcceleratorBody()
{
    const Nesting nesting(*this);
    Expect(Tok::Open, "'{'");
    std::vector<std::string> given;
    std::vector<long long> ids;
    Bytes items;
    long long count = 0;
    std::string text;
    while (m_tok.kind == Tok::Name)
    {
        const std::string name = m_tok.text;
        Advance();
        if (name == "AcceleratorItem" || name == "key")
        {
            const int line = m_tok.line;
            const long long id = Number(0, 0x7FFF, "id");
            // Unlike in a menu, id 0 is checked as well and may occur once.
            AddItemId(ids, id, line, "accelerator item");
            AppendItem(items, count, 283, id, line, ReadAcceleratorItem(id, name == "key"));
            continue;
        }
        if (IsRecordName(name))
            Fail("an accelerator holds AcceleratorItem records, not " + name);
        Once(given, name);
        if (name == "text")
            text = Text("text");
        else
            Fail("Accelerator has no field " + name);
    }
    Expect(Tok::Close, "a field, an item or '}'");
    // There is no flag word here: an empty body still writes an empty text and a count of 0.
    Bytes own;
    PutText(own, text);
    PutWord(own, count);
    Append(own, items);
    return own;
}

// Flags (0x0001 a linked accelerator follows, 0x0002 a key code follows), the item id, the
// disabled word, the key code, the linked accelerator. `key ID KEYCODE` is an item of a key alone.
Bytes Compiler::ReadAcceleratorItem(long long id, bool shorthand)
{
    // Empty means not given; a record that was read has at least its header, so the two cannot be
    // confused.
    Bytes key, linked;
    long long disabled = 0;
    if (shorthand)
    {
        const int line = m_tok.line;
        key = WithHeader(0, 287, ReadKeyCode(), {}, line);
    }
    else
    {
        Expect(Tok::Open, "'{'");
        std::vector<std::string> given;
        while (m_tok.kind == Tok::Name)
        {
            const std::string name = m_tok.text;
            Once(given, name);
            Advance();
            const int line = m_tok.line;
            if (name == "keyCode")
                key = WithHeader(0, 287, ReadKeyCode(), {}, line);
            else if (name == "disabled")
                disabled = Flag("disabled");
            else if (name == "accelerator")
                linked = ReadNested(282);
            else
                Fail("AcceleratorItem has no field " + name);
        }
        Expect(Tok::Close, "a field or '}'");
    }
    Bytes own;
    // The disabled word has no flag and is written even when not given, as 0. A `key` item thus
    // gives 0x2, its id, 0 and the key code record.
    PutWord(own, (linked.empty() ? 0 : 0x1) | (key.empty() ? 0 : 0x2));
    PutWord(own, id);
    PutWord(own, disabled);
    // The key code goes first although its bit is the higher one.
    Append(own, key);
    Append(own, linked);
    return own;
}

// Flags, then by 0x0001 the icon, 0x0002 the font, 0x0004 the menu bar, 0x0008 the language
// settings (each a record), 0x0010 the 3D look word.
Bytes Compiler::ReadApplication()
{
    Expect(Tok::Open, "'{'");
    std::vector<std::string> given;
    std::map<unsigned, Bytes> fields;
    while (m_tok.kind == Tok::Name)
    {
        const std::string name = m_tok.text;
        Once(given, name);
        Advance();
        if (name == "icon")
            fields[0x01] = ReadNested(274);
        else if (name == "font")
            fields[0x02] = ReadNestedForm("Font");
        else if (name == "menu")
            fields[0x04] = ReadNested(284);
        else if (name == "international")
            fields[0x08] = ReadNestedForm("International");
        else if (name == "look")
            PutWord(fields[0x10], Flag("look"));
        else
            Fail("Application has no field " + name);
    }
    Expect(Tok::Close, "a field or '}'");
    // With no field given, the result is the flag word 0 alone.
    return Flagged(fields, {0x01, 0x02, 0x04, 0x08, 0x10});
}
} // namespace lurc
