/*
 * The entry points drop their arguments; DbgFunc answers 0 and the describe callback is not
 * called.
 */
#include "tools/error/Debug.h"

ULONG DbgFunc(USHORT, void*)
{
    return 0;
}
void DbgProf(USHORT, DbgDataType*) {}
void DbgXtor(DbgDataType*, USHORT, const void*, const char* (*)(const void*)) {}
void DbgOut(const char*, USHORT, const char*, USHORT) {}
void DbgOutTypef(USHORT, const char*, ...) {}
void DbgOutf(const char*, ...) {}
