// The framing the font catalogue's kept files share: a mark, a format version, the size of the
// whole file and a checksum of what follows the header, so that a short, damaged, foreign or
// other-version file is never taken for one; and the writer and reader of their fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

namespace os2::fonts
{
// A kept file's exact content as far as a file made under it need know: its size and checksum.
struct CacheIdentity
{
    std::uint64_t size = 0;
    std::uint64_t checksum = 0;
    bool operator==(const CacheIdentity&) const = default;
};

class CacheWriter
{
public:
    // Starts with room for the header that Seal fills.
    CacheWriter();
    template <class T> void Put(T value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        m_data.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void PutString(const std::string& s)
    {
        Put(static_cast<std::uint32_t>(s.size()));
        m_data.append(s);
    }
    void PutBytes(const void* bytes, std::size_t size)
    {
        m_data.append(static_cast<const char*>(bytes), size);
    }
    std::string& Data() { return m_data; }
    // Fills the header; the identity of the whole.
    CacheIdentity Seal(const char (&magic)[8], std::uint32_t version);

private:
    std::string m_data;
};

// Reads what a CacheWriter wrote; any read past the end fails this and every later read.
class CacheReader
{
public:
    CacheReader(const char* data, std::size_t size) : m_data(data), m_left(size) {}
    template <class T> bool Get(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        if (m_failed || m_left < sizeof value)
        {
            m_failed = true;
            return false;
        }
        std::memcpy(&value, m_data, sizeof value);
        m_data += sizeof value;
        m_left -= sizeof value;
        return true;
    }
    bool GetString(std::string& s);
    // The next `size` bytes, read in place; null past the end.
    const char* Take(std::size_t size);
    // A count of items of at least `itemSize` bytes each, no more than what is left could hold.
    bool GetCount(std::uint32_t& count, std::size_t itemSize);
    bool AtEnd() const { return !m_failed && m_left == 0; }
    const char* Here() const { return m_data; }
    std::size_t Left() const { return m_left; }

private:
    const char* m_data;
    std::size_t m_left;
    bool m_failed = false;
};

// A file's bytes, not set before they are read over.
struct CacheBytes
{
    std::unique_ptr<char[]> bytes;
    std::size_t count = 0;
    const char* data() const { return bytes.get(); }
    std::size_t size() const { return count; }
};

// The whole file at `path` into `data` when its header holds: this mark and version, its size
// and the checksum of the rest; false otherwise. `identity` is the file's when given.
bool ReadCacheFile(const std::string& path, const char (&magic)[8], std::uint32_t version, CacheBytes& data,
                   CacheIdentity* identity = nullptr);

// Where the fields begin after the header.
inline constexpr std::size_t CACHE_HEADER_SIZE = 8 + 4 + 8 + 8;
} // namespace os2::fonts
