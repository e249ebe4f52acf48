// What the path and listing classes need of the OS: a directory search, the drive table (which
// drives exist, their kind bits and path styles), volume labels, the file-name case map, and the
// hard-error switch.
#pragma once

#include "os2/FileInfo.h"
#include "tools/Types.h"
#include "tools/fs/FSys.h"
#include "tools/intl/Date.h"
#include "tools/intl/Time.h"
#include "tools/text/String.h"

struct DirSearch
{
    HDIR handle = 0;
    bool open = false;
    bool withStatus = true; // stamps, sizes and attributes wanted, not only names and kinds
    ULONG left = 0;         // records of the buffer not yet handed out
    const BYTE* next = nullptr;
    FILEFINDBUF3 result{};
    String dir;                    // still to be opened; dropped once the search runs
    alignas(4) BYTE buffer[32768]; // many records per system call
};

// Without `withStatus` the entries carry only their names and the directory bit.
DirSearch* OpenDirSearch(const String& dir, bool withStatus = true);
// The next entry of the directory, hidden, system, read-only ones and directories included;
// null at the end or on any error.
const FILEFINDBUF3* ReadDirSearch(DirSearch* search);
BOOL CloseDirSearch(DirSearch* search);

// The drive table, built on first use (letters 'a'..'z' or 'A'..'Z').
void DetectDrives();
ULONG GetDriveKind(char letter);
FSysPathStyle GetDriveStyle(char letter);

// Volume label of "x:" (A: and B: are never asked); empty when there is none.
String GetVolumeLabel(const String& drive);

// Lower case of file names in code page 850, whatever the process's code page.
void BuildFileNameCaseMap();
String LowerFileName(const String& name);
char LowerFileNameChar(char c);

// Switches the OS's hard-error pop-ups off for the rest of the process.
void FSysDisableHardErrors();
// Value of an environment variable; FALSE when it is not set.
BOOL FSysScanEnv(const char* name, String& value);
