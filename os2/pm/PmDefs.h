// Presentation Manager types, message numbers and constants, with their documented values.
// Message parameters and results are pointer-sized (os2/Os2Types.h); the helpers below pack and
// unpack them the way the 32-bit system did.
#pragma once

#include "os2/Os2Types.h"

using HATOMTBL = LHANDLE;
using ATOM = ULONG;
using ERRORID = ULONG;
using PFNWP = MRESULT (*)(HWND, ULONG, MPARAM, MPARAM);
using PHWND = HWND*;

// Presentation Manager counts y upward from the bottom left corner, so a larger y is higher on the
// screen.
struct POINTL
{
    LONG x;
    LONG y;
};
using PPOINTL = POINTL*;

// With y counted upward, yBottom is the smaller of the two vertical edges: the height is yTop -
// yBottom, the width xRight - xLeft.
struct RECTL
{
    LONG xLeft;
    LONG yBottom;
    LONG xRight;
    LONG yTop;
};
using PRECTL = RECTL*;

struct QMSG
{
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
    ULONG reserved;
};
using PQMSG = QMSG*;

// Window position record (kept by programs that save and restore a frame position).
struct SWP
{
    ULONG fl;
    // Height comes before width and y before x, so an initializer without field names must follow
    // that order.
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    HWND hwndInsertBehind;
    HWND hwnd;
    ULONG ulReserved1;
    ULONG ulReserved2;
};
using PSWP = SWP*;

// What WM_CREATE carries in its second parameter.
struct CREATESTRUCT
{
    PVOID pPresParams;
    // Data for the window's own class, untyped here: the creator and the window procedure must
    // agree on what it points to.
    PVOID pCtlData;
    ULONG id;
    HWND hwndInsertBehind;
    HWND hwndOwner;
    // The same reversed order as in SWP: cy, cx, y, x.
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    ULONG flStyle;
    PCSZ pszText;
    PCSZ pszClass;
    HWND hwndParent;
};
using PCREATESTRUCT = CREATESTRUCT*;

// Parameter packing.
inline MPARAM MPVOID = nullptr;
// The const is dropped because a message parameter is an untyped pointer; a receiver must not
// write through it when the sender's object is const.
inline MPARAM MPFROMP(const void* p)
{
    return const_cast<void*>(p);
}
inline MPARAM MPFROMHWND(HWND h)
{
    return reinterpret_cast<MPARAM>(h);
}
// Widening goes through an unsigned type and fills with zeros. A negative LONG therefore arrives
// as a large positive number, and the receiver must cast LONGFROMMP back to LONG to get its sign.
inline MPARAM MPFROMLONG(ULONG l)
{
    return reinterpret_cast<MPARAM>(static_cast<std::uintptr_t>(l));
}
inline MPARAM MPFROMSHORT(USHORT s)
{
    return reinterpret_cast<MPARAM>(static_cast<std::uintptr_t>(s));
}
// Packs lo into bits 0 to 15 and hi into bits 16 to 31: (1, 2) becomes 0x00020001. The cast before
// the shift matters, since a USHORT would be promoted to a signed int, which a hi of 0x8000 or
// more would overflow.
inline MPARAM MPFROM2SHORT(USHORT lo, USHORT hi)
{
    return MPFROMLONG(static_cast<ULONG>(lo) | (static_cast<ULONG>(hi) << 16));
}
inline PVOID PVOIDFROMMP(MPARAM mp)
{
    return mp;
}
// Keeps the full width of the parameter, so a handle should come out here and not through
// LONGFROMMP.
inline HWND HWNDFROMMP(MPARAM mp)
{
    return reinterpret_cast<HWND>(mp);
}
// Keeps only what fits a ULONG. A pointer sent with MPFROMP can lose its upper half here on a
// 64-bit system; PVOIDFROMMP gives it back whole.
inline ULONG LONGFROMMP(MPARAM mp)
{
    return static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(mp));
}
// The low half: 1 for 0x00020001. It is unsigned, so a packed coordinate of -1 reads as 65535
// until it is cast to a signed 16-bit type.
inline USHORT SHORT1FROMMP(MPARAM mp)
{
    return static_cast<USHORT>(LONGFROMMP(mp));
}
// The high half: 2 for 0x00020001. Bits above the 32 packed ones are cut off before the shift.
inline USHORT SHORT2FROMMP(MPARAM mp)
{
    return static_cast<USHORT>(LONGFROMMP(mp) >> 16);
}
// Widens with zeros like MPFROMLONG, so negative answers need a cast to LONG on the caller's side.
inline MRESULT MRFROMLONG(ULONG l)
{
    return reinterpret_cast<MRESULT>(static_cast<std::uintptr_t>(l));
}
// The caller gets the bare pointer, so what it points to must outlive the window procedure that
// returns it.
inline MRESULT MRFROMP(const void* p)
{
    return const_cast<void*>(p);
}
// Leaves the high half zero, so LONGFROMMR and SHORT1FROMMR read the same number.
inline MRESULT MRFROMSHORT(USHORT s)
{
    return MRFROMLONG(s);
}
// For numbers and flags only: a returned pointer belongs in PVOIDFROMMR, which does not shorten
// it.
inline ULONG LONGFROMMR(MRESULT mr)
{
    return static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(mr));
}
inline USHORT SHORT1FROMMR(MRESULT mr)
{
    return static_cast<USHORT>(LONGFROMMR(mr));
}
inline PVOID PVOIDFROMMR(MRESULT mr)
{
    return mr;
}

