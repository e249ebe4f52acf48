/*
 * Keeps one process-wide table of modules, each either a parsed resource bundle or a set of named
 * entry points, and answers the DosXxx module and resource calls from it. Loading turns a name
 * into a host file, reads it whole, checks it and enters it under a new handle. Later calls look
 * that handle up, and handle 0 means the program's own bundle in the resource calls. The table,
 * that bundle and the record copies handed out share one state under one mutex. Entry points take
 * the lock, while the helpers that are given the state expect it to be held already.
 */
#include "os2/DosModules.h"

#include "os2/Drives.h"
#include "os2/ModuleState.h"
#include "os2/Os2Errors.h"
#include "os2/Os2Extensions.h"
#include "os2/Os2Root.h"
#include "os2/PathMap.h"
#include "os2/ResourceBundle.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace os2
{
namespace
{
// For a resource module, bytes holds the whole bundle and records points into it by offset, so the
// two must come from the same parse. A code module leaves both empty and fills procs instead.
struct Module
{
    std::string name; // folded, no path, no extension
    std::string host; // the file
    std::vector<BYTE> bytes;
    std::map<std::pair<USHORT, USHORT>, std::pair<ULONG, ULONG>> records; // -> offset, size
    // Set to 1 by the load that creates the entry, raised by later loads and lowered by
    // DosFreeModule. Registered modules start at 0 and stay in the table when it returns to 0.
    ULONG loads = 0;
    bool registered = false; // held for the life of the process
    bool code = false;       // a module of entry points (InstallCodeModule), not of resources
    std::map<std::string, PFN> procs;
};

struct State
{
    std::mutex mutex;
    std::map<HMODULE, std::unique_ptr<Module>> modules;
    // Counts up and is not wound back by a reset, so a handle kept from before a reset does not
    // come to mean a newer module. Starting above 0 keeps it apart from the program's handle.
    HMODULE next = 0x100;
    std::unique_ptr<Module> program; // handle 0, read on first use
    // Records that the lookup was made, not that it succeeded: when true with a null program,
    // there is no bundle and the disk is not searched again.
    bool programRead = false;
    std::string programPath; // a test's override of where the program lives
    // Addresses DosGetResource obtained from malloc. DosFreeResource releases only what it finds
    // here.
    std::set<void*> blocks;  // records handed out and not yet freed
};

State& S()
{
    static State* state = new State; // outlives every static that frees resources at exit
    return *state;
}

// Low byte first, whatever the host's byte order or the pointer's alignment: bytes 34 12 give
// 0x1234.
USHORT Word(const BYTE* p)
{
    return static_cast<USHORT>(p[0] | (p[1] << 8));
}

// Low byte first like Word. Each byte is widened before its shift, because a top byte of 0x80 or
// more shifted by 24 would not fit a signed int.
ULONG Long(const BYTE* p)
{
    return static_cast<ULONG>(p[0]) | (static_cast<ULONG>(p[1]) << 8) | (static_cast<ULONG>(p[2]) << 16) |
           (static_cast<ULONG>(p[3]) << 24);
}

// Checks the header, then every table entry, before the bundle is accepted. A refusal partway
// through can leave some records in the module, so callers discard the module when this returns
// false.
bool ParseBundle(std::vector<BYTE> bytes, Module& module)
{
    using namespace os2::bundle;
    // The length test must stay first: it stops short input before the magic and the version are
    // read.
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, 4) != 0 ||
        Word(bytes.data() + 4) != kVersion)
        return false;
    const std::size_t count = Word(bytes.data() + 6);
    const std::size_t tableEnd = kHeaderSize + count * kEntrySize;
    if (tableEnd > bytes.size())
        return false;
    for (std::size_t i = 0; i < count; ++i)
    {
        const BYTE* e = bytes.data() + kHeaderSize + i * kEntrySize;
        const ULONG offset = Long(e + 4);
        const ULONG size = Long(e + 8);
        // Offsets count from the start of the bundle and may not point into the header or table.
        // Subtracting, rather than adding offset and size, cannot wrap: in 100 bytes, offset 90
        // with size 10 passes and size 11 fails.
        if (offset < tableEnd || offset > bytes.size() || size > bytes.size() - offset)
            return false;
        // A type and name pair may occur once; a second entry for it refuses the whole bundle.
        if (!module.records.emplace(std::make_pair(Word(e), Word(e + 2)), std::make_pair(offset, size))
                 .second)
            return false;
    }
    // The bytes move in only after every entry has passed, and the offsets stay right because they
    // are relative to the start.
    module.bytes = std::move(bytes);
    return true;
}

