// The system's standard controls: push buttons, radio buttons and check boxes "#3", statics
// "#5", entry fields "#6", multi-line entry fields "#10", list boxes "#7", combo boxes "#2"
// (an entry field "#6" and a list "#7" of their own), scroll bars "#8" and notebooks "#40".
//
// Each draws itself plainly, keeps its state and tells its owner: WM_CONTROL (mp1 id and
// notification code, mp2 the control), push buttons WM_COMMAND (mp1 id, mp2 CMDSRC_PUSHBUTTON
// and TRUE for a mouse click), scroll bars WM_VSCROLL or WM_HSCROLL (mp1 id, mp2 position and
// SB_ code). Every control answers WM_QUERYDLGCODE with its DLGC_ bits and WM_MATCHMNEMONIC
// (mp1 the character) with TRUE when its text marks that character with "~". Moving the mouse
// over a control asks its owner for the pointer with WM_CONTROLPOINTER (mp1 id, mp2 the
// arrow); the answer is set.
#pragma once

#include "os2/pm/PmDefs.h"

inline constexpr PCSZ WC_COMBOBOX = "#2";
inline constexpr PCSZ WC_BUTTON = "#3";
inline constexpr PCSZ WC_STATIC = "#5";
inline constexpr PCSZ WC_ENTRYFIELD = "#6";
inline constexpr PCSZ WC_LISTBOX = "#7";
inline constexpr PCSZ WC_SCROLLBAR = "#8";
inline constexpr PCSZ WC_MLE = "#10";
inline constexpr PCSZ WC_NOTEBOOK = "#40";

inline constexpr ULONG DLGC_CHECKBOX = 0x0040;
inline constexpr ULONG DLGC_SCROLLBAR = 0x0080;
inline constexpr ULONG DLGC_MLE = 0x0400;

// Buttons. The low four bits choose the kind.
inline constexpr ULONG BS_PUSHBUTTON = 0;
inline constexpr ULONG BS_CHECKBOX = 1;
inline constexpr ULONG BS_AUTOCHECKBOX = 2;
inline constexpr ULONG BS_RADIOBUTTON = 3;
inline constexpr ULONG BS_AUTORADIOBUTTON = 4;
inline constexpr ULONG BS_3STATE = 5;
inline constexpr ULONG BS_AUTO3STATE = 6;
inline constexpr ULONG BS_USERBUTTON = 7;
inline constexpr ULONG BS_PRIMARYSTYLES = 0x000F;
inline constexpr ULONG BS_HELP = 0x0100;
inline constexpr ULONG BS_NOPOINTERFOCUS = 0x0800;
inline constexpr ULONG BS_DEFAULT = 0x0400;
inline constexpr ULONG BM_QUERYCHECKINDEX = 0x0121;
inline constexpr ULONG BM_QUERYHILITE = 0x0122;
inline constexpr ULONG BM_SETHILITE = 0x0123;
inline constexpr ULONG BM_QUERYCHECK = 0x0124;
inline constexpr ULONG BM_SETCHECK = 0x0125;
inline constexpr ULONG BM_SETDEFAULT = 0x0126;
inline constexpr USHORT BN_CLICKED = 1;
inline constexpr USHORT BN_DBLCLICKED = 2;
inline constexpr USHORT BN_PAINT = 3;

// Statics.
inline constexpr ULONG SS_TEXT = 0x0001;
inline constexpr ULONG SS_GROUPBOX = 0x0002;
inline constexpr ULONG SS_ICON = 0x0003;
inline constexpr ULONG SS_BITMAP = 0x0004;
inline constexpr ULONG SS_FGNDRECT = 0x0005;
inline constexpr ULONG SS_HALFTONERECT = 0x0006;
inline constexpr ULONG SS_BKGNDRECT = 0x0007;
inline constexpr ULONG SS_FGNDFRAME = 0x0008;
inline constexpr ULONG SS_SYSICON = 0x000B;
inline constexpr ULONG SM_SETHANDLE = 0x0100;
inline constexpr ULONG SM_QUERYHANDLE = 0x0101;

