// The Presentation Manager's error state: each thread keeps the error id of its last failed call,
// which WinGetLastError returns and clears. The window system shares this state, so every Win,
// Gpi and Wps call of the stand-in reports through SetLastWinError.
#pragma once

#include "os2/Os2Types.h"

using ERRORID = ULONG;

inline constexpr USHORT SEVERITY_NOERROR = 0x0000;
inline constexpr USHORT SEVERITY_WARNING = 0x0004;
inline constexpr USHORT SEVERITY_ERROR = 0x0008;
inline constexpr USHORT SEVERITY_SEVERE = 0x000C;
inline constexpr USHORT SEVERITY_UNRECOVERABLE = 0x0010;

constexpr ERRORID MAKEERRORID(USHORT severity, USHORT error)
{
    return static_cast<ERRORID>(severity) << 16 | error;
}
constexpr USHORT ERRORIDERROR(ERRORID id)
{
    return static_cast<USHORT>(id & 0xFFFF);
}
constexpr USHORT ERRORIDSEV(ERRORID id)
{
    return static_cast<USHORT>(id >> 16);
}

inline constexpr USHORT PMERR_INVALID_PARAMETERS = 0x1208;

// Workplace Shell object services.
inline constexpr USHORT WPERR_PROTECTED_CLASS = 0x1700;
inline constexpr USHORT WPERR_INVALID_CLASS = 0x1701;
inline constexpr USHORT WPERR_BUFFER_TOO_SMALL = 0x1705;
inline constexpr USHORT WPERR_CLSLOADMOD_FAILED = 0x1706;
inline constexpr USHORT WPERR_INVALID_OBJECT = 0x1709;
inline constexpr USHORT WPERR_INVALID_MODULE = 0x170B;
inline constexpr USHORT WPERR_INI_FILE_WRITE = 0x1711;
inline constexpr USHORT WPERR_INVALID_FOLDER = 0x1712;
inline constexpr USHORT WPERR_OBJECT_NOT_FOUND = 0x1714;
inline constexpr USHORT WPERR_ALREADY_EXISTS = 0x1718;
inline constexpr USHORT WPERR_INVALID_FLAGS = 0x1719;
inline constexpr USHORT WPERR_INVALID_OBJECTID = 0x1720;

// The calling thread's last error id, then 0 until the next failure. The anchor block names the
// thread on OS/2; here the calling thread decides.
ERRORID WinGetLastError(HAB hab);

namespace os2
{
// Records a failure of the calling thread (severity error).
void SetLastWinError(USHORT error);
} // namespace os2
