#include "os2/Prf.h"

#include "os2/Drives.h"
#include "os2/Os2Errors.h"
#include "os2/Os2Root.h"
#include "os2/PathMap.h"
#include "os2/ProfileFile.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

namespace os2
{
namespace
{
std::recursive_mutex& PrfMutex()
{
    static std::recursive_mutex m;
    return m;
}

struct OpenProfiles
{
    std::map<HINI, std::string> paths; // handle -> host path
    HINI next = 0x1000;                // handles are never reused within a process
};

OpenProfiles& Opened()
{
    static OpenProfiles opened;
    return opened;
}

void ForgetOpenProfiles()
{
    std::lock_guard lock(PrfMutex());
    Opened().paths.clear();
}

[[maybe_unused]] const bool g_hookRegistered = (RegisterRootResetHook(&ForgetOpenProfiles), true);

// Host path of a profile file on an OS/2 path; missing directories are kept as named.
std::string ProfileOnBootDrive(const char* relative)
{
    const std::string name = std::string(1, BootDrive()) + ":\\OS2\\" + relative;
    ResolvedPath resolved;
    if (ResolvePath(name.c_str(), PathUse::FullName, resolved) != NO_ERROR)
        return BootDriveHostRoot() + "/OS2/" + relative;
    return resolved.host;
}

std::string UserProfilePath()
{
    return ProfileOnBootDrive("OS2.INI");
}

std::string SystemProfilePath()
{
    return ProfileOnBootDrive("OS2SYS.INI");
}

enum class Target
{
    None,
    One,  // a single file
    Both, // user profile, then system profile
};

Target Resolve(HINI hini, std::string& path)
{
    if (hini == HINI_PROFILE)
        return Target::Both;
    if (hini == HINI_USERPROFILE)
        path = UserProfilePath();
    else if (hini == HINI_SYSTEMPROFILE)
        path = SystemProfilePath();
    else
    {
        auto it = Opened().paths.find(hini);
        if (it == Opened().paths.end())
            return Target::None;
        path = it->second;
    }
    return Target::One;
}

// The profile as queries see it; for HINI_PROFILE the user entries hide system entries of the
// same application and key. A profile that cannot be read is seen as empty.
bool LoadForQuery(HINI hini, ProfileFile& view)
{
    std::string path;
    switch (Resolve(hini, path))
    {
    case Target::None:
        return false;
    case Target::One:
        view.Load(path);
        return true;
    case Target::Both:
        break;
    }
    view.Load(UserProfilePath());
    ProfileFile system;
    system.Load(SystemProfilePath());
    for (const ProfileApp& app : system.Apps())
        for (const auto& [key, value] : app.keys)
            if (!view.FindValue(app.name, key))
                view.SetValue(app.name, key, value);
    return true;
}

// The bytes a query returns: a value, or a list of names each with its zero closed by a zero.
bool QueryBytes(HINI hini, PCSZ app, PCSZ key, std::string& bytes)
{
    ProfileFile view;
    if (!LoadForQuery(hini, view))
        return false;
    bytes.clear();
    if (!app)
    {
        for (const ProfileApp& entry : view.Apps())
            bytes += entry.name + '\0';
        bytes += '\0';
        return true;
    }
    if (!key)
    {
        const ProfileApp* entry = view.FindApp(app);
        if (!entry)
            return false;
        for (const auto& [name, value] : entry->keys)
            bytes += name + '\0';
        bytes += '\0';
        return true;
    }
    const std::string* value = view.FindValue(app, key);
    if (!value)
        return false;
    bytes = *value;
    return true;
}

// Deletes when value is null.
BOOL Write(HINI hini, PCSZ app, PCSZ key, const std::string* value)
{
    if (!app)
        return FALSE;
    std::lock_guard lock(PrfMutex());
    std::string path;
    switch (Resolve(hini, path))
    {
    case Target::None:
        return FALSE;
    case Target::Both:
        path = UserProfilePath();
        break;
    case Target::One:
        break;
    }
    ProfileFile file;
    if (file.Load(path) == ProfileFile::LoadResult::Corrupt)
        return FALSE;
    if (!key)
    {
        if (!file.RemoveApp(app))
            return TRUE;
    }
    else if (!value)
    {
        if (!file.RemoveKey(app, key))
            return TRUE;
    }
    else
        file.SetValue(app, key, *value);
    if (hini == HINI_PROFILE || hini == HINI_USERPROFILE || hini == HINI_SYSTEMPROFILE)
    {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    }
    return file.Save(path) ? TRUE : FALSE;
}
} // namespace
} // namespace os2

using namespace os2;

