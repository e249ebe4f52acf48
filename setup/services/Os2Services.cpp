/*
 * Wraps Dos, Prf and GUI library calls in small functions that answer with a String, a BOOL or a
 * count of KB. They keep no state of their own; what one leaves for another lies in the system, as
 * files or profile entries. The system and font directories, the restart marker and the reserve
 * held back from free space all build on the boot drive query. RebootSystem may write the marker
 * before the shutdown, for the other marker functions to find or delete.
 */
#include "setup/services/Os2Services.h"

#include "gui/app/Application.h"
#include "gui/app/Config.h"
#include "gui/app/MessBox.h"
#include "gui/base/ResMgr.h"
#include "gui/base/ResReaders.h"
#include "gui/base/System.h"
#include "os2/DosDisk.h"
#include "os2/DosFile.h"
#include "os2/DosFileOps.h"
#include "os2/DosPathInfo.h"
#include "os2/DosSystem.h"
#include "os2/Os2Errors.h"
#include "os2/Prf.h"
#include "os2/desktop/WinShutdown.h"
#include "setup/services/EaFile.h"
#include "tools/stream/LuFileStream.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
const char kRebootMarker[] = "_setup.tmp";

String RebootMarker()
{
    // Writing, finding and deleting the marker all take the path from here, so they mean the same
    // file. With no boot drive known the bare name is left, relative to the current directory.
    return Os2GetBootDrive() + kRebootMarker;
}

// A warning with an OK button and a text of the installer's resource module.
void ShowSystemWarning(Window* parent, USHORT textId)
{
    WarningBox box(parent, WB_OK, ResString(ResId(textId)));
    box.Execute();
}
} // namespace

String Os2GetBootDrive()
{
    ULONG drive = 0;
    // The system counts drives from 1 for A, so 3 gives "C:\"; a number outside 1 to 26 has no
    // letter.
    if (DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &drive, sizeof drive) != 0 || drive < 1 || drive > 26)
        return String();
    String root(static_cast<char>('A' + drive - 1));
    root += ":\\";
    return root;
}

String Os2GetSystemDir()
{
    return Os2GetBootDrive();
}

String Os2GetFontDir()
{
    return Os2GetSystemDir() + "psfonts";
}

String Os2GetOsDir()
{
    // The search runs from the end and keeps the backslash: "C:\OS2\X.INI" stops it at end 7 and
    // gives "C:\OS2\".
    const String name = Config::GetDefaultName(Application::GetAppFileName());
    // The first character is not searched.
    for (USHORT end = name.Len(); end > 1; --end)
        if (name[static_cast<USHORT>(end - 1)] == '\\')
            return name.Copy(0, end);
    return name;
}

BOOL Os2SetTypeAndIcon(const String& path, const String& type, const String& iconFile)
{
    EaFile file = EaFile::Create(path);
    file.SetType(type);
    return file.SetFileIcon(iconFile);
}

ULONG Os2GetDriveFreeKB(USHORT drive)
{
    FSALLOCATE alloc{};
    // DosQueryFSInfo takes 0 for the current drive and 1 for A, hence the added 1.
    if (DosQueryFSInfo(static_cast<ULONG>(drive) + 1, FSIL_ALLOC, &alloc, sizeof alloc) != NO_ERROR)
        return 0;
    // Units x sectors x bytes passes 32 bits on any disk above 4 GB.
    const std::uint64_t bytes = static_cast<std::uint64_t>(alloc.cSectorUnit) * alloc.cUnitAvail *
                                static_cast<std::uint64_t>(alloc.cbSector);
    // With 8 sectors of 512 bytes and 2,000,000 free units, 8,192,000,000 bytes become 8,000,000
    // KB.
    return static_cast<ULONG>(std::min<std::uint64_t>(bytes >> 10, 0xFFFFFFFFu));
}

ULONG Os2GetFreeSpaceKB(const String& path)
{
    char full[CCHMAXPATH];
    if (DosQueryPathInfo(path.GetStr(), FIL_QUERYFULLNAME, full, sizeof full) != NO_ERROR)
        return 0;
    // Upper case makes the letter comparable with the boot drive's. A network name starts with a
    // backslash and so gives 0.
    const char letter = String(full[0]).Upper()[0];
    if (letter < 'A' || letter > 'Z')
        return 0;
    ULONG free = Os2GetDriveFreeKB(static_cast<USHORT>(letter - 'A'));
    const String boot = Os2GetBootDrive();
    // The test before the subtraction keeps the unsigned value from wrapping: 250 becomes 150,
    // while 60 becomes 0.
    if (boot.Len() && boot[0] == letter)
        free = free > 100 ? free - 100 : 0;
    return free;
}

ULONG Os2GetTotalMemoryKB()
{
    ULONG bytes = 0;
    if (DosQuerySysInfo(QSV_TOTPHYSMEM, QSV_TOTPHYSMEM, &bytes, sizeof bytes) != NO_ERROR)
        return 0;
    return bytes / 1024;
}

