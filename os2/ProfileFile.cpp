/*
 * Keeps a profile in memory as ordered vectors of applications and keys, and converts it from and
 * to its text form. Load opens the path for LoadFd, which reads all the bytes and passes them to
 * Parse; Parse stores each item through SetValue, and Format writes the same text back. The
 * vectors hold the written order while hash maps hold positions in them, so every insertion or
 * removal has to update both.
 */
#include "os2/ProfileFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace os2
{
namespace
{
std::atomic<ULONG> g_lockWaitMs{10000};

constexpr const char* kMagic = "OS2 profile 1";

bool IsPlain(unsigned char c)
{
    // Unescape applies the same test, so a raw LF is never valid inside a name or value. That lets
    // Parse split the text into lines before it unescapes anything.
    return c >= 0x20 && c <= 0x7E && c != '\\' && c != '=' && c != ':' && c != '[' && c != ']';
}

// `count` may be less than the size: Format uses this to leave off a string's final zero. It must
// not exceed the size.
void AppendEscaped(std::string& out, const std::string& bytes, std::size_t count)
{
    static const char hex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < count; ++i)
    {
        // As a signed char, a byte from 0x80 up would give a negative index into `hex`. Byte 0xE9
        // becomes "\xE9": 0xE9 >> 4 is 14, 'E', and 0xE9 & 15 is 9.
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (IsPlain(c))
            out += static_cast<char>(c);
        else
        {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Unescapes text[begin, end); FALSE on a broken escape or a byte that must have been escaped.
bool Unescape(const std::string& text, std::size_t begin, std::size_t end, std::string& out)
{
    out.clear();
    for (std::size_t i = begin; i < end; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\')
        {
            // An escape takes four characters; testing the length first keeps the reads below
            // inside the range.
            if (end - i < 4 || text[i + 1] != 'x')
                return false;
            const int high = HexDigit(text[i + 2]);
            const int low = HexDigit(text[i + 3]);
            if (high < 0 || low < 0)
                return false;
            // "\x3D" gives 3 * 16 + 13 = 61, the '=' sign. The 3 added below and the loop's own
            // step pass all four characters.
            out += static_cast<char>(high * 16 + low);
            i += 3;
        }
        else if (IsPlain(c))
            out += static_cast<char>(c);
        else
            return false;
    }
    return true;
}

} // namespace

ProfileFile::LoadResult ProfileFile::Load(const std::string& hostPath)
{
    Clear();
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    // Only a file that does not exist counts as an empty profile. Any other failure, such as
    // denied access, gives Corrupt, so existing contents are not taken for absent.
    if (fd < 0)
        return errno == ENOENT ? LoadResult::Missing : LoadResult::Corrupt;
    const LoadResult result = LoadFd(fd);
    ::close(fd);
    return result;
}

ProfileFile::LoadResult ProfileFile::LoadFd(int fd)
{
    Clear();
    std::string text;
    char chunk[65536];
    off_t at = 0;
    for (;;)
    {
        // Reading at an explicit offset starts at byte 0 wherever the descriptor stands, and
        // leaves its position as it was.
        const ssize_t n = ::pread(fd, chunk, sizeof chunk, at);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return LoadResult::Corrupt;
        }
        if (n == 0)
            break;
        text.append(chunk, static_cast<std::size_t>(n));
        at += n;
    }
    if (!Parse(text))
    {
        // Parse stores items as it goes, so a bad line late in the text leaves the earlier ones
        // behind.
        Clear();
        return LoadResult::Corrupt;
    }
    return LoadResult::Ok;
}

bool ProfileFile::Parse(const std::string& text)
{
    Clear();
    std::size_t pos = text.find('\n');
    if (pos == std::string::npos || text.compare(0, pos, kMagic) != 0)
        return false;
    ++pos;
    std::string app, key, value;
    bool haveApp = false;
    while (pos < text.size())
    {
        std::size_t end = text.find('\n', pos);
        // A last line without LF is accepted; `pos` then becomes size + 1, which ends the loop.
        if (end == std::string::npos)
            end = text.size();
        if (end > pos)
        {
            if (text[pos] == '[')
            {
                // "[]" is valid and names the application with the empty name, which is why
                // `haveApp` is kept apart from `app`.
                if (text[end - 1] != ']' || end - pos < 2 || !Unescape(text, pos + 1, end - 1, app))
                    return false;
                haveApp = true;
            }
            else
            {
                // Separators are always escaped inside names, so the first one ends the key.
                const std::size_t sep = text.find_first_of("=:", pos);
                // The search runs to the end of the text, so a line without a separator may find
                // one in a later line; sep >= end rejects that. A second raw separator fails in
                // Unescape.
                if (!haveApp || sep == std::string::npos || sep >= end || !Unescape(text, pos, sep, key) ||
                    !Unescape(text, sep + 1, end, value))
                    return false;
                // "k=ab" stores three bytes, 'a', 'b' and zero; "k=" stores a single zero, and
                // "k:" an empty value.
                if (text[sep] == '=')
                    value += '\0';
                // A repeated key keeps its first place and takes the last value. A header with no
                // keys after it creates no application.
                SetValue(app, key, value);
            }
        }
        pos = end + 1;
    }
    return true;
}

std::string ProfileFile::Format() const
{
    std::string out = kMagic;
    out += '\n';
    for (const ProfileApp& app : m_apps)
    {
        out += '[';
        AppendEscaped(out, app.name, app.name.size());
        out += "]\n";
        for (const auto& [key, value] : app.keys)
        {
            AppendEscaped(out, key, key.size());
            // The last byte alone decides: binary data that ends in zero is also written with '=',
            // and Parse restores the same bytes. An empty value must take ':' and must not reach
            // back().
            if (!value.empty() && value.back() == '\0')
            {
                out += '=';
                AppendEscaped(out, value, value.size() - 1);
            }
            else
            {
                out += ':';
                AppendEscaped(out, value, value.size());
            }
            out += '\n';
        }
    }
    return out;
}

void ProfileFile::Clear()
{
    m_apps.clear();
    m_appIndex.clear();
}

// The pointer leads into m_apps, so adding or removing an application can invalidate it.
const ProfileApp* ProfileFile::FindApp(const std::string& app) const
{
    const auto it = m_appIndex.find(app);
    return it == m_appIndex.end() ? nullptr : &m_apps[it->second];
}

ProfileApp* ProfileFile::FindAppMutable(const std::string& app)
{
    const auto it = m_appIndex.find(app);
    return it == m_appIndex.end() ? nullptr : &m_apps[it->second];
}

const std::string* ProfileFile::FindValue(const std::string& app, const std::string& key) const
{
    const ProfileApp* entry = FindApp(app);
    if (!entry)
        return nullptr;
    const auto it = entry->index.find(key);
    return it == entry->index.end() ? nullptr : &entry->keys[it->second].second;
}

void ProfileFile::SetValue(const std::string& app, const std::string& key, const std::string& value)
{
    ProfileApp* entry = FindAppMutable(app);
    if (!entry)
    {
        // The size before push_back is the place the new application will get.
        m_appIndex.emplace(app, m_apps.size());
        m_apps.push_back(ProfileApp{app, {}, {}});
        entry = &m_apps.back();
    }
    // emplace changes nothing when the key exists and returns its entry, whose place is then used
    // to overwrite the value.
    const auto [it, added] = entry->index.emplace(key, entry->keys.size());
    if (added)
        entry->keys.emplace_back(key, value);
    else
        entry->keys[it->second].second = value;
}

namespace
{
// After the entry at `gone` left the vector, the later ones moved down by one.
void CloseGap(std::unordered_map<std::string, std::size_t>& index, std::size_t gone)
{
    // The removed name must already be out of the index. With places 0, 2 and 3 left after
    // removing 1, the result is 0, 1 and 2.
    for (auto& [name, at] : index)
        if (at > gone)
            --at;
}
} // namespace

bool ProfileFile::RemoveKey(const std::string& app, const std::string& key)
{
    const auto appIt = m_appIndex.find(app);
    if (appIt == m_appIndex.end())
        return false;
    ProfileApp& entry = m_apps[appIt->second];
    const auto keyIt = entry.index.find(key);
    if (keyIt == entry.index.end())
        return false;
    // Copied because erasing the index entry invalidates `keyIt`, while CloseGap still needs the
    // place.
    const std::size_t gone = keyIt->second;
    entry.keys.erase(entry.keys.begin() + static_cast<std::ptrdiff_t>(gone));
    entry.index.erase(keyIt);
    CloseGap(entry.index, gone);
    // RemoveApp destroys what `entry` refers to, so nothing may use it afterwards.
    if (entry.keys.empty())
        RemoveApp(app);
    return true;
}

bool ProfileFile::RemoveApp(const std::string& app)
{
    const auto it = m_appIndex.find(app);
    if (it == m_appIndex.end())
        return false;
    const std::size_t gone = it->second;
    m_apps.erase(m_apps.begin() + static_cast<std::ptrdiff_t>(gone));
    m_appIndex.erase(it);
    CloseGap(m_appIndex, gone);
    return true;
}

void SetProfileLockWait(ULONG ms)
{
    g_lockWaitMs.store(ms);
}

ULONG ProfileLockWait()
{
    return g_lockWaitMs.load();
}
} // namespace os2
