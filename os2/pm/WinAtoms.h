// Atom tables. String atoms are numbered from 0xC000 and names compare without regard to case;
// "#n" (n 1..0xBFFF) is the integer atom n and is never stored. Each add counts one use.
#pragma once

#include "os2/pm/PmDefs.h"

HATOMTBL WinQuerySystemAtomTable();
HATOMTBL WinCreateAtomTable(ULONG cbInitial, ULONG cBuckets);
HATOMTBL WinDestroyAtomTable(HATOMTBL hAtomTbl); // 0 on success, else the handle
ATOM WinAddAtom(HATOMTBL hAtomTbl, PCSZ pszAtomName);
ATOM WinFindAtom(HATOMTBL hAtomTbl, PCSZ pszAtomName);
ATOM WinDeleteAtom(HATOMTBL hAtomTbl, ATOM atom); // 0 on success, else the atom
ULONG WinQueryAtomUsage(HATOMTBL hAtomTbl, ATOM atom);
ULONG WinQueryAtomLength(HATOMTBL hAtomTbl, ATOM atom);
ULONG WinQueryAtomName(HATOMTBL hAtomTbl, ATOM atom, PSZ pchBuffer, ULONG cchBufferMax);