// Read in blocks to its end: a stream read through its iterator went byte by byte.
bool ReadHostFile(const std::string& path, std::vector<BYTE>& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    bytes.clear();
    // The extra byte leaves room for the read that reports the end: a 5000-byte file gets 5001
    // bytes, so no doubling is needed. The size is only a first guess, and 4096 serves when it is
    // unknown or zero.
    bytes.resize(::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096);
    std::size_t have = 0;
    bool ok = true;
    for (;;)
    {
        // Growing must come before the read: a read into zero bytes of room returns 0 and would
        // pass for the end of the file.
        if (have == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            ok = n == 0;
            break;
        }
        have += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(have);
    return ok;
}

std::string ProgramHostPath(State& s)
{
    if (!s.programPath.empty())
        return s.programPath;
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink writes no terminating zero, so the string is built from the returned length. A
    // failure gives an empty path.
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::string HostDirOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    // "/opt/app" gives "/opt", "/app" gives "/" rather than an empty string, and "app" gives ".".
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash ? slash : 1);
}

// The LIBPATH directories of the root's CONFIG.SYS.
std::vector<std::string> LibPath()
{
    std::vector<std::string> dirs;
    const std::string boot = BootDriveHostRoot();
    const std::string config = FindInHostDir(boot, "CONFIG.SYS");
    if (config.empty())
        return dirs;
    std::ifstream in(JoinHost(boot, config), std::ios::binary);
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The keyword must start the line, in either case. Directories of several such lines are
        // collected in file order.
        if (line.size() < 8 || FoldName(line.substr(0, 8)) != "LIBPATH=")
            continue;
        std::string rest = line.substr(8);
        std::size_t at = 0;
        while (at <= rest.size())
        {
            const std::size_t semi = std::min(rest.find(';', at), rest.size());
            // Empty items are dropped, so "C:\A;;C:\B" gives two directories. FindModuleFile
            // relies on this when it looks at the last character of each.
            if (semi > at)
                dirs.push_back(rest.substr(at, semi - at));
            at = semi + 1;
        }
    }
    return dirs;
}

// The host file of a module name, or empty.
std::string FindModuleFile(State& s, const std::string& name)
{
    // A name with a path or drive is resolved as it stands, with no extension added and no search.
    // A plain name gets ".DLL" and is sought beside the program first, then along LIBPATH, where
    // the first match wins.
    if (name.find('\\') != std::string::npos || name.find('/') != std::string::npos ||
        name.find(':') != std::string::npos)
    {
        ResolvedPath path;
        if (ResolvePath(name.c_str(), PathUse::Lookup, path) || !path.exists || path.st.IsDir())
            return {};
        return path.host;
    }
    const std::string file = name + ".DLL";
    const std::string besideProgram = HostDirOf(ProgramHostPath(s));
    if (const std::string found = FindInHostDir(besideProgram, file); !found.empty())
        return JoinHost(besideProgram, found);
    for (const std::string& dir : LibPath())
    {
        ResolvedPath path;
        const std::string full = dir.back() == '\\' ? dir + file : dir + "\\" + file;
        if (!ResolvePath(full.c_str(), PathUse::Lookup, path) && path.exists && !path.st.IsDir())
            return path.host;
    }
    return {};
}

// The name modules are compared by: folded, then cut after the last separator and before the last
// dot. "C:\APP\Tools.dll" and "tools" get the same key. The path goes first, so a dot in a
// directory name does no harm.
std::string ModuleKey(std::string_view name)
{
    std::string key = FoldName(name);
    if (const auto slash = key.find_last_of("\\/:"); slash != std::string::npos)
        key.erase(0, slash + 1);
    if (const auto dot = key.rfind('.'); dot != std::string::npos)
        key.erase(dot);
    return key;
}