// Error ids of the window manager (WinGetLastError, os2/desktop/WinError.h).
inline constexpr USHORT PMERR_INVALID_HWND = 0x1001;
inline constexpr USHORT PMERR_INVALID_HMQ = 0x1002;

// Special window handles.
inline constexpr HWND NULLHANDLE = 0;
inline constexpr HWND HWND_DESKTOP = 1;
inline constexpr HWND HWND_OBJECT = 2;
// A place in the stacking order, not a window: it goes where hwndInsertBehind is expected, as does
// HWND_BOTTOM.
inline constexpr HWND HWND_TOP = 3;
inline constexpr HWND HWND_BOTTOM = 4;

// Messages.
inline constexpr ULONG WM_NULL = 0x0000;
inline constexpr ULONG WM_CREATE = 0x0001;
inline constexpr ULONG WM_DESTROY = 0x0002;
inline constexpr ULONG WM_ENABLE = 0x0004;
inline constexpr ULONG WM_SHOW = 0x0005;
inline constexpr ULONG WM_MOVE = 0x0006;
inline constexpr ULONG WM_SIZE = 0x0007;
inline constexpr ULONG WM_ADJUSTWINDOWPOS = 0x0008;
inline constexpr ULONG WM_CALCVALIDRECTS = 0x0009;
inline constexpr ULONG WM_SETWINDOWPARAMS = 0x000A;
inline constexpr ULONG WM_QUERYWINDOWPARAMS = 0x000B;
// What WM_SETWINDOWPARAMS carries (mp1): the text a window was given.
inline constexpr ULONG WPM_TEXT = 0x0001;
inline constexpr ULONG WPM_CCHTEXT = 0x0008;
struct WNDPARAMS
{
    // WPM_ bits that tell which of the fields below count; look here before using pszText or
    // cchText.
    ULONG fsStatus;
    ULONG cchText;
    PSZ pszText;
    ULONG cbPresParams;
    PVOID pPresParams;
    ULONG cbCtlData;
    PVOID pCtlData;
};
using PWNDPARAMS = WNDPARAMS*;
inline constexpr ULONG WM_HITTEST = 0x000C;
inline constexpr ULONG WM_ACTIVATE = 0x000D;
inline constexpr ULONG WM_SETFOCUS = 0x000F;
inline constexpr ULONG WM_SETSELECTION = 0x0010;
inline constexpr ULONG WM_COMMAND = 0x0020;
inline constexpr ULONG WM_SYSCOMMAND = 0x0021;
inline constexpr ULONG WM_HELP = 0x0022;
inline constexpr ULONG WM_PAINT = 0x0023;
inline constexpr ULONG WM_TIMER = 0x0024;
inline constexpr ULONG WM_CLOSE = 0x0029;
// Ends a message loop: WinGetMsg returns FALSE when it takes this message.
inline constexpr ULONG WM_QUIT = 0x002A;
inline constexpr ULONG WM_SYSCOLORCHANGE = 0x002B;
inline constexpr ULONG WM_SYSVALUECHANGED = 0x002D;
inline constexpr ULONG WM_CONTROL = 0x0030;
inline constexpr ULONG WM_VSCROLL = 0x0031;
inline constexpr ULONG WM_HSCROLL = 0x0032;
inline constexpr ULONG WM_INITMENU = 0x0033;
inline constexpr ULONG WM_MENUSELECT = 0x0034;
inline constexpr ULONG WM_MENUEND = 0x0035;
inline constexpr ULONG WM_DRAWITEM = 0x0036;
inline constexpr ULONG WM_MEASUREITEM = 0x0037;
inline constexpr ULONG WM_CONTROLPOINTER = 0x0038;
inline constexpr ULONG WM_QUERYDLGCODE = 0x003A;
inline constexpr ULONG WM_INITDLG = 0x003B;
inline constexpr ULONG WM_MATCHMNEMONIC = 0x003D;
inline constexpr ULONG WM_FORMATFRAME = 0x0041;
inline constexpr ULONG WM_UPDATEFRAME = 0x0042;
inline constexpr ULONG WM_FOCUSCHANGE = 0x0043;
inline constexpr ULONG WM_TRACKFRAME = 0x0045;
inline constexpr ULONG WM_MINMAXFRAME = 0x0046;
inline constexpr ULONG WM_SETICON = 0x0047;
inline constexpr ULONG WM_QUERYICON = 0x0048;
inline constexpr ULONG WM_TRANSLATEACCEL = 0x004B;
inline constexpr ULONG WM_QUERYTRACKINFO = 0x004E;
inline constexpr ULONG WM_ERASEBACKGROUND = 0x004F;
inline constexpr ULONG WM_CALCFRAMERECT = 0x0053;
inline constexpr ULONG WM_QUERYFRAMECTLCOUNT = 0x0059;
inline constexpr ULONG WM_RENDERFMT = 0x0060;
inline constexpr ULONG WM_RENDERALLFMTS = 0x0061;
inline constexpr ULONG WM_DESTROYCLIPBOARD = 0x0062;
inline constexpr ULONG WM_MOUSEFIRST = 0x0070;
// Shares its number with WM_MOUSEFIRST, so a switch cannot have a case for both. The pair
// WM_MOUSEFIRST and WM_MOUSELAST is meant for range tests; WM_CHAR lies just above the range.
inline constexpr ULONG WM_MOUSEMOVE = 0x0070;
// Each button has three numbers in a row: down, up, double click. Button n goes down at
// WM_BUTTON1DOWN + 3 * (n - 1), for n = 3 at 0x0071 + 6 = 0x0077, and its double click is 2
// higher. Code that computes messages this way relies on the spacing.
inline constexpr ULONG WM_BUTTON1DOWN = 0x0071;
inline constexpr ULONG WM_BUTTON1UP = 0x0072;
inline constexpr ULONG WM_BUTTON1DBLCLK = 0x0073;
inline constexpr ULONG WM_BUTTON2DOWN = 0x0074;
inline constexpr ULONG WM_BUTTON2UP = 0x0075;
inline constexpr ULONG WM_BUTTON2DBLCLK = 0x0076;
inline constexpr ULONG WM_BUTTON3DOWN = 0x0077;
inline constexpr ULONG WM_BUTTON3UP = 0x0078;
inline constexpr ULONG WM_BUTTON3DBLCLK = 0x0079;
inline constexpr ULONG WM_MOUSELAST = 0x0079;
inline constexpr ULONG WM_CHAR = 0x007A;
inline constexpr ULONG WM_DDE_FIRST = 0x00A0;
inline constexpr ULONG WM_DDE_INITIATE = 0x00A0;
inline constexpr ULONG WM_DDE_REQUEST = 0x00A1;
inline constexpr ULONG WM_DDE_ACK = 0x00A2;
inline constexpr ULONG WM_DDE_DATA = 0x00A3;
inline constexpr ULONG WM_DDE_ADVISE = 0x00A4;
inline constexpr ULONG WM_DDE_UNADVISE = 0x00A5;
inline constexpr ULONG WM_DDE_POKE = 0x00A6;
inline constexpr ULONG WM_DDE_EXECUTE = 0x00A7;
inline constexpr ULONG WM_DDE_TERMINATE = 0x00A8;
inline constexpr ULONG WM_DDE_INITIATEACK = 0x00A9;
// Lies above the last message named here, 0x00A9, so a range test up to it also accepts the
// numbers between.
inline constexpr ULONG WM_DDE_LAST = 0x00AF;
inline constexpr ULONG BM_CLICK = 0x0120;
inline constexpr ULONG MM_QUERYITEMCOUNT = 0x0184;
inline constexpr ULONG MM_QUERYITEMTEXT = 0x018B;
inline constexpr ULONG MM_SETITEMTEXT = 0x018E;
inline constexpr ULONG MM_ITEMIDFROMPOSITION = 0x0190;
inline constexpr ULONG TBM_SETHILITE = 0x01E3;
inline constexpr ULONG TBM_QUERYHILITE = 0x01E4;
inline constexpr ULONG DM_DRAGLEAVE = 0x032D;
inline constexpr ULONG DM_DRAGOVER = 0x032E;
inline constexpr ULONG DM_DROP = 0x032F;
inline constexpr ULONG DM_ENDCONVERSATION = 0x0331;
inline constexpr ULONG DM_RENDER = 0x0333;
inline constexpr ULONG DM_PRINTOBJECT = 0x033C;
inline constexpr ULONG DM_DISCARDOBJECT = 0x033D;
inline constexpr ULONG WM_BEGINDRAG = 0x0420;
inline constexpr ULONG WM_CONTEXTMENU = 0x0424;
// Programs number their own messages from here up; the messages listed above all lie below it.
inline constexpr ULONG WM_USER = 0x1000;

