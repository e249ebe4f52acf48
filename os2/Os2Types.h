// Basic types of the OS/2 programming interface, with their OS/2 widths.
// Integers keep 8/16/32 bits whatever the host's long is; handles and message parameters are
// pointer-sized so that they can carry pointers on a 64-bit host.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using PBYTE = BYTE*;
using CHAR = char;
using PCHAR = char*;
using UCHAR = std::uint8_t;
using PUCHAR = UCHAR*;
using PSZ = char*;
using PCSZ = const char*;
using SHORT = std::int16_t;
using PSHORT = SHORT*;
using USHORT = std::uint16_t;
using PUSHORT = USHORT*;
using LONG = std::int32_t;
using PLONG = LONG*;
using ULONG = std::uint32_t;
using PULONG = ULONG*;
using BOOL = std::uint32_t;
using PBOOL = BOOL*;
using APIRET = ULONG;
using PVOID = void*;
using PPVOID = void**;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

using LHANDLE = std::uintptr_t;
using HFILE = LHANDLE;
using PHFILE = HFILE*;
using HDIR = LHANDLE;
using PHDIR = HDIR*;
using HMTX = LHANDLE;
using PHMTX = HMTX*;
using HEV = LHANDLE;
using PHEV = HEV*;
using HMODULE = LHANDLE;
using PHMODULE = HMODULE*;
using PID = ULONG;
using TID = ULONG;
using PTID = TID*;

// Presentation Manager handles and message parameters.
using HAB = LHANDLE;
using HMQ = LHANDLE;
using HWND = LHANDLE;
using HPS = LHANDLE;
using HDC = LHANDLE;
using HINI = LHANDLE;
using HBITMAP = LHANDLE;
using HPOINTER = LHANDLE;
using MPARAM = void*;
using MRESULT = void*;
