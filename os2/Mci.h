// The media control interface of the multimedia module "MDM": its entry "mciSendCommand", the
// command messages, flags and parameter records, and the notice MM_MCINOTIFY that a device posts
// to its callback window. The module is reached at run time (DosLoadModule, DosQueryProcAddr);
// the stand-in ships none, tests install one (os2/testing/MultimediaTesting.h).
#pragma once

#include "os2/Os2Types.h"

// ULONG mciSendCommand(USHORT device, USHORT message, ULONG flags, PVOID params, USHORT user)
using PFNMCISENDCOMMAND = ULONG (*)(USHORT usDeviceID, USHORT usMessage, ULONG ulParam1, PVOID pParam2,
                                    USHORT usUserParm);

inline constexpr USHORT MCI_OPEN = 1;
inline constexpr USHORT MCI_CLOSE = 2;
inline constexpr USHORT MCI_PLAY = 4;
inline constexpr USHORT MCI_SEEK = 5;
inline constexpr USHORT MCI_PAUSE = 7;
inline constexpr USHORT MCI_STATUS = 10;
inline constexpr USHORT MCI_SET = 12;

inline constexpr ULONG MCI_NOTIFY = 0x00000001;
inline constexpr ULONG MCI_WAIT = 0x00000002;
inline constexpr ULONG MCI_FROM = 0x00000004;
inline constexpr ULONG MCI_TO = 0x00000008;
inline constexpr ULONG MCI_OPEN_ELEMENT = 0x00000100;
inline constexpr ULONG MCI_READONLY = 0x00008000;
inline constexpr ULONG MCI_STATUS_ITEM = 0x00000100;
inline constexpr ULONG MCI_SET_TIME_FORMAT = 0x00010000;

inline constexpr ULONG MCI_FORMAT_MILLISECONDS = 1;
inline constexpr ULONG MCI_STATUS_LENGTH = 2;

// The notice of a command given with MCI_NOTIFY: mp1 the code (low) and the user word (high),
// mp2 the device (low) and the command (high).
inline constexpr ULONG MM_MCINOTIFY = 0x0500;
inline constexpr USHORT MCI_NOTIFY_SUCCESSFUL = 0;
inline constexpr USHORT MCI_NOTIFY_SUPERSEDED = 1;
inline constexpr USHORT MCI_NOTIFY_ABORTED = 2;

struct MCI_GENERIC_PARMS
{
    HWND hwndCallback;
};

struct MCI_OPEN_PARMS
{
    HWND hwndCallback;
    USHORT usDeviceID; // out
    USHORT usReserved0;
    PCSZ pszDeviceType;
    PCSZ pszElementName;
    PCSZ pszAlias;
};

struct MCI_SET_PARMS
{
    HWND hwndCallback;
    ULONG ulTimeFormat;
    ULONG ulSpeedFormat;
    ULONG ulAudio;
    ULONG ulLevel;
    ULONG ulOver;
    ULONG ulItem;
    ULONG ulValue;
};

struct MCI_SEEK_PARMS
{
    HWND hwndCallback;
    ULONG ulTo;
};

struct MCI_PLAY_PARMS
{
    HWND hwndCallback;
    ULONG ulFrom;
    ULONG ulTo;
};

struct MCI_STATUS_PARMS
{
    HWND hwndCallback;
    ULONG ulReturn;
    ULONG ulItem;
    ULONG ulValue;
};
