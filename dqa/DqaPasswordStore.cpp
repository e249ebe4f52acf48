/*
 * Keeps a map of data source names to passwords in one small text file. Nothing stays in memory
 * between calls: Get and Set both read the whole file through Load, and Set writes the whole
 * changed map back through Save. A missing file counts as an empty map.
 */
#include "dqa/DqaPasswordStore.h"

#include "os2/Os2Root.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Hex digits keep '=' and line breaks out of the stored text, so those stay free as separators:
// "A=" becomes 413d.
std::string Hex(const String& text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (USHORT i = 0; i < text.Len(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Accepts only what Hex writes: an odd length, a capital digit or a text too long for a String
// fails, and out is then left unchanged.
bool Unhex(const std::string& hex, String& out)
{
    if (hex.size() % 2 || hex.size() / 2 > STRING_MAXLEN)
        return false;
    std::string text;
    for (std::size_t i = 0; i < hex.size(); i += 2)
    {
        int value = 0;
        for (std::size_t k = i; k < i + 2; ++k)
        {
            const char c = hex[k];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0)
                return false;
            value = value * 16 + digit;
        }
        text += static_cast<char>(value);
    }
    out = String(text.c_str(), static_cast<USHORT>(text.size()));
    return true;
}

std::map<std::string, std::string> Load()
{
    std::map<std::string, std::string> pairs;
    const int fd = ::open(DqaPasswordStore::GetFileName().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return pairs;
    std::string data;
    char buffer[4096];
    for (;;)
    {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    std::size_t start = 0;
    while (start < data.size())
    {
        std::size_t end = data.find('\n', start);
        if (end == std::string::npos)
            end = data.size();
        const std::string line = data.substr(start, end - start);
        const std::size_t eq = line.find('=');
        // A line without '=' is skipped; for a repeated name the later line wins.
        if (eq != std::string::npos)
            pairs[line.substr(0, eq)] = line.substr(eq + 1);
        start = end + 1;
    }
    return pairs;
}

bool Save(const std::map<std::string, std::string>& pairs)
{
    const std::string file = DqaPasswordStore::GetFileName();
    const std::string temporary = file + ".new";
    std::string data;
    for (const auto& pair : pairs)
        data += pair.first + "=" + pair.second + "\n";
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The umask can take bits from the mode given to open, so the mode is set again exactly.
    bool ok = ::fchmod(fd, 0600) == 0;
    std::size_t done = 0;
    while (ok && done < data.size())
    {
        // One call may write only part of the data, so done marks where the next one goes on.
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    // The earlier result stands last so that fsync and close run even after a failed write. The
    // data is forced to disk before the rename gives it the real name.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // Until the rename succeeds the old file is untouched, so a failure loses only the change.
    if (!ok || ::rename(temporary.c_str(), file.c_str()) != 0)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}
} // namespace

namespace DqaPasswordStore
{
std::string GetFileName()
{
    return os2::RootDir() + "/dqa-passwords";
}

bool Get(const String& dataSource, String& password)
{
    const auto pairs = Load();
    const auto it = pairs.find(Hex(dataSource));
    return it != pairs.end() && Unhex(it->second, password);
}

bool Set(const String& dataSource, const String& password)
{
    auto pairs = Load();
    if (password.Len() == 0)
    {
        // Nothing was stored under the name, so the file need not be written.
        if (pairs.erase(Hex(dataSource)) == 0)
            return true;
    }
    else
        pairs[Hex(dataSource)] = Hex(password);
    return Save(pairs);
}

bool Remove(const String& dataSource)
{
    return Set(dataSource, String());
}
} // namespace DqaPasswordStore
