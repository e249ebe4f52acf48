/*
 * Translates between plain key codes, standard functions and display names. A KeyCode made from a
 * function also stores that function's key from the table here, and GetFunction searches the same
 * table backwards, so a plain key resolves to the function it stands for. GetName works from the
 * key code alone and takes its words from the language table.
 */
#include "gui/app/KeyCode.h"

#include "gui/base/System.h"

namespace
{
constexpr KeyFuncType kLastFunction = 17;

// Key of each function, indexed by its value.
constexpr USHORT kFunctionKey[kLastFunction + 1] = {0,      0x220D, 0x220E, 0x2212, 0,      0x220F,
                                                    0x2303, 0x4303, 0x1506, 0x2505, 0x1505, 0x4503,
                                                    0x5503, 0x0506, 0,      0x2205, 0x3205, 0x4500};

struct AlsoKey
{
    USHORT code;
    KeyFuncType function;
};
// Second keys, tried after the main table. 0x2217 is Ctrl (0x2000) with key 0x217 = 535, the 24th
// letter, so Ctrl+X means cut just as 0x1506 does.
constexpr AlsoKey kAlsoKeys[] = {
    {0x2217, KEYFUNC_CUT}, {0x2202, KEYFUNC_COPY}, {0x2215, KEYFUNC_PASTE}, {0x2219, KEYFUNC_UNDO}};

// Language-table entries of the named keys 1024-1031 and 1280-1286.
constexpr USHORT kCursorText[8] = {4, 3, 5, 6, 7, 8, 9, 10};  // down, up, left, right, home, end, pgup, pgdn
constexpr USHORT kEditText[7] = {11, 12, 13, 14, 15, 16, 17}; // enter, esc, tab, bksp, space, ins, del
constexpr char kSymbols[] = "+-*/.,<>=";

// Reads the low byte first, whatever the alignment of the data.
USHORT Word(const BYTE* p)
{
    return static_cast<USHORT>(p[0] | (p[1] << 8));
}
} // namespace

KeyCode::KeyCode(KeyFuncType function)
{
    if (function <= kLastFunction)
    {
        m_function = function;
        m_code = kFunctionKey[function];
    }
}

KeyCode KeyCode::FromRecord(const BYTE* data, ULONG size)
{
    if (!data || size < 6)
        return KeyCode();
    const USHORT key = Word(data);
    const USHORT modifiers = Word(data + 2);
    const USHORT function = Word(data + 4);
    // A nonzero function wins and the record's key and modifiers are dropped, even when the
    // function is above 17 and the result is empty.
    if (function)
        return KeyCode(static_cast<KeyFuncType>(function));
    return KeyCode(static_cast<USHORT>(key | modifiers));
}

KeyFuncType KeyCode::GetFunction() const
{
    if (m_function)
        return m_function;
    // Functions without a key hold 0 in the table, so searching for code 0 would wrongly find
    // function 4.
    if (m_code == 0)
        return 0;
    for (KeyFuncType f = 1; f <= kLastFunction; ++f)
        if (kFunctionKey[f] == m_code)
            return f;
    for (const AlsoKey& a : kAlsoKeys)
        if (a.code == m_code)
            return a.function;
    return 0;
}

String KeyCode::GetName() const
{
    const char* const* texts = GetLanguageTexts(0);
    String name;
    if (IsShift())
        name += texts[0];
    if (IsMod1())
    {
        if (name.Len())
            name += '+';
        name += texts[1];
    }
    if (IsMod2())
    {
        if (name.Len())
            name += '+';
        name += texts[2];
    }
    const USHORT key = GetCode();
    String keyName;
    if (key >= 256 && key <= 265)
        keyName = String(static_cast<char>('0' + key - 256));
    else if (key >= 512 && key <= 537)
        keyName = String(static_cast<char>('A' + key - 512));
    else if (key >= 768 && key <= 793)
    {
        keyName = "F";
        keyName += static_cast<USHORT>(key - 767);
    }
    else if (key >= 1024 && key <= 1031)
        keyName = texts[kCursorText[key - 1024]];
    else if (key >= 1280 && key <= 1286)
        keyName = texts[kEditText[key - 1280]];
    else if (key >= 1287 && key <= 1295)
        keyName = String(kSymbols[key - 1287]);
    // A key value outside the ranges leaves only the modifiers, without a trailing plus.
    if (keyName.Len())
    {
        if (name.Len())
            name += '+';
        name += keyName;
    }
    return name;
}
