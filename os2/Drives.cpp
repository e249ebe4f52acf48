/*
 * Builds the table of drive letters from drives.ini and answers queries about it. The first query
 * after start-up or a root reset runs Load through Loaded, which parses the text, makes host
 * directories and picks the boot drive; later queries use the kept table. TableMutex guards the
 * table, and Load and Loaded expect it to be held already. Space limits work as a budget per
 * letter, kept in memory, which ReserveDriveSpace lowers and ReleaseDriveSpace raises.
 */
#include "os2/Drives.h"

#include "os2/Os2Root.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace os2
{
namespace
{
const char* const kDefaultDrivesIni =
    "; Drive map of the OS/2 stand-in: one group per drive letter.\n"
    ";   path       host directory (relative paths lie below this root)\n"
    ";   fs         file system: HPFS (long names), FAT (8.3 names), CDFS, NWFS...\n"
    ";   removable, remote, notready, boot   0 or 1\n"
    ";   label      volume label (at most 11 characters); serial (hex)\n"
    ";   freelimit  free bytes the drive offers at most\n"
    ";   eas        xattr (default) or sidecar\n"
    "[C]\n"
    "path=c\n"
    "fs=HPFS\n"
    "label=OS2\n"
    "serial=1A2B3C4D\n"
    "boot=1\n"
    "\n"
    "[Z]\n"
    "path=/\n"
    "fs=HPFS\n"
    "label=HOST\n"
    "serial=5A5A0001\n";

const char* const kDefaultConfigSys = "PROTSHELL=C:\\OS2\\PMSHELL.EXE\r\n"
                                      "SET USER_INI=C:\\OS2\\OS2.INI\r\n"
                                      "SET SYSTEM_INI=C:\\OS2\\OS2SYS.INI\r\n"
                                      "LIBPATH=.;C:\\OS2\\DLL;\r\n"
                                      "SET PATH=C:\\OS2;C:\\OS2\\SYSTEM;\r\n"
                                      "SET DPATH=C:\\OS2;C:\\OS2\\SYSTEM;\r\n";

struct Table
{
    bool loaded = false;
    std::array<std::optional<DriveInfo>, 26> drives;
    // Bytes left of a limited drive's freeLimit, indexed by letter - 'A'; it means nothing for a
    // drive without a limit.
    std::array<std::uint64_t, 26> budget{};
    char boot = 'C';
};

std::mutex& TableMutex()
{
    static std::mutex m;
    return m;
}

Table& TableStore()
{
    static Table table;
    return table;
}

// A fresh Table has loaded false, so the next query reads drives.ini again; used-up budgets start
// over as well.
void ResetTable()
{
    std::lock_guard lock(TableMutex());
    TableStore() = Table();
}

const bool g_registered = (RegisterRootResetHook(&ResetTable), true);

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

bool Flag(const std::string& v)
{
    return v == "1" || v == "yes" || v == "true" || v == "YES" || v == "TRUE";
}

// Compares whole path components: "a/../b" gives true, while "a..b" and "..x" give false.
bool LeavesByDotDot(const std::string& relative)
{
    size_t start = 0;
    while (start <= relative.size())
    {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        if (relative.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

void MakeBootContents(const std::string& root)
{
    ::mkdir((root + "/OS2").c_str(), 0777);
    ::mkdir((root + "/PSFONTS").c_str(), 0777);
    struct stat st;
    const std::string config = root + "/CONFIG.SYS";
    // An existing CONFIG.SYS is left as it is, so changes made to it survive; mkdir likewise does
    // nothing to a directory that is there.
    if (::stat(config.c_str(), &st) != 0)
    {
        std::ofstream out(config, std::ios::binary);
        out << kDefaultConfigSys;
    }
}

void Load(Table& t)
{
    t.loaded = true;
    const std::string& root = RootDir();
    const std::string iniPath = root + "/drives.ini";
    std::string text;
    {
        std::ifstream in(iniPath, std::ios::binary);
        if (in)
        {
            std::ostringstream ss;
            ss << in.rdbuf();
            text = ss.str();
        }
        else
        {
            // The defaults are parsed from memory, so the map is complete even when the file
            // cannot be written.
            text = kDefaultDrivesIni;
            std::ofstream out(iniPath, std::ios::binary);
            out << text;
        }
    }
    std::istringstream lines(text);
    std::string line;
    DriveInfo* cur = nullptr;
    bool anyBoot = false;
    while (std::getline(lines, line))
    {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[')
        {
            // An unusable heading leaves cur null, so the keys below it are skipped instead of
            // landing in the previous drive.
            cur = nullptr;
            const size_t close = line.find(']');
            // With "[C]" close is 2 and substr(1, 1) gives "C"; without a closing bracket the rest
            // of the line is the name.
            std::string name =
                Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            if ((name.size() == 1 || (name.size() == 2 && name[1] == ':')) &&
                std::isalpha(static_cast<unsigned char>(name[0])))
            {
                const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
                auto& slot = t.drives[letter - 'A'];
                // A second group for the same letter starts from the defaults and replaces the
                // first entirely.
                slot = DriveInfo();
                slot->letter = letter;
                cur = &*slot;
            }
            continue;
        }
        const size_t eq = line.find('=');
        if (!cur || eq == std::string::npos)
            continue;
        std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        for (auto& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (key == "path")
            cur->hostRoot = value;
        else if (key == "fs")
        {
            cur->fileSystem = value;
            for (auto& c : cur->fileSystem)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        else if (key == "removable")
            cur->removable = Flag(value);
        else if (key == "remote")
            cur->remote = Flag(value);
        else if (key == "notready")
            cur->notReady = Flag(value);
        else if (key == "label")
            cur->label = value.substr(0, 11);
        else if (key == "serial")
            cur->serial = static_cast<ULONG>(std::strtoul(value.c_str(), nullptr, 16));
        else if (key == "freelimit")
            cur->freeLimit = std::strtoull(value.c_str(), nullptr, 10);
        else if (key == "eas")
            cur->eaSidecar = value == "sidecar";
        else if (key == "boot" && Flag(value))
        {
            // With several boot=1 entries the last one read wins.
            t.boot = cur->letter;
            anyBoot = true;
        }
    }
    for (auto& slot : t.drives)
    {
        if (!slot)
            continue;
        DriveInfo& d = *slot;
        // A group without a path names no host directory, so the letter is dropped.
        if (d.hostRoot.empty())
        {
            slot.reset();
            continue;
        }
        if (d.hostRoot[0] != '/')
        {
            const bool leavesRoot = LeavesByDotDot(d.hostRoot);
            // For root "/r" and path "a/b" the loop below tries "/r", "/r/a" and "/r/a/b"; where
            // one exists, mkdir just fails.
            d.hostRoot = root + "/" + d.hostRoot;
            // Drives inside the root are the stand-in's own: make them on first use. A path that
            // climbs out with ".." names a host directory that is not ours to make.
            for (size_t i = 1; !leavesRoot && i <= d.hostRoot.size(); ++i)
                if (i == d.hostRoot.size() || d.hostRoot[i] == '/')
                    ::mkdir(d.hostRoot.substr(0, i).c_str(), 0777);
        }
        while (d.hostRoot.size() > 1 && d.hostRoot.back() == '/')
            d.hostRoot.pop_back();
        if (d.freeLimit)
            t.budget[d.letter - 'A'] = *d.freeLimit;
    }
    // Without a boot=1 entry C stays the boot drive if it exists; otherwise the first letter in
    // the alphabet that does is taken.
    if (!anyBoot && !t.drives['C' - 'A'])
    {
        for (auto& slot : t.drives)
            if (slot)
            {
                t.boot = slot->letter;
                break;
            }
    }
    if (t.drives[t.boot - 'A'])
        MakeBootContents(t.drives[t.boot - 'A']->hostRoot);
}

Table& Loaded()
{
    Table& t = TableStore();
    if (!t.loaded)
        Load(t);
    return t;
}

// Folds case and rejects what is no letter: 'c' and 'C' give 2, '1' gives -1.
int Index(char letter)
{
    const int up = std::toupper(static_cast<unsigned char>(letter));
    return up >= 'A' && up <= 'Z' ? up - 'A' : -1;
}
} // namespace

bool QueryDrive(char letter, DriveInfo& info)
{
    const int i = Index(letter);
    if (i < 0)
        return false;
    std::lock_guard lock(TableMutex());
    const auto& slot = Loaded().drives[i];
    if (!slot)
        return false;
    // The entry is copied under the lock, so the caller's info stays valid after a reset.
    info = *slot;
    return true;
}

std::string DriveHostRoot(char letter)
{
    DriveInfo info;
    return QueryDrive(letter, info) ? info.hostRoot : std::string();
}

char BootDrive()
{
    std::lock_guard lock(TableMutex());
    return Loaded().boot;
}

std::string BootDriveHostRoot()
{
    // BootDrive releases the mutex before DriveHostRoot takes it; one thread must not lock a
    // std::mutex twice.
    return DriveHostRoot(BootDrive());
}

ULONG DriveBitmap()
{
    std::lock_guard lock(TableMutex());
    ULONG bits = 0;
    const Table& t = Loaded();
    // C and Z set bits 2 and 25, so the two default drives give 0x2000004.
    for (int i = 0; i < 26; ++i)
        if (t.drives[i])
            bits |= 1u << i;
    return bits;
}

std::uint64_t DriveFreeBytes(char letter)
{
    const int i = Index(letter);
    if (i < 0)
        return 0;
    std::string host;
    {
        std::lock_guard lock(TableMutex());
        Table& t = Loaded();
        if (!t.drives[i])
            return 0;
        if (t.drives[i]->freeLimit)
            return t.budget[i];
        // The path is copied so that statvfs, which may block on a slow host mount, runs without
        // the mutex.
        host = t.drives[i]->hostRoot;
    }
    struct statvfs vfs;
    if (::statvfs(host.c_str(), &vfs) != 0)
        return 0;
    return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

std::uint64_t ReserveDriveSpace(char letter, std::uint64_t want)
{
    const int i = Index(letter);
    if (i < 0)
        return want;
    std::lock_guard lock(TableMutex());
    Table& t = Loaded();
    if (!t.drives[i] || !t.drives[i]->freeLimit)
        return want;
    // A budget of 100 and a want of 150 give 100 and leave 0, so callers must be ready for a short
    // grant.
    const std::uint64_t got = want < t.budget[i] ? want : t.budget[i];
    t.budget[i] -= got;
    return got;
}

void ReleaseDriveSpace(char letter, std::uint64_t bytes)
{
    const int i = Index(letter);
    if (i < 0)
        return;
    std::lock_guard lock(TableMutex());
    Table& t = Loaded();
    if (t.drives[i] && t.drives[i]->freeLimit)
    {
        t.budget[i] += bytes;
        // Capped at the limit, because freed bytes may come from files that were there before and
        // were not reserved: a limit of 100 with 80 left and 50 released ends at 100.
        if (t.budget[i] > *t.drives[i]->freeLimit)
            t.budget[i] = *t.drives[i]->freeLimit;
    }
}
} // namespace os2
