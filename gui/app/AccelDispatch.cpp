// Where typed keys meet the accelerators: the key code of a WM_CHAR and the pre-translation.
#include "gui/app/Accelerator.h"
#include "gui/app/Menu.h"
#include "gui/base/LuData.h"
#include "os2/pm/WinKeys.h"

#include <cstring>

namespace
{
// Library key codes of the native virtual keys below 57 (0: none).
constexpr USHORT kVirtual[57] = {
    0,    0,    0,    0,    0,    1283, 1282, 1282, 1280, 0,    0,    0,    0,    0,    0,
    1281, 1284, 1030, 1031, 1029, 1028, 1026, 1025, 1027, 1024, 0,    1285, 1286, 0,    0,
    1280, 0,    768,  769,  770,  771,  772,  773,  774,  775,  776,  777,  778,  779,  780,
    781,  782,  783,  784,  785,  786,  787,  788,  789,  790,  791,  0};
// The order counts: a symbol's place here is added to 1287, so '+' gives 1287 and '=' at place 8
// gives 1295.
constexpr char kSymbols[] = "+-*/.,<>=";
} // namespace

// The virtual key is looked up first, a character can then override it, and the modifier bits come
// last; on FALSE `key` is left as it was.
BOOL ImplCharToKeyCode(USHORT flags, MPARAM mp2, KeyCode& key)
{
    if (flags & KC_KEYUP)
        return FALSE;
    USHORT code = 0;
    const USHORT vk = CharVKey(mp2);
    if (flags & KC_VIRTUALKEY)
        code = vk < 57 ? kVirtual[vk] : 0;
    if (flags & (KC_CHAR | KC_CTRL | KC_ALT))
    {
        const char c = static_cast<char>(CharCode(mp2) & 0xFF);
        if (c >= '0' && c <= '9')
        {
            // With Shift held, a digit that also has a virtual key code keeps that code; otherwise
            // '7' becomes 263.
            if (!(code && (flags & KC_SHIFT)))
                code = static_cast<USHORT>(256 + (c - '0'));
        }
        else if (c >= 'a' && c <= 'z')
            code = static_cast<USHORT>(512 + (c - 'a'));
        else if (c >= 'A' && c <= 'Z')
            code = static_cast<USHORT>(512 + (c - 'A'));
        else if (const char* s = c ? std::strchr(kSymbols, c) : nullptr)
            code = static_cast<USHORT>(1287 + (s - kSymbols));
    }
    if (!code)
        return FALSE;
    if (flags & KC_SHIFT)
        code |= KEY_SHIFT;
    if (flags & KC_CTRL)
        code |= KEY_MOD1;
    if (flags & KC_ALT)
        code |= KEY_MOD2;
    key = KeyCode(code);
    return TRUE;
}

BOOL ImplPreTranslateAccel(const QMSG& qmsg, BOOL onlyApp)
{
    LUDATA* d = GetLUData();
    KeyCode key;
    if (!d || qmsg.msg != WM_CHAR || !ImplCharToKeyCode(CharFlags(qmsg.mp1), qmsg.mp2, key))
        return FALSE;
    // A minimised focus frame is treated like a modal loop: mode 1 and no menu accelerators.
    if (d->focusFrameMinimized)
        onlyApp = TRUE;
    // A count of 3 is passed on as 2 repeats; 0 stays 0 instead of wrapping round.
    const UCHAR repeat = CharRepeat(qmsg.mp1);
    if (AppAccelList* list = AppAccelList::Get();
        list && list->HandleKey(onlyApp ? 1 : 0, key, static_cast<USHORT>(repeat ? repeat - 1 : 0)))
        return TRUE;
    MenuAccelTable* table = MenuAccelTable::Get();
    // Menus come second and only see keys that no registered accelerator used.
    if (onlyApp || !table || d->accelBlockingWindowActive)
        return FALSE;
    return table->Dispatch(key);
}