// Gives null for an unknown handle, or for handle 0 when the program has no usable bundle. The
// pointer belongs to the state and holds only while the caller keeps the lock.
Module* Find(State& s, HMODULE hmod)
{
    if (hmod == 0)
    {
        if (!s.programRead)
        {
            // Set before the attempt, so a missing or malformed file is not tried again on every
            // resource call.
            s.programRead = true;
            const std::string program = ProgramHostPath(s);
            const std::string dir = HostDirOf(program);
            // With no slash, rfind gives npos and adding 1 wraps to 0, so the whole string is
            // kept. "/opt/app" leads to "app.RES" in "/opt".
            const std::string stem = program.substr(program.rfind('/') + 1);
            std::vector<BYTE> bytes;
            auto module = std::make_unique<Module>();
            const std::string found = FindInHostDir(dir, stem + ".RES");
            if (!found.empty() && ReadHostFile(JoinHost(dir, found), bytes) &&
                ParseBundle(std::move(bytes), *module))
                s.program = std::move(module);
        }
        return s.program.get();
    }
    const auto it = s.modules.find(hmod);
    return it == s.modules.end() ? nullptr : it->second.get();
}

// Runs as the root's reset hook and takes the lock itself. Registered resource modules survive,
// while modules loaded from files and code modules go. The program's bundle is looked up afresh on
// next use, and record copies already handed out can still be freed.
void ResetModules()
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (auto it = s.modules.begin(); it != s.modules.end();)
        it = it->second->registered && !it->second->code ? std::next(it) : s.modules.erase(it);
    s.program.reset();
    s.programRead = false;
}

struct ResetRegistration
{
    ResetRegistration() { RegisterRootResetHook(ResetModules); }
} g_resetRegistration;
} // namespace

// Also moves the directory where plain module names are sought first. An empty path goes back to
// the running executable.
void SetProgramPath(const std::string& hostPath)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.programPath = hostPath;
    s.program.reset();
    s.programRead = false;
}

BOOL SetProgramBundle(const BYTE* data, ULONG size)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto module = std::make_unique<Module>();
    // Marking the bundle as read keeps Find from going to the disk. This holds for refused data
    // too: the program then has no resources until a reset or a new program path.
    s.programRead = true;
    s.program.reset();
    if (!data || !ParseBundle(std::vector<BYTE>(data, data + size), *module))
        return FALSE;
    s.program = std::move(module);
    return TRUE;
}

BOOL IsSoundBundle(const BYTE* data, ULONG size)
{
    Module module;
    return data && ParseBundle(std::vector<BYTE>(data, data + size), module) ? TRUE : FALSE;
}

ULONG ModuleLoadCount(HMODULE hmod)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto it = s.modules.find(hmod);
    return it == s.modules.end() ? 0 : it->second->loads;
}

// Counts modules, not loads: one module loaded three times counts once, and registered ones are
// left out.
ULONG LoadedModuleCount()
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<ULONG>(std::count_if(s.modules.begin(), s.modules.end(),
                                            [](const auto& m) { return !m.second->registered; }));
}

ULONG OpenResourceCount()
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<ULONG>(s.blocks.size());
}

HMODULE InstallCodeModule(const std::string& name, const std::map<std::string, PFN>& procs)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::string key = ModuleKey(name);
    // A module of any kind already under this key is dropped whatever its load count. Its handle
    // becomes invalid, since the replacement gets a new number.
    for (auto it = s.modules.begin(); it != s.modules.end(); ++it)
        if (it->second->name == key)
        {
            s.modules.erase(it);
            break;
        }
    auto module = std::make_unique<Module>();
    module->name = key;
    module->registered = true;
    module->code = true;
    module->procs = procs;
    const HMODULE handle = s.next++;
    s.modules.emplace(handle, std::move(module));
    return handle;
}

