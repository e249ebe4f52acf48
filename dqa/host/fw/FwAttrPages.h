// The ready-made attribute pages of the framework, chosen by flag: 1 the character attributes,
// 2 the number format, 4 the justification. Each comes as a create function and a range
// function of the slot ids it edits; the which-ids are the set's pool's for those slots.
#pragma once

#include "dqa/host/fw/FwTabPage.h"

inline constexpr USHORT FW_ATTRPAGE_CHARACTER = 1;
inline constexpr USHORT FW_ATTRPAGE_NUMBER = 2;
inline constexpr USHORT FW_ATTRPAGE_JUSTIFY = 4;

// The page ids the dialogs give them.
inline constexpr USHORT FW_PAGE_CHARACTER = 10003;
inline constexpr USHORT FW_PAGE_NUMBER = 10041;
inline constexpr USHORT FW_PAGE_JUSTIFY = 10090;

// The slots the pages edit.
inline constexpr USHORT FW_SLOT_FONT = 10007;
inline constexpr USHORT FW_SLOT_POSTURE = 10008;
inline constexpr USHORT FW_SLOT_WEIGHT = 10009;
inline constexpr USHORT FW_SLOT_FONTHEIGHT = 10015;
inline constexpr USHORT FW_SLOT_COLOR = 10017;
inline constexpr USHORT FW_SLOT_LANGUAGE = 10020;
inline constexpr USHORT FW_SLOT_NUMBERFORMAT = 10085;
inline constexpr USHORT FW_SLOT_HORJUSTIFY = 10226;
inline constexpr USHORT FW_SLOT_VERJUSTIFY = 10227;
inline constexpr USHORT FW_SLOT_ORIENTATION = 10229;
inline constexpr USHORT FW_SLOT_LINEBREAK = 10230;

// The page of one flag; FALSE (and none) for any other value.
BOOL FwGetAttrPage(USHORT flag, FwTabPageCreate& create, FwTabPageRanges& ranges);