void Os2SetFileDateTime(const String& path, ULONG date, LONG time)
{
    HFILE file;
    ULONG action;
    if (DosOpen(path.GetStr(), &file, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE | OPEN_FLAGS_WRITE_THROUGH | OPEN_FLAGS_NOINHERIT,
                nullptr) != NO_ERROR)
        return;
    // Read first because the whole structure is written back: the attributes stay as they were and
    // only the stamps differ.
    FILESTATUS3 status{};
    if (DosQueryFileInfo(file, FIL_STANDARD, &status, sizeof status) == NO_ERROR)
    {
        // The year field holds 7 bits from 1980; a year beyond it is held at the nearer end rather
        // than wrapped into another century.
        const ULONG year = std::clamp<ULONG>(date / 10000, 1980, 1980 + 127);
        // A negative time is taken by its size; negating it as unsigned also works for the lowest
        // LONG, which has no positive counterpart.
        const ULONG magnitude = time < 0 ? 0u - static_cast<ULONG>(time) : static_cast<ULONG>(time);
        // A date of 19960315 gives day 15, month 3 and year field 16; a time of 14302500 gives
        // 14:30.
        FDATE day{};
        day.day = static_cast<USHORT>(date % 100 & 0x1F);
        day.month = static_cast<USHORT>(date / 100 % 100 & 0x0F);
        day.year = static_cast<USHORT>(year - 1980);
        FTIME clock{};
        clock.hours = static_cast<USHORT>(std::min<ULONG>(magnitude / 1000000, 23));
        clock.minutes = static_cast<USHORT>(std::min<ULONG>(magnitude / 10000 % 100, 59));
        clock.twosecs = 0;
        status.fdateCreation = status.fdateLastAccess = status.fdateLastWrite = day;
        status.ftimeCreation = status.ftimeLastAccess = status.ftimeLastWrite = clock;
        DosSetFileInfo(file, FIL_STANDARD, &status, sizeof status);
    }
    DosClose(file);
}

BOOL Os2ClearReadOnly(const String& path)
{
    FILESTATUS3 status{};
    if (DosQueryPathInfo(path.GetStr(), FIL_STANDARD, &status, sizeof status) != NO_ERROR)
        return FALSE;
    // The stamps stay zero, which OS/2 takes as leaving them unchanged. The directory bit is
    // masked out below because it cannot be set as an attribute.
    FILESTATUS3 change{};
    change.attrFile = status.attrFile & ~(FILE_READONLY | FILE_DIRECTORY);
    return DosSetPathInfo(path.GetStr(), FIL_STANDARD, &change, sizeof change, 0) == NO_ERROR;
}

String Os2QueryProfileString(const String& application, const String& key)
{
    ULONG size = 0;
    if (!PrfQueryProfileSize(HINI_USERPROFILE, application.GetStr(), key.GetStr(), &size) || size == 0)
        return String();
    // The whole value, as far as a String holds it.
    size = std::min<ULONG>(size, STRING_MAXLEN + 1u);
    // The buffer starts zeroed with a byte to spare, so strlen finds an end. A value with a zero
    // byte inside is cut there.
    std::vector<char> buffer(size + 1, 0);
    const ULONG got = PrfQueryProfileString(HINI_USERPROFILE, application.GetStr(), key.GetStr(), nullptr,
                                            buffer.data(), static_cast<ULONG>(buffer.size()));
    if (got == 0)
        return String();
    return String(buffer.data(),
                  static_cast<USHORT>(std::min<size_t>(std::strlen(buffer.data()), STRING_MAXLEN)));
}

BOOL Os2WriteProfileString(const String& application, const String& key, const String& value)
{
    // The key is tested first, so an empty key deletes the application even when a value is given.
    if (key.Len() == 0)
        return PrfWriteProfileString(HINI_USERPROFILE, application.GetStr(), nullptr, nullptr);
    if (value.Len() == 0)
        return PrfWriteProfileString(HINI_USERPROFILE, application.GetStr(), key.GetStr(), nullptr);
    return PrfWriteProfileString(HINI_USERPROFILE, application.GetStr(), key.GetStr(), value.GetStr());
}

BOOL CheckSystemRequirements(Window* parent)
{
    // The checks are independent, so one machine can bring up several warnings. A failed memory
    // query gives 0 and therefore warns as well.
    const USHORT cpu = System::GetCPUType();
    if (cpu != 2 && cpu != 3 && cpu != 4)
        ShowSystemWarning(parent, 4011);
    if (System::GetGUIVersion() < 200)
        ShowSystemWarning(parent, 4012);
    if (Os2GetTotalMemoryKB() < 7000)
        ShowSystemWarning(parent, 4013);
    return TRUE;
}

BOOL RebootSystem()
{
    PCSZ autostart = nullptr;
    // The search is case-sensitive: a value holding only "Programs" does not count.
    if (DosScanEnv("AUTOSTART", &autostart) == NO_ERROR && autostart &&
        (std::strstr(autostart, "programs") || std::strstr(autostart, "PROGRAMS")))
    {
        // Only the file's presence is tested later, not its text. The block ends the stream's life
        // before the shutdown is requested.
        LuFileStream marker(RebootMarker(), StreamWrite | StreamTruncate);
        marker.WriteLine("123");
    }
    return WinShutdownSystem(Sysdepen::GethAB(), Sysdepen::GethMQ());
}

BOOL RebootMarkerExists()
{
    FILESTATUS3 status;
    // Any error counts as no marker, not just a missing file.
    return DosQueryPathInfo(RebootMarker().GetStr(), FIL_STANDARD, &status, sizeof status) == NO_ERROR;
}

BOOL DeleteRebootMarker()
{
    return DosDelete(RebootMarker().GetStr()) == NO_ERROR;
}