void RemoveCodeModule(const std::string& name)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::string key = ModuleKey(name);
    for (auto it = s.modules.begin(); it != s.modules.end(); ++it)
        if (it->second->code && it->second->name == key)
        {
            s.modules.erase(it);
            return;
        }
}

void ResetCodeModules()
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (auto it = s.modules.begin(); it != s.modules.end();)
        it = it->second->code ? s.modules.erase(it) : std::next(it);
}

// Copies the record into the caller's vector, so nothing has to be freed through DosFreeResource
// and the bytes outlast the module.
bool ResourceBytes(HMODULE hmod, USHORT type, USHORT name, std::vector<BYTE>& bytes)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    Module* module = Find(s, hmod);
    if (!module)
        return false;
    const auto it = module->records.find({type, name});
    if (it == module->records.end())
        return false;
    const BYTE* at = module->bytes.data() + it->second.first;
    bytes.assign(at, at + it->second.second);
    return true;
}
} // namespace os2

using namespace os2;

APIRET DosLoadModule(PSZ pszFailName, ULONG cbFailName, PCSZ pszModName, PHMODULE phmod)
{
    if (!pszModName || !*pszModName || !phmod)
        return ERROR_INVALID_PARAMETER;
    // Copies as much of the requested name as fits, always terminated: "HELPERS" into 5 bytes
    // gives "HELP". The buffer is left alone on success and on invalid parameters.
    auto fail = [&](APIRET rc)
    {
        if (pszFailName && cbFailName)
        {
            const std::size_t n = std::min<std::size_t>(std::strlen(pszModName), cbFailName - 1);
            std::memcpy(pszFailName, pszModName, n);
            pszFailName[n] = '\0';
        }
        return rc;
    };
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::string key = ModuleKey(pszModName);
    // A plain name is one module whatever file it came from; a name with a path is its file.
    const bool plain = std::strpbrk(pszModName, "\\/:") == nullptr;
    auto take = [&](HMODULE handle, Module& module)
    {
        ++module.loads;
        *phmod = handle;
        return NO_ERROR;
    };
    // Comes before the file search, so registered and code modules, which have no file, can be
    // loaded by plain name.
    if (plain)
        for (auto& [handle, module] : s.modules)
            if (module->name == key)
                return take(handle, *module);
    const std::string host = FindModuleFile(s, pszModName);
    if (host.empty())
        return fail(ERROR_MOD_NOT_FOUND);
    // Two spellings of a path can resolve to one host file, so the comparison is made on the
    // resolved path. Registered modules have an empty host and cannot match.
    if (!plain)
        for (auto& [handle, module] : s.modules)
            if (module->host == host)
                return take(handle, *module);
    std::vector<BYTE> bytes;
    auto module = std::make_unique<Module>();
    if (!ReadHostFile(host, bytes))
        return fail(ERROR_MOD_NOT_FOUND);
    if (!ParseBundle(std::move(bytes), *module))
        return fail(ERROR_BAD_FORMAT);
    // The entry joins the table only after reading and parsing succeed, so a failed load leaves no
    // handle behind.
    module->name = key;
    module->host = host;
    module->loads = 1;
    const HMODULE handle = s.next++;
    s.modules.emplace(handle, std::move(module));
    *phmod = handle;
    return NO_ERROR;
}

APIRET DosFreeModule(HMODULE hmod)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto it = s.modules.find(hmod);
    if (it == s.modules.end())
        return ERROR_INVALID_HANDLE;
    Module& module = *it->second;
    // Registered modules stay in the table, and surplus frees succeed with the count held at 0.
    if (module.registered)
    {
        if (module.loads)
            --module.loads;
        return NO_ERROR;
    }
    // A module loaded from a file has a count of at least 1 while it is in the table, so this
    // cannot wrap. The last free erases it, and its handle is invalid from then on.
    if (--module.loads == 0)
        s.modules.erase(it);
    return NO_ERROR;
}

