#include "os2/DosSystem.h"

#include "os2/Clock.h"
#include "os2/DosThreads.h"
#include "os2/Drives.h"
#include "os2/ExtSystem.h"
#include "os2/Os2Errors.h"
#include "os2/Os2Root.h"

#include <pthread.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace
{
std::mutex g_mutex;
bool g_hardErrors = true;
bool g_exceptions = true;
std::vector<os2::BeepRecord> g_beeps;

// The environment of the stand-in's programs is the machine's own, as OS/2 builds it: the SET
// lines of the boot drive's CONFIG.SYS, read on first use and again after a root switch or a
// reset, with what tests set (os2/ExtSystem) on top. The host's environment is not passed
// through (its TEMP or PATH name host paths). Values stay at one address until CONFIG.SYS is
// read again, so DosScanEnv can hand out pointers.
struct Environment
{
    bool loaded = false;
    std::map<std::string, std::string> vars;
};

std::mutex g_envMutex;
Environment g_env;

// The caller holds g_envMutex. The loaded flag is set before the file is opened, so a missing
// CONFIG.SYS counts as an empty environment and is not tried again until ForgetEnvironment runs.
void LoadEnvironmentLocked()
{
    g_env.loaded = true;
    g_env.vars.clear();
    std::ifstream in(os2::BootDriveHostRoot() + "/CONFIG.SYS", std::ios::binary);
    std::string line;
    while (std::getline(in, line))
    {
        // The stream is binary, so the carriage return of a CR LF line end is still there and
        // would end up in the value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t pos = line.find_first_not_of(" \t");
        // Fewer than four characters cannot hold SET and a blank; the test also keeps the indexes
        // up to pos + 3 inside the line.
        if (pos == std::string::npos || line.size() - pos < 4)
            continue;
        const bool isSet =
            (line[pos] == 'S' || line[pos] == 's') && (line[pos + 1] == 'E' || line[pos + 1] == 'e') &&
            (line[pos + 2] == 'T' || line[pos + 2] == 't') && (line[pos + 3] == ' ' || line[pos + 3] == '\t');
        if (!isSet)
            continue;
        pos = line.find_first_not_of(" \t", pos + 3);
        const size_t equals = line.find('=', pos);
        // With only blanks after SET, pos is npos and the search for '=' from there finds nothing
        // either, so one test covers both.
        if (pos == std::string::npos || equals == std::string::npos)
            continue;
        // Blanks before '=' go, those after it stay: "SET A = B" gives the name "A" and the value
        // " B". A later line with the same name replaces the earlier value.
        std::string name = line.substr(pos, equals - pos);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.pop_back();
        if (!name.empty())
            g_env.vars[name] = line.substr(equals + 1);
    }
}

void ForgetEnvironment()
{
    std::lock_guard lock(g_envMutex);
    // Destroys the strings at once, so pointers from DosScanEnv end here and not at the next load.
    g_env = Environment();
}

// Registers the hook during static initialisation; the comma expression only supplies a value for
// the constant.
[[maybe_unused]] const bool g_envHook = (os2::RegisterRootResetHook(&ForgetEnvironment), true);

ULONG Clamp32(unsigned long long v)
{
    // Caps instead of wrapping: 4 GiB would otherwise become 0.
    return static_cast<ULONG>(std::min<unsigned long long>(v, 0xFFFFFFFFull));
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(std::int64_t z, int& year, unsigned& month, unsigned& day)
{
    // Moves day 0 to 1 March of year 0, so that a leap day is the last day of its year. Day 0 of
    // 1970 becomes 719468: era 4, day 135080 of the era, year 369, day 306 of that year, month 10
    // counted from March, hence 1 January 1970.
    z += 719468;
    // Division truncates toward zero; the offset makes negative days round down to the earlier
    // era.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the year that began the March before, so they add one.
    year = static_cast<int>(yoe + era * 400) + (month <= 2);
}

ULONG SysValue(ULONG index)
{
    struct sysinfo info
    {
    };
    switch (index)
    {
    case QSV_MAX_PATH_LENGTH:
        return 260;
    case QSV_MAX_TEXT_SESSIONS:
    case QSV_MAX_PM_SESSIONS:
        return 16;
    case QSV_MAX_VDM_SESSIONS:
        return 255;
    case QSV_BOOT_DRIVE:
        // The drive map names the boot drive.
        return static_cast<ULONG>(os2::BootDrive() - 'A' + 1);
    case QSV_DYN_PRI_VARIATION:
        return 1;
    case QSV_MAX_WAIT:
        return 3;
    case QSV_MIN_SLICE:
        return 32;
    case QSV_MAX_SLICE:
        return 248;
    case QSV_PAGE_SIZE:
        return 4096;
    case QSV_VERSION_MAJOR:
        return kOs2VersionMajor;
    case QSV_VERSION_MINOR:
        return kOs2VersionMinor;
    case QSV_VERSION_REVISION:
        return 0;
    case QSV_MS_COUNT:
        return os2::ReadClock().msCount;
    case QSV_TIME_LOW:
    case QSV_TIME_HIGH:
    {
        const std::int64_t ms = os2::ReadClock().localMs;
        // Rounds down before 1970 too: -1 ms is second -1, where plain division would give 0.
        const std::int64_t s = (ms >= 0 ? ms : ms - 999) / 1000;
        const auto u = static_cast<std::uint64_t>(s);
        return index == QSV_TIME_LOW ? static_cast<ULONG>(u) : static_cast<ULONG>(u >> 32);
    }
    case QSV_TOTPHYSMEM:
    case QSV_TOTRESMEM:
    case QSV_TOTAVAILMEM:
        ::sysinfo(&info);
        if (index == QSV_TOTPHYSMEM)
            return Clamp32(static_cast<unsigned long long>(info.totalram) * info.mem_unit);
        if (index == QSV_TOTRESMEM)
            return 0;
        return Clamp32(static_cast<unsigned long long>(info.freeram) * info.mem_unit);
    case QSV_MAXPRMEM:
    case QSV_MAXSHMEM:
        return 512u * 1024 * 1024;
    case QSV_TIMER_INTERVAL:
        return 310;
    case QSV_MAX_COMP_LENGTH:
        return 255;
    case QSV_FOREGROUND_FS_SESSION:
        return 1;
    case QSV_FOREGROUND_PROCESS:
        return os2::CurrentProcessId();
    default:
        return 0;
    }
}
} // namespace

APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf)
{
    if (!pBuf || iStart < 1 || iStart > iLast || iLast > QSV_MAX)
        return ERROR_INVALID_PARAMETER;
    // Dividing avoids an overflow in the size and ignores a partial ULONG: values 1 to 3 need 12
    // bytes, and 11 hold only two.
    if (cbBuf / sizeof(ULONG) < iLast - iStart + 1)
        return ERROR_BUFFER_OVERFLOW;
    auto* out = static_cast<PULONG>(pBuf);
    for (ULONG i = iStart; i <= iLast; ++i)
    {
        ULONG value;
        *out++ = os2::SysValueOverride(i, value) ? value : SysValue(i);
    }
    return NO_ERROR;
}