// WM_COMMAND sources (low word of the second parameter).
inline constexpr USHORT CMDSRC_PUSHBUTTON = 1;
inline constexpr USHORT CMDSRC_MENU = 2;
inline constexpr USHORT CMDSRC_ACCELERATOR = 3;
inline constexpr USHORT CMDSRC_OTHER = 0;
inline constexpr USHORT DID_OK = 1;
inline constexpr USHORT DID_CANCEL = 2;

// WM_CHAR flags (low word of the first parameter) and virtual keys.
inline constexpr USHORT KC_CHAR = 0x0001;
// The KC_ bits also tell which parts of the message are filled: without this one the virtual key
// is not to be relied on, without KC_CHAR the character is not.
inline constexpr USHORT KC_VIRTUALKEY = 0x0002;
inline constexpr USHORT KC_SCANCODE = 0x0004;
inline constexpr USHORT KC_SHIFT = 0x0008;
inline constexpr USHORT KC_CTRL = 0x0010;
inline constexpr USHORT KC_ALT = 0x0020;
// WM_CHAR comes for the release of a key too; a handler that ignores this bit can act twice for
// one keystroke.
inline constexpr USHORT KC_KEYUP = 0x0040;
inline constexpr USHORT KC_PREVDOWN = 0x0080;
inline constexpr USHORT VK_BUTTON1 = 0x01;
inline constexpr USHORT VK_BUTTON2 = 0x02;
inline constexpr USHORT VK_BUTTON3 = 0x03;
inline constexpr USHORT VK_SHIFT = 0x09;
inline constexpr USHORT VK_CTRL = 0x0A;
inline constexpr USHORT VK_ALT = 0x0B;
inline constexpr USHORT VK_ESC = 0x0F;
// Fits the rule given at VK_F1: 0x20 + 10 - 1 = 0x29. The list is not in numeric order, so search
// all of it before adding a key.
inline constexpr USHORT VK_F10 = 0x29;
inline constexpr USHORT VK_BACKSPACE = 0x05;
inline constexpr USHORT VK_TAB = 0x06;
inline constexpr USHORT VK_BACKTAB = 0x07;
// The main Enter key; the one on the number pad is VK_ENTER. A control that reacts to Enter has to
// accept both, as EditText::HandleKey does.
inline constexpr USHORT VK_NEWLINE = 0x08;
inline constexpr USHORT VK_CAPSLOCK = 0x0E;
// Has a virtual key and also types a character, so code that sets virtual keys apart from typed
// text needs an exception for it.
inline constexpr USHORT VK_SPACE = 0x10;
inline constexpr USHORT VK_PAGEUP = 0x11;
inline constexpr USHORT VK_PAGEDOWN = 0x12;
inline constexpr USHORT VK_END = 0x13;
inline constexpr USHORT VK_HOME = 0x14;
inline constexpr USHORT VK_LEFT = 0x15;
inline constexpr USHORT VK_UP = 0x16;
inline constexpr USHORT VK_RIGHT = 0x17;
inline constexpr USHORT VK_DOWN = 0x18;
inline constexpr USHORT VK_INSERT = 0x1A;
inline constexpr USHORT VK_DELETE = 0x1B;
inline constexpr USHORT VK_ENTER = 0x1E;
inline constexpr USHORT VK_F1 = 0x20; // VK_F1 + n - 1 up to VK_F12