// Entry fields.
inline constexpr ULONG ES_LEFT = 0x0000;
inline constexpr ULONG ES_CENTER = 0x0001;
inline constexpr ULONG ES_RIGHT = 0x0002;
inline constexpr ULONG ES_AUTOSCROLL = 0x0004;
inline constexpr ULONG ES_MARGIN = 0x0008;
inline constexpr ULONG ES_AUTOTAB = 0x0010;
inline constexpr ULONG ES_READONLY = 0x0020;
inline constexpr ULONG ES_COMMAND = 0x0040;
inline constexpr ULONG ES_UNREADABLE = 0x0080;
inline constexpr ULONG EM_QUERYCHANGED = 0x0140;
inline constexpr ULONG EM_QUERYSEL = 0x0141;
inline constexpr ULONG EM_SETSEL = 0x0142;
inline constexpr ULONG EM_SETTEXTLIMIT = 0x0143;
inline constexpr ULONG EM_CUT = 0x0144;
inline constexpr ULONG EM_COPY = 0x0145;
inline constexpr ULONG EM_CLEAR = 0x0146;
inline constexpr ULONG EM_PASTE = 0x0147;
inline constexpr ULONG EM_QUERYFIRSTCHAR = 0x0148;
inline constexpr ULONG EM_SETFIRSTCHAR = 0x0149;
inline constexpr ULONG EM_QUERYREADONLY = 0x014A;
inline constexpr ULONG EM_SETREADONLY = 0x014B;
inline constexpr ULONG EM_SETINSERTMODE = 0x014C;
inline constexpr USHORT EN_SETFOCUS = 0x0001;
inline constexpr USHORT EN_KILLFOCUS = 0x0002;
inline constexpr USHORT EN_CHANGE = 0x0004;
inline constexpr USHORT EN_SCROLL = 0x0008;
inline constexpr USHORT EN_MEMERROR = 0x0010;
inline constexpr USHORT EN_OVERFLOW = 0x0020;
inline constexpr USHORT EN_INSERTMODETOGGLE = 0x0040;

// List boxes. Item indexes are SHORTs; LIT_ values stand for "none", "first" and "end".
inline constexpr ULONG LS_MULTIPLESEL = 0x0001;
inline constexpr ULONG LS_OWNERDRAW = 0x0002;
inline constexpr ULONG LS_NOADJUSTPOS = 0x0004;
inline constexpr ULONG LS_HORZSCROLL = 0x0008;
inline constexpr ULONG LS_EXTENDEDSEL = 0x0010;
inline constexpr SHORT LIT_MEMERROR = -2;
inline constexpr SHORT LIT_ERROR = -3;
inline constexpr SHORT LIT_NONE = -1;
inline constexpr SHORT LIT_FIRST = -1;
inline constexpr SHORT LIT_END = -1;
inline constexpr SHORT LIT_SORTASCENDING = -2;
inline constexpr SHORT LIT_SORTDESCENDING = -3;
inline constexpr ULONG LM_QUERYITEMCOUNT = 0x0160;
inline constexpr ULONG LM_INSERTITEM = 0x0161;
inline constexpr ULONG LM_SETTOPINDEX = 0x0162;
inline constexpr ULONG LM_DELETEITEM = 0x0163;
inline constexpr ULONG LM_SELECTITEM = 0x0164;
inline constexpr ULONG LM_QUERYSELECTION = 0x0165;
inline constexpr ULONG LM_SETITEMTEXT = 0x0166;
inline constexpr ULONG LM_QUERYITEMTEXTLENGTH = 0x0167;
inline constexpr ULONG LM_QUERYITEMTEXT = 0x0168;
inline constexpr ULONG LM_SETITEMHANDLE = 0x0169;
inline constexpr ULONG LM_QUERYITEMHANDLE = 0x016A;
inline constexpr ULONG LM_SEARCHSTRING = 0x016B;
inline constexpr ULONG LM_SETITEMHEIGHT = 0x016C;
inline constexpr ULONG LM_QUERYTOPINDEX = 0x016D;
inline constexpr ULONG LM_DELETEALL = 0x016E;
inline constexpr USHORT LN_SELECT = 1;
inline constexpr USHORT LN_SETFOCUS = 2;
inline constexpr USHORT LN_KILLFOCUS = 3;
inline constexpr USHORT LN_SCROLL = 4;
inline constexpr USHORT LN_ENTER = 5;
// LM_SEARCHSTRING: mp1 low word the LSS_ flags, high word the index to start after.
inline constexpr USHORT LSS_SUBSTRING = 0x0001;
inline constexpr USHORT LSS_PREFIX = 0x0002;
inline constexpr USHORT LSS_CASESENSITIVE = 0x0004;