HINI PrfOpenProfile(HAB, PCSZ fileName)
{
    // The name is resolved like any file name: drive, current directory, case.
    ResolvedPath resolved;
    if (!fileName || ResolvePath(fileName, PathUse::Create, resolved) != NO_ERROR || resolved.IsRoot())
        return 0;
    const std::string path = resolved.host;
    std::lock_guard lock(PrfMutex());
    ProfileFile file;
    switch (file.Load(path))
    {
    case ProfileFile::LoadResult::Corrupt:
        return 0;
    case ProfileFile::LoadResult::Missing:
        if (!file.Save(path))
            return 0;
        break;
    case ProfileFile::LoadResult::Ok:
        break;
    }
    const HINI hini = Opened().next++;
    Opened().paths[hini] = path;
    return hini;
}

BOOL PrfCloseProfile(HINI hini)
{
    std::lock_guard lock(PrfMutex());
    return Opened().paths.erase(hini) ? TRUE : FALSE;
}

LONG PrfQueryProfileInt(HINI hini, PCSZ app, PCSZ key, LONG defaultValue)
{
    if (!app || !key)
        return defaultValue;
    std::lock_guard lock(PrfMutex());
    std::string bytes;
    if (!QueryBytes(hini, app, key, bytes))
        return defaultValue;
    std::size_t i = 0;
    bool negative = false;
    if (i < bytes.size() && (bytes[i] == '-' || bytes[i] == '+'))
        negative = bytes[i++] == '-';
    ULONG value = 0; // wraps in 32 bits like the system's long
    for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i)
        value = value * 10 + static_cast<ULONG>(bytes[i] - '0');
    return static_cast<LONG>(negative ? 0u - value : value);
}

ULONG PrfQueryProfileString(HINI hini, PCSZ app, PCSZ key, PCSZ defaultText, PVOID buffer, ULONG bufferMax)
{
    if (!buffer || bufferMax == 0)
        return 0;
    std::lock_guard lock(PrfMutex());
    std::string bytes;
    if (!QueryBytes(hini, app, key, bytes))
    {
        if (!defaultText)
            return 0;
        bytes = defaultText;
    }
    if (bytes.empty() || bytes.back() != '\0')
        bytes += '\0';
    const ULONG count = bytes.size() < bufferMax ? static_cast<ULONG>(bytes.size()) : bufferMax;
    std::memcpy(buffer, bytes.data(), count);
    static_cast<char*>(buffer)[count - 1] = '\0';
    return count;
}

BOOL PrfQueryProfileSize(HINI hini, PCSZ app, PCSZ key, PULONG requiredLength)
{
    if (!requiredLength)
        return FALSE;
    std::lock_guard lock(PrfMutex());
    std::string bytes;
    if (!QueryBytes(hini, app, key, bytes))
        return FALSE;
    *requiredLength = static_cast<ULONG>(bytes.size());
    return TRUE;
}

BOOL PrfQueryProfileData(HINI hini, PCSZ app, PCSZ key, PVOID buffer, PULONG bufferLength)
{
    if (!bufferLength || (!buffer && *bufferLength != 0))
        return FALSE;
    std::lock_guard lock(PrfMutex());
    std::string bytes;
    if (!QueryBytes(hini, app, key, bytes))
        return FALSE;
    const bool fits = bytes.size() <= *bufferLength;
    const ULONG count = fits ? static_cast<ULONG>(bytes.size()) : *bufferLength;
    if (count)
        std::memcpy(buffer, bytes.data(), count);
    *bufferLength = count;
    return fits ? TRUE : FALSE;
}

BOOL PrfWriteProfileString(HINI hini, PCSZ app, PCSZ key, PCSZ text)
{
    if (!key || !text || !*text)
        return Write(hini, app, key, nullptr);
    const std::string value(text, std::strlen(text) + 1);
    return Write(hini, app, key, &value);
}

BOOL PrfWriteProfileData(HINI hini, PCSZ app, PCSZ key, PVOID data, ULONG dataLength)
{
    if (!key || !data || dataLength == 0)
        return Write(hini, app, key, nullptr);
    const std::string value(static_cast<const char*>(data), dataLength);
    return Write(hini, app, key, &value);
}

BOOL PrfQueryProfile(HAB, PPRFPROFILE profile)
{
    if (!profile)
        return FALSE;
    const std::string prefix = std::string(1, BootDrive()) + ":\\OS2\\";
    const std::string user = prefix + "OS2.INI";
    const std::string system = prefix + "OS2SYS.INI";
    const ULONG userNeed = static_cast<ULONG>(user.size() + 1);
    const ULONG systemNeed = static_cast<ULONG>(system.size() + 1);
    const bool fits = profile->pszUserName && profile->cchUserName >= userNeed && profile->pszSysName &&
                      profile->cchSysName >= systemNeed;
    profile->cchUserName = userNeed;
    profile->cchSysName = systemNeed;
    if (!fits)
        return FALSE;
    std::memcpy(profile->pszUserName, user.c_str(), userNeed);
    std::memcpy(profile->pszSysName, system.c_str(), systemNeed);
    return TRUE;
}
