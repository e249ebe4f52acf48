// The stand-in's profile file: applications of keys of byte values, kept in the order written.
//
// Text format, one item a line (LF):
//   OS2 profile 1            first line
//   [application]
//   key=text                 a value of text followed by one zero byte (a string)
//   key:bytes                any other value
// Names and values escape "\", "=", ":", "[", "]" and every byte outside 0x20-0x7E as \xHH.
#pragma once

#include "os2/Os2Types.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace os2
{
struct ProfileApp
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys; // key, value bytes
    std::unordered_map<std::string, std::size_t> index;    // key -> its place in keys
};

class ProfileFile
{
public:
    enum class LoadResult
    {
        Ok,
        Missing, // no file: an empty profile
        Corrupt, // not a profile of this format: must not be overwritten
    };

    LoadResult Load(const std::string& hostPath);
    // Reads and parses an open file from its start.
    LoadResult LoadFd(int fd);

    bool Parse(const std::string& text);
    std::string Format() const;

    const std::vector<ProfileApp>& Apps() const { return m_apps; }
    const ProfileApp* FindApp(const std::string& app) const;
    const std::string* FindValue(const std::string& app, const std::string& key) const;

    void SetValue(const std::string& app, const std::string& key, const std::string& value);
    // Both return whether anything was there; an application without keys disappears.
    bool RemoveKey(const std::string& app, const std::string& key);
    bool RemoveApp(const std::string& app);

private:
    ProfileApp* FindAppMutable(const std::string& app);
    void Clear();

    std::vector<ProfileApp> m_apps;
    std::unordered_map<std::string, std::size_t> m_appIndex; // name -> its place in m_apps
};

// How long a write waits for another writer of the same profile (any process) before it fails;
// milliseconds of host time, since the holder may be another process.
void SetProfileLockWait(ULONG ms);
ULONG ProfileLockWait();
} // namespace os2