// WinPeekMsg options.
inline constexpr ULONG PM_NOREMOVE = 0;
// With PM_NOREMOVE the message stays queued, and the next call can find it again.
inline constexpr ULONG PM_REMOVE = 1;

// Window styles.
inline constexpr ULONG WS_VISIBLE = 0x80000000;
// The WS_ bits lie in the upper 16 bits, down to WS_GROUP at 0x00010000; the lower 16 are left to
// each window class for styles of its own.
inline constexpr ULONG WS_DISABLED = 0x40000000;
inline constexpr ULONG WS_CLIPCHILDREN = 0x20000000;
inline constexpr ULONG WS_CLIPSIBLINGS = 0x10000000;
inline constexpr ULONG WS_PARENTCLIP = 0x08000000;
inline constexpr ULONG WS_SAVEBITS = 0x04000000;
inline constexpr ULONG WS_SYNCPAINT = 0x02000000;
inline constexpr ULONG WS_MINIMIZED = 0x01000000;
inline constexpr ULONG WS_MAXIMIZED = 0x00800000;
inline constexpr ULONG WS_TABSTOP = 0x00020000;
inline constexpr ULONG WS_GROUP = 0x00010000;

// WinSetWindowPos flags (also the state bits of WinQueryWindowPos).
inline constexpr ULONG SWP_SIZE = 0x0001;
// The flags choose which arguments count: without SWP_MOVE the x and y are ignored, without
// SWP_SIZE the cx and cy.
inline constexpr ULONG SWP_MOVE = 0x0002;
inline constexpr ULONG SWP_ZORDER = 0x0004;
inline constexpr ULONG SWP_SHOW = 0x0008;
inline constexpr ULONG SWP_HIDE = 0x0010;
inline constexpr ULONG SWP_NOREDRAW = 0x0020;
inline constexpr ULONG SWP_NOADJUST = 0x0040;
inline constexpr ULONG SWP_ACTIVATE = 0x0080;
inline constexpr ULONG SWP_DEACTIVATE = 0x0100;
inline constexpr ULONG SWP_MINIMIZE = 0x0400;
inline constexpr ULONG SWP_MAXIMIZE = 0x0800;
inline constexpr ULONG SWP_RESTORE = 0x1000;

