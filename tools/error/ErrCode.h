// Error codes of the tools library and the layout every error code of the system follows.
//
// Bits 0-7 number within the class, 8-12 class, 13-25 area (0 for this library), 26-30 slot of a
// registered DynamicErrorInfo (0 for a plain code), 31 warning.
#pragma once

#include "tools/Types.h"

using ErrCode = ULONG;

inline constexpr ErrCode ERRCODE_NONE = 0;

inline constexpr ErrCode ERRCODE_NUMBER_MASK = 0x000000FF;
inline constexpr ErrCode ERRCODE_CLASS_MASK = 0x00001F00;
inline constexpr ErrCode ERRCODE_AREA_MASK = 0x03FFE000;
inline constexpr ErrCode ERRCODE_DYNAMIC_MASK = 0x7C000000;
inline constexpr ErrCode ERRCODE_WARNING_MASK = 0x80000000;
inline constexpr int ERRCODE_CLASS_SHIFT = 8;
inline constexpr int ERRCODE_AREA_SHIFT = 13;
inline constexpr int ERRCODE_DYNAMIC_SHIFT = 26;

// Codes produced by the tools library (area 0).
inline constexpr ErrCode ERRCODE_UNKNOWN = 0x001; // stands in for a code no handler describes
inline constexpr ErrCode ERRCODE_ABORT = 0x11B;   // never reported by HandleError
inline constexpr ErrCode ERRCODE_GENERAL = 0x20D; // general failure
inline constexpr ErrCode ERRCODE_FILE_NOT_FOUND = 0x302;
inline constexpr ErrCode ERRCODE_PATH_NOT_FOUND = 0x31C;
inline constexpr ErrCode ERRCODE_PENDING = 0x31D; // a short read with it pending is not end of file
inline constexpr ErrCode ERRCODE_ACCESS_DENIED = 0x507;
inline constexpr ErrCode ERRCODE_INVALID_ACCESS = 0x518;
inline constexpr ErrCode ERRCODE_SHARING = 0x708;           // sharing, lock or locked-drive conflict
inline constexpr ErrCode ERRCODE_INVALID_PARAMETER = 0x81A; // also a name that is too long
inline constexpr ErrCode ERRCODE_NOTHING_WRITTEN = 0x909;   // disk full
inline constexpr ErrCode ERRCODE_TOO_MANY_OPEN_FILES = 0x90E;
inline constexpr ErrCode ERRCODE_OUT_OF_MEMORY = 0x911; // also a fixed memory block that is full
inline constexpr ErrCode ERRCODE_WRITE_REFUSED = 0xC10; // write refused or cut short
inline constexpr ErrCode ERRCODE_INVALID_PATH = 0xD17;
inline constexpr ErrCode ERRCODE_BAD_FORMAT = 0xF15; // malformed persistent object stream
inline constexpr ErrCode ERRCODE_CANNOT_MAKE = 0x1019;

inline constexpr ULONG ErrCodeNumber(ErrCode code)
{
    return code & ERRCODE_NUMBER_MASK;
}
inline constexpr ULONG ErrCodeClass(ErrCode code)
{
    return (code & ERRCODE_CLASS_MASK) >> ERRCODE_CLASS_SHIFT;
}
inline constexpr ULONG ErrCodeArea(ErrCode code)
{
    return (code & ERRCODE_AREA_MASK) >> ERRCODE_AREA_SHIFT;
}
// 1-31 for a code that stands for a registered DynamicErrorInfo, 0 for a plain code.
inline constexpr ULONG ErrCodeDynamicSlot(ErrCode code)
{
    return (code & ERRCODE_DYNAMIC_MASK) >> ERRCODE_DYNAMIC_SHIFT;
}
inline constexpr bool ErrCodeIsWarning(ErrCode code)
{
    return (code & ERRCODE_WARNING_MASK) != 0;
}
inline constexpr ErrCode MakeErrCode(ULONG area, ULONG errClass, ULONG number)
{
    return ((area << ERRCODE_AREA_SHIFT) & ERRCODE_AREA_MASK) |
           ((errClass << ERRCODE_CLASS_SHIFT) & ERRCODE_CLASS_MASK) | (number & ERRCODE_NUMBER_MASK);
}
