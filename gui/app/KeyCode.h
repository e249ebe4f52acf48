// One key with its modifiers (Shift 0x1000, Ctrl 0x2000, Alt 0x4000 over a 12-bit key value),
// or a standard function that stands for every key meaning it.
#pragma once

#include "tools/Types.h"
#include "tools/text/String.h"

using KeyFuncType = ULONG;

inline constexpr USHORT KEY_CODE = 0x0FFF;
inline constexpr USHORT KEY_SHIFT = 0x1000;
inline constexpr USHORT KEY_MOD1 = 0x2000; // Ctrl
inline constexpr USHORT KEY_MOD2 = 0x4000; // Alt
inline constexpr USHORT KEY_MODTYPE = 0x7000;

inline constexpr KeyFuncType KEYFUNC_DONTKNOW = 0;
inline constexpr KeyFuncType KEYFUNC_NEW = 1;
inline constexpr KeyFuncType KEYFUNC_OPEN = 2;
inline constexpr KeyFuncType KEYFUNC_SAVE = 3;
inline constexpr KeyFuncType KEYFUNC_SAVEAS = 4;
inline constexpr KeyFuncType KEYFUNC_PRINT = 5;
inline constexpr KeyFuncType KEYFUNC_CLOSE = 6;
inline constexpr KeyFuncType KEYFUNC_QUIT = 7;
inline constexpr KeyFuncType KEYFUNC_CUT = 8;
inline constexpr KeyFuncType KEYFUNC_COPY = 9;
inline constexpr KeyFuncType KEYFUNC_PASTE = 10;
inline constexpr KeyFuncType KEYFUNC_UNDO = 11;
inline constexpr KeyFuncType KEYFUNC_REDO = 12;
inline constexpr KeyFuncType KEYFUNC_DELETE = 13;
inline constexpr KeyFuncType KEYFUNC_REPEAT = 14;
inline constexpr KeyFuncType KEYFUNC_FIND = 15;
inline constexpr KeyFuncType KEYFUNC_FINDBACKWARD = 16;
inline constexpr KeyFuncType KEYFUNC_PROPERTIES = 17;

inline constexpr USHORT RSC_KEYCODE = 287;

class KeyCode
{
public:
    KeyCode() = default;
    explicit KeyCode(USHORT code) : m_code(code) {}
    // A function above 17 is not valid: no key, function 0.
    explicit KeyCode(KeyFuncType function);
    // From the data of a key-code resource record (after its 8-byte header): key value, modifier
    // bits, function, each a 16-bit word. Fewer than 6 bytes give an empty KeyCode.
    static KeyCode FromRecord(const BYTE* data, ULONG size);

    USHORT GetFullCode() const { return m_code; }
    USHORT GetCode() const { return m_code & KEY_CODE; }
    USHORT GetModifier() const { return m_code & KEY_MODTYPE; }
    BOOL IsShift() const { return (m_code & KEY_SHIFT) != 0; }
    BOOL IsMod1() const { return (m_code & KEY_MOD1) != 0; }
    BOOL IsMod2() const { return (m_code & KEY_MOD2) != 0; }

    KeyFuncType GetFunction() const;
    // Whether the KeyCode names a standard function rather than a key.
    BOOL IsFunction() const { return m_function != 0; }
    String GetName() const;

    bool operator==(const KeyCode& other) const
    {
        return m_code == other.m_code && m_function == other.m_function;
    }

private:
    USHORT m_code = 0;
    KeyFuncType m_function = 0;
};