// Class styles.
inline constexpr ULONG CS_MOVENOTIFY = 0x00000001;
inline constexpr ULONG CS_SIZEREDRAW = 0x00000004;
inline constexpr ULONG CS_HITTEST = 0x00000008;
inline constexpr ULONG CS_PUBLIC = 0x00000010;
inline constexpr ULONG CS_FRAME = 0x00000020;
// From here on the values equal those of the WS_ styles with the same endings: CS_CLIPCHILDREN and
// WS_CLIPCHILDREN are both 0x20000000. Changing one side alone would break code that passes class
// bits on as window style.
inline constexpr ULONG CS_CLIPCHILDREN = 0x20000000;
inline constexpr ULONG CS_CLIPSIBLINGS = 0x10000000;
inline constexpr ULONG CS_PARENTCLIP = 0x08000000;
inline constexpr ULONG CS_SAVEBITS = 0x04000000;
inline constexpr ULONG CS_SYNCPAINT = 0x02000000;

// Window-word indexes below 0 (at 0 and above lie the class's own words, one pointer-sized slot
// for every 4 bytes the class asked for).
inline constexpr LONG QWS_ID = -1;
inline constexpr LONG QWL_STYLE = -2;
// Replacing this word subclasses the window; the new procedure needs the old pointer to pass on
// the messages it does not handle.
inline constexpr LONG QWP_PFNWP = -3;
inline constexpr LONG QWL_HMQ = -4;
// Frame words (dialogs keep their state there).
inline constexpr LONG QWS_FLAGS = -8;
inline constexpr LONG QWS_RESULT = -9;
// Where a minimized or maximized frame goes back to (parent coordinates).
inline constexpr LONG QWS_XRESTORE = -10;
inline constexpr LONG QWS_YRESTORE = -11;
// A width and a height, unlike the two words before, which hold a position.
inline constexpr LONG QWS_CXRESTORE = -12;
inline constexpr LONG QWS_CYRESTORE = -13;
inline constexpr LONG QWL_DEFBUTTON = -21;
inline constexpr USHORT FF_ACTIVE = 0x0002; // a frame inside another window: holds the focus
// Shares the QWS_FLAGS word with FF_ACTIVE, so set or clear it by masking and leave the other bits
// alone.
inline constexpr USHORT FF_DLGDISMISSED = 0x0010;