// Owner-drawn list items: WM_MEASUREITEM (mp1 id, mp2 index) answers the item height;
// WM_DRAWITEM (mp1 id, mp2 the OWNERITEM) answers TRUE when the owner drew the item.
struct OWNERITEM
{
    HWND hwnd;
    HPS hps;
    ULONG fsState;
    ULONG fsAttribute;
    ULONG fsStateOld;
    ULONG fsAttributeOld;
    RECTL rclItem;
    LONG idItem;
    std::uintptr_t hItem;
};

// Combo boxes.
inline constexpr ULONG CBS_SIMPLE = 0x0001;
inline constexpr ULONG CBS_DROPDOWN = 0x0002;
inline constexpr ULONG CBS_DROPDOWNLIST = 0x0004;
inline constexpr ULONG CBM_SHOWLIST = 0x0170;
inline constexpr ULONG CBM_HILITE = 0x0171;
inline constexpr ULONG CBM_ISLISTSHOWING = 0x0172;
inline constexpr USHORT CBN_EFCHANGE = 1;
inline constexpr USHORT CBN_EFSCROLL = 2;
inline constexpr USHORT CBN_MEMERROR = 3;
inline constexpr USHORT CBN_LBSELECT = 4;
inline constexpr USHORT CBN_LBSCROLL = 5;
inline constexpr USHORT CBN_SHOWLIST = 6;
inline constexpr USHORT CBN_ENTER = 7;
inline constexpr USHORT CBID_LIST = 0x029A;
inline constexpr USHORT CBID_EDIT = 0x029B;

// Scroll bars.
inline constexpr ULONG SBS_HORZ = 0;
inline constexpr ULONG SBS_VERT = 1;
inline constexpr ULONG SBM_SETSCROLLBAR = 0x01A0;
inline constexpr ULONG SBM_SETPOS = 0x01A1;
inline constexpr ULONG SBM_QUERYPOS = 0x01A2;
inline constexpr ULONG SBM_QUERYRANGE = 0x01A3;
inline constexpr ULONG SBM_SETTHUMBSIZE = 0x01A6;
inline constexpr USHORT SB_LINEUP = 1;
inline constexpr USHORT SB_LINEDOWN = 2;
inline constexpr USHORT SB_LINELEFT = 1;
inline constexpr USHORT SB_LINERIGHT = 2;
inline constexpr USHORT SB_PAGEUP = 3;
inline constexpr USHORT SB_PAGEDOWN = 4;
inline constexpr USHORT SB_PAGELEFT = 3;
inline constexpr USHORT SB_PAGERIGHT = 4;
inline constexpr USHORT SB_SLIDERTRACK = 5;
inline constexpr USHORT SB_SLIDERPOSITION = 6;
inline constexpr USHORT SB_ENDSCROLL = 7;