APIRET DosGetDateTime(PDATETIME pdt)
{
    if (!pdt)
        return ERROR_INVALID_PARAMETER;
    const os2::ClockReading r = os2::ReadClock();
    const std::int64_t ms = r.localMs;
    std::int64_t days = ms / 86400000;
    std::int64_t inDay = ms % 86400000;
    // Before 1970 the remainder is negative: -1 ms becomes day -1 with 86399999 ms, which is
    // 23:59:59.99 on 31 December 1969.
    if (inDay < 0)
    {
        inDay += 86400000;
        --days;
    }
    int year;
    unsigned month, day;
    CivilFromDays(days, year, month, day);
    pdt->hours = static_cast<UCHAR>(inDay / 3600000);
    pdt->minutes = static_cast<UCHAR>(inDay / 60000 % 60);
    pdt->seconds = static_cast<UCHAR>(inDay / 1000 % 60);
    pdt->hundredths = static_cast<UCHAR>(inDay / 10 % 100);
    pdt->day = static_cast<UCHAR>(day);
    pdt->month = static_cast<UCHAR>(month);
    pdt->year = static_cast<USHORT>(year);
    pdt->timezone = r.minutesWest;
    // 1970-01-01 was a Thursday.
    pdt->weekday = static_cast<UCHAR>(((days % 7) + 7 + 4) % 7);
    return NO_ERROR;
}