// WinGetClipPS clipping and WinScrollWindow flags.
inline constexpr ULONG PSF_LOCKWINDOWUPDATE = 0x0001;
inline constexpr ULONG PSF_CLIPUPWARDS = 0x0002;
inline constexpr ULONG PSF_CLIPDOWNWARDS = 0x0004;
inline constexpr ULONG PSF_CLIPSIBLINGS = 0x0008;
inline constexpr ULONG PSF_CLIPCHILDREN = 0x0010;
inline constexpr ULONG PSF_PARENTCLIP = 0x0020;
// The SW_ flags reuse the low numbers of the PSF_ flags: 0x0001 is also PSF_LOCKWINDOWUPDATE. The
// two sets belong to different calls and must not be mixed.
inline constexpr ULONG SW_SCROLLCHILDREN = 0x0001;
inline constexpr ULONG SW_INVALIDATERGN = 0x0002;

// WinQueryWindow relations.
inline constexpr LONG QW_NEXT = 0;
inline constexpr LONG QW_PREV = 1;
inline constexpr LONG QW_TOP = 2;
inline constexpr LONG QW_BOTTOM = 3;
inline constexpr LONG QW_OWNER = 4;
inline constexpr LONG QW_PARENT = 5;

// Results of WM_HITTEST and WM_CALCVALIDRECTS.
inline constexpr LONG HT_NORMAL = 0;
// Negative answers pass through MRFROMLONG as unsigned numbers, -1 as 0xFFFFFFFF, so cast
// LONGFROMMR to LONG before comparing with these.
inline constexpr LONG HT_TRANSPARENT = -1;
inline constexpr LONG HT_DISCARD = -2;
inline constexpr LONG HT_ERROR = -3;
// Unlike the HT_ values these are bits, one horizontal and one vertical side together: left and
// top give 0x0001 | 0x0008 = 0x0009.
inline constexpr ULONG CVR_ALIGNLEFT = 0x0001;
inline constexpr ULONG CVR_ALIGNBOTTOM = 0x0002;
inline constexpr ULONG CVR_ALIGNRIGHT = 0x0004;
inline constexpr ULONG CVR_ALIGNTOP = 0x0008;
inline constexpr ULONG CVR_REDRAW = 0x0010;

// WM_QUERYDLGCODE answers.
inline constexpr ULONG DLGC_ENTRYFIELD = 0x0001;
// The answers are bits and can be joined: button, push button and default together are 0x0002 |
// 0x0020 | 0x0010 = 0x0032. Test them with a mask, not for equality.
inline constexpr ULONG DLGC_BUTTON = 0x0002;
inline constexpr ULONG DLGC_RADIOBUTTON = 0x0004;
inline constexpr ULONG DLGC_STATIC = 0x0008;
inline constexpr ULONG DLGC_DEFAULT = 0x0010;
inline constexpr ULONG DLGC_PUSHBUTTON = 0x0020;