// Multi-line entry fields (text in the window text, lines separated by '\n').
inline constexpr ULONG MLS_WORDWRAP = 0x0001;
inline constexpr ULONG MLS_BORDER = 0x0002;
inline constexpr ULONG MLS_VSCROLL = 0x0004;
inline constexpr ULONG MLS_HSCROLL = 0x0008;
inline constexpr ULONG MLS_READONLY = 0x0010;
inline constexpr ULONG MLS_IGNORETAB = 0x0020;
inline constexpr ULONG MLM_SETTEXTLIMIT = 0x01B0;
inline constexpr ULONG MLM_QUERYTEXTLIMIT = 0x01B1;
inline constexpr ULONG MLM_SETREADONLY = 0x01B8;
inline constexpr ULONG MLM_QUERYREADONLY = 0x01B9;
inline constexpr ULONG MLM_QUERYTEXTLENGTH = 0x01BF;
inline constexpr ULONG MLM_LINEFROMCHAR = 0x01C3;
// The first character shown (at the top left), an offset as MLM_SETSEL takes.
inline constexpr ULONG MLM_SETFIRSTCHAR = 0x01C8;
inline constexpr ULONG MLM_QUERYFIRSTCHAR = 0x01C9;
inline constexpr ULONG MLM_SETSEL = 0x01D0;
inline constexpr ULONG MLM_QUERYSEL = 0x01D1;
inline constexpr ULONG MLM_INSERT = 0x01D2;
inline constexpr ULONG MLM_DELETE = 0x01D3;
inline constexpr ULONG MLM_CUT = 0x01D4;
inline constexpr ULONG MLM_COPY = 0x01D5;
inline constexpr ULONG MLM_PASTE = 0x01D6;
inline constexpr ULONG MLM_CLEAR = 0x01D7;
inline constexpr ULONG MLM_SETFONT = 0x01DB;
inline constexpr ULONG MLFQS_MINMAXSEL = 0;
inline constexpr ULONG MLFQS_MINSEL = 1;
inline constexpr ULONG MLFQS_MAXSEL = 2;
inline constexpr ULONG MLFQS_ANCHORSEL = 3;
inline constexpr ULONG MLFQS_CURSORSEL = 4;
inline constexpr USHORT MLN_CHANGE = 7;
inline constexpr USHORT MLN_SETFOCUS = 8;
inline constexpr USHORT MLN_KILLFOCUS = 9;

// Notebooks: pages by id (never 0), each showing an application window in the page area.
inline constexpr ULONG BKS_SPIRALBIND = 0x00000400;
inline constexpr ULONG BKS_MAJORTABRIGHT = 0x00000010;
inline constexpr ULONG BKS_TABBEDDIALOG = 0x00000800;
inline constexpr ULONG BKM_CALCPAGERECT = 0x0353; // mp2 TRUE: from the notebook rectangle to the page
inline constexpr ULONG BKM_DELETEPAGE = 0x0354;
inline constexpr ULONG BKM_INSERTPAGE = 0x0355;
inline constexpr ULONG BKM_QUERYPAGECOUNT = 0x0358;
inline constexpr ULONG BKM_QUERYPAGEID = 0x0359;
inline constexpr ULONG BKM_QUERYPAGEWINDOWHWND = 0x035C;
inline constexpr ULONG BKM_QUERYTABTEXT = 0x035E;
inline constexpr ULONG BKM_SETDIMENSIONS = 0x0360;
inline constexpr ULONG BKM_SETNOTEBOOKCOLORS = 0x0363;
inline constexpr ULONG BKM_SETPAGEWINDOWHWND = 0x0366;
inline constexpr ULONG BKM_SETTABTEXT = 0x0369;
inline constexpr ULONG BKM_TURNTOPAGE = 0x036A;
inline constexpr USHORT BKA_ALL = 0x0001;    // BKM_DELETEPAGE: every page
inline constexpr USHORT BKA_SINGLE = 0x0002; // BKM_DELETEPAGE: the one page
inline constexpr USHORT BKA_FIRST = 0x0004;
inline constexpr USHORT BKA_LAST = 0x0002;
inline constexpr USHORT BKA_NEXT = 0x0008;
inline constexpr USHORT BKA_PREV = 0x0010;
inline constexpr USHORT BKA_TOP = 0x0020;
inline constexpr USHORT BKA_MAJOR = 0x0040;
inline constexpr USHORT BKA_END = 0x0200;
inline constexpr USHORT BKN_PAGESELECTED = 130;
// BKM_QUERYTABTEXT's buffer (mp2): the text is copied with its NUL; the answer is its length.
struct BOOKTEXT
{
    char* pString;
    ULONG textLen;
};
// BKN_PAGESELECTED's second parameter.
struct PAGESELECTNOTIFY
{
    HWND hwndBook;
    ULONG ulPageIdCur;
    ULONG ulPageIdNew;
};