APIRET DosScanEnv(PCSZ pszName, PCSZ* ppszValue)
{
    if (!pszName || !ppszValue)
        return ERROR_INVALID_PARAMETER;
    // What a test set comes first, then the machine's own environment.
    PCSZ value = nullptr;
    if (os2::EnvironmentOverride(pszName, &value))
    {
        // An override without a value hides the variable, even when CONFIG.SYS sets it.
        if (!value)
            return ERROR_ENVVAR_NOT_FOUND;
        *ppszValue = value;
        return NO_ERROR;
    }
    std::lock_guard lock(g_envMutex);
    if (!g_env.loaded)
        LoadEnvironmentLocked();
    const auto it = g_env.vars.find(pszName);
    if (it == g_env.vars.end())
        return ERROR_ENVVAR_NOT_FOUND;
    *ppszValue = it->second.c_str();
    return NO_ERROR;
}

APIRET DosError(ULONG error)
{
    if (error & ~(FERR_ENABLEHARDERR | FERR_DISABLEEXCEPTION))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    // Each call sets both switches, and the bits have opposite senses: 0 turns hard-error pop-ups
    // off and exception pop-ups on.
    g_hardErrors = (error & FERR_ENABLEHARDERR) != 0;
    g_exceptions = (error & FERR_DISABLEEXCEPTION) == 0;
    return NO_ERROR;
}

APIRET DosSleep(ULONG msec)
{
    os2::ClockSleep(msec);
    return NO_ERROR;
}

void DosExit(ULONG action, ULONG result)
{
    // Thread 1 falls through and ends the process, whatever the action.
    if (action == EXIT_THREAD && os2::CurrentThreadId() != 1)
        ::pthread_exit(nullptr);
    // _Exit runs no exit handlers or static destructors and need not flush streams, so buffered
    // output is written first.
    std::fflush(nullptr);
    std::_Exit(static_cast<int>(result & 0xFF));
}

APIRET DosBeep(ULONG frequency, ULONG duration)
{
    if (frequency < 0x25 || frequency > 0x7FFF)
        return ERROR_INVALID_FREQUENCY;
    std::lock_guard lock(g_mutex);
    g_beeps.push_back({frequency, duration});
    return NO_ERROR;
}

namespace os2
{
bool HardErrorPopupsEnabled()
{
    std::lock_guard lock(g_mutex);
    return g_hardErrors;
}

bool ExceptionPopupsEnabled()
{
    std::lock_guard lock(g_mutex);
    return g_exceptions;
}

ULONG BeepCount()
{
    std::lock_guard lock(g_mutex);
    return static_cast<ULONG>(g_beeps.size());
}

BeepRecord BeepAt(ULONG index)
{
    std::lock_guard lock(g_mutex);
    // An index past the end gives frequency 0, which DosBeep refuses to record, so it cannot be
    // mistaken for a beep.
    return index < g_beeps.size() ? g_beeps[index] : BeepRecord{0, 0};
}

void ResetSystemState()
{
    {
        // The inner block releases this mutex before ForgetEnvironment takes the other, so the two
        // are not held together.
        std::lock_guard lock(g_mutex);
        g_hardErrors = true;
        g_exceptions = true;
        g_beeps.clear();
    }
    ForgetEnvironment();
}

} // namespace os2