// WM_UPDATEFRAME flags.
inline constexpr ULONG FCF_TITLEBAR = 0x00000001;
inline constexpr ULONG FCF_SYSMENU = 0x00000002;
inline constexpr ULONG FCF_MENU = 0x00000004;
inline constexpr ULONG FCF_SIZEBORDER = 0x00000008;
inline constexpr ULONG FCF_MINBUTTON = 0x00000010;
inline constexpr ULONG FCF_MAXBUTTON = 0x00000020;
// Both buttons at once, 0x0010 | 0x0020. A nonzero result of masking with it means at least one of
// them, not both.
inline constexpr ULONG FCF_MINMAX = 0x00000030;
inline constexpr ULONG FCF_DLGBORDER = 0x00000100;
inline constexpr ULONG FCF_BORDER = 0x00000200;
inline constexpr ULONG FCF_SHELLPOSITION = 0x00000400;
inline constexpr ULONG FCF_TASKLIST = 0x00000800;
inline constexpr ULONG FCF_NOBYTEALIGN = 0x00001000;
inline constexpr ULONG FCF_NOMOVEWITHOWNER = 0x00002000;
inline constexpr ULONG FCF_SYSMODAL = 0x00010000;
inline constexpr ULONG FCF_SCREENALIGN = 0x00020000;

// Frame control ids.
inline constexpr USHORT FID_SYSMENU = 0x8002;
inline constexpr USHORT FID_TITLEBAR = 0x8003;
inline constexpr USHORT FID_MINMAX = 0x8004;
inline constexpr USHORT FID_MENU = 0x8005;
inline constexpr USHORT FID_CLIENT = 0x8008;

// System commands (WM_SYSCOMMAND, system-menu items).
inline constexpr USHORT SC_SIZE = 0x8000;
inline constexpr USHORT SC_MOVE = 0x8001;
// The same number as FID_SYSMENU: command and control ids overlap, and only the message or call
// they appear in tells them apart.
inline constexpr USHORT SC_MINIMIZE = 0x8002;
inline constexpr USHORT SC_MAXIMIZE = 0x8003;
inline constexpr USHORT SC_CLOSE = 0x8004;
inline constexpr USHORT SC_NEXT = 0x8005;
inline constexpr USHORT SC_SYSMENU = 0x8007;
inline constexpr USHORT SC_RESTORE = 0x8008;
inline constexpr USHORT SC_TASKMANAGER = 0x8011;

// WM_TRACKFRAME: what is tracked (the edges; all four move the rectangle).
inline constexpr ULONG TF_LEFT = 0x0001;
inline constexpr ULONG TF_TOP = 0x0002;
inline constexpr ULONG TF_RIGHT = 0x0004;
inline constexpr ULONG TF_BOTTOM = 0x0008;
// The sum of the four edges, 1 + 2 + 4 + 8 = 15. A single edge also gives a nonzero result with
// this mask, so test for a move with (fs & TF_MOVE) == TF_MOVE.
inline constexpr ULONG TF_MOVE = 0x000F;
inline constexpr ULONG TF_SETPOINTERPOS = 0x0010;
inline constexpr ULONG TF_ALLINBOUNDARY = 0x0080;

// What WinTrackRect tracks (WM_QUERYTRACKINFO fills it), in screen coordinates.
struct TRACKINFO
{
    LONG cxBorder, cyBorder;
    LONG cxGrid, cyGrid;
    LONG cxKeyboard, cyKeyboard;
    // Goes both ways: the starting rectangle before tracking, the final one afterwards.
    RECTL rclTrack;
    RECTL rclBoundary;
    // The smallest size in x and y, not a point on the screen; the maximum below is a size too.
    POINTL ptlMinTrackSize;
    POINTL ptlMaxTrackSize;
    // The TF_ flags; they decide whether edges are dragged or the whole rectangle moves.
    ULONG fs;
};
using PTRACKINFO = TRACKINFO*;