// Finds modules already in the table without loading one or adding a use. Any path in the name is
// ignored, and if two files share a key the lowest handle is given.
APIRET DosQueryModuleHandle(PCSZ pszModName, PHMODULE phmod)
{
    if (!pszModName || !phmod)
        return ERROR_INVALID_PARAMETER;
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::string key = ModuleKey(pszModName);
    for (auto& [handle, module] : s.modules)
        if (module->name == key)
        {
            *phmod = handle;
            return NO_ERROR;
        }
    return ERROR_MOD_NOT_FOUND;
}

APIRET DosQueryResourceSize(HMODULE hmod, ULONG idType, ULONG idName, PULONG pcb)
{
    if (!pcb)
        return ERROR_INVALID_PARAMETER;
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    Module* module = Find(s, hmod);
    if (!module)
        return ERROR_INVALID_HANDLE;
    const auto it = module->records.find({static_cast<USHORT>(idType), static_cast<USHORT>(idName)});
    // The lookup above used ids cut to 16 bits, so 0x10001 would find record 1. The range test
    // refuses such ids before the result is used.
    if (idType > 0xFFFF || idName > 0xFFFF || it == module->records.end())
        return ERROR_INVALID_PARAMETER;
    *pcb = it->second.second;
    return NO_ERROR;
}

APIRET DosGetResource(HMODULE hmod, ULONG idType, ULONG idName, PPVOID ppb)
{
    if (!ppb)
        return ERROR_INVALID_PARAMETER;
    *ppb = nullptr;
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    Module* module = Find(s, hmod);
    if (!module)
        return ERROR_INVALID_HANDLE;
    const auto it = module->records.find({static_cast<USHORT>(idType), static_cast<USHORT>(idName)});
    if (idType > 0xFFFF || idName > 0xFFFF || it == module->records.end())
        return ERROR_INVALID_PARAMETER;
    // A copy of exactly the record's size, so that a reader going past it is caught.
    void* block = std::malloc(it->second.second ? it->second.second : 1);
    if (!block)
        return ERROR_NOT_ENOUGH_MEMORY;
    std::memcpy(block, module->bytes.data() + it->second.first, it->second.second);
    s.blocks.insert(block);
    *ppb = block;
    return NO_ERROR;
}

APIRET DosFreeResource(PVOID pb)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Null, a foreign pointer or a second free is not in the set, so it is refused before free
    // sees it.
    if (!s.blocks.erase(pb))
        return ERROR_INVALID_PARAMETER;
    std::free(pb);
    return NO_ERROR;
}

APIRET ExtRegisterModule(PCSZ pszModName, const void* bundle, ULONG size)
{
    // Null with size 0 gets past this test and is refused as a bad format, being shorter than a
    // header.
    if (!pszModName || !*pszModName || (!bundle && size))
        return ERROR_INVALID_PARAMETER;
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::string key = ModuleKey(pszModName);
    // Modules loaded from files count as well, so a name already in use must be freed before it
    // can be registered.
    for (auto& entry : s.modules)
        if (entry.second->name == key)
            return ERROR_DUPLICATE_NAME;
    auto module = std::make_unique<Module>();
    const BYTE* bytes = static_cast<const BYTE*>(bundle);
    if (!ParseBundle(std::vector<BYTE>(bytes, bytes + size), *module))
        return ERROR_BAD_FORMAT;
    module->name = key;
    module->registered = true;
    s.modules.emplace(s.next++, std::move(module));
    return NO_ERROR;
}

APIRET DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN* ppfn)
{
    if (!ppfn)
        return ERROR_INVALID_PARAMETER;
    *ppfn = nullptr;
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto it = s.modules.find(hmod);
    if (it == s.modules.end())
        return ERROR_INVALID_HANDLE;
    // Entries are looked up by name; resource modules have none, and no entry has an ordinal.
    if (ordinal || !pszName)
        return ERROR_PROC_NOT_FOUND;
    // The comparison is exact, including case, unlike that of module names.
    const auto proc = it->second->procs.find(pszName);
    if (proc == it->second->procs.end())
        return ERROR_PROC_NOT_FOUND;
    *ppfn = proc->second;
    return NO_ERROR;
}
