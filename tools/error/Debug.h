// The debugging entry points of the library. In this library they do nothing; their parameters
// are not interpreted.
#pragma once

#include "tools/Types.h"

struct DbgDataType;

ULONG DbgFunc(USHORT action, void* param);
void DbgProf(USHORT action, DbgDataType* data);
void DbgXtor(DbgDataType* data, USHORT action, const void* object, const char* (*describe)(const void*));
void DbgOut(const char* message, USHORT type, const char* file, USHORT line);
void DbgOutTypef(USHORT type, const char* format, ...);
void DbgOutf(const char* format, ...);
