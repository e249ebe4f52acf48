/*
 * Keeps OS/2 extended attributes and the extra file status in the host's xattrs where it takes
 * them, otherwise in a sidecar file in a store directory nearby. EaTargetOf names both places for
 * a path. Reading prefers the xattr to a sidecar record of the same name; setting and removing go
 * through a Batch, which tries the xattr, falls back to a record and writes the sidecar at Commit.
 * Without Commit the sidecar changes are lost. EaApplyList, EaQueryList and DosEnumAttribute
 * convert between these entries and the packed OS/2 lists.
 */
#include "os2/ExtAttr.h"

#include "os2/HostDirCache.h"

#include "os2/HostErrors.h"
#include "os2/OpenFiles.h"
#include "os2/Os2Errors.h"
#include "os2/PathMap.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace os2
{
namespace
{
const char kXattrPrefix[] = "user.os2.";
// Has no dot after "os2", so the prefix test in EaReadAll does not take it for an ordinary
// attribute.
const char kXattrInfo[] = "user.os2info";

// One sidecar entry. In the file it is the flags, the name length, the value length (low byte
// first), then name and value without terminators: a 3-byte name and a 5-byte value take 4 + 3 + 5
// = 12 bytes.
struct Record
{
    BYTE flags = 0;
    std::string name; // empty: the extra-status record
    std::vector<BYTE> value;
};

ULONG Align4(ULONG n)
{
    return (n + 3) & ~3u;
}

bool ValidEaName(const char* name, size_t len)
{
    if (len == 0)
        return false;
    for (size_t i = 0; i < len; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // The control character test comes first and also catches 0, which strchr would find as
        // the string's terminator.
        if (c < 0x20 || std::strchr("\"*/:<>?\\|,+=;[]", c))
            return false;
    }
    return true;
}

bool IsLink(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The stand-in makes its stores as a plain directory of plain files; a link in their place came
// from outside and may lead anywhere on the host, so it is neither read, written nor removed through.
// The store's directory comes first: where it is missing (the common case) nothing else is
// looked at.
enum class StoreDir
{
    Missing,
    Link,
    Present
};

StoreDir StoreDirOf(const std::string& path)
{
    struct stat st;
    // The path ends in store/leaf, so cutting at the last slash leaves the store directory. Any
    // lstat failure counts as Missing.
    if (::lstat(path.substr(0, path.rfind('/')).c_str(), &st) != 0)
        return StoreDir::Missing;
    return S_ISLNK(st.st_mode) ? StoreDir::Link : StoreDir::Present;
}

bool ForeignStore(const std::string& path)
{
    const StoreDir dir = StoreDirOf(path);
    return dir == StoreDir::Link || (dir == StoreDir::Present && IsLink(path));
}

// Reads a whole sidecar file into out. A missing store or file, or a link in place of either,
// gives an empty list and NO_ERROR. ERROR_EA_FILE_CORRUPT means that a record runs past the end of
// the data; out then holds the records before it.
APIRET ReadSidecar(const std::string& path, std::vector<Record>& out)
{
    out.clear();
    if (path.empty()) // the directory has no store at all
        return NO_ERROR;
    const StoreDir dir = StoreDirOf(path);
    if (dir != StoreDir::Present || IsLink(path))
        return NO_ERROR;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return NO_ERROR;
    std::vector<BYTE> data;
    BYTE buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + got);
    std::fclose(f);
    size_t pos = 0;
    while (pos < data.size())
    {
        if (data.size() - pos < 4)
            return ERROR_EA_FILE_CORRUPT;
        Record r;
        r.flags = data[pos];
        const size_t nameLen = data[pos + 1];
        const size_t valueLen = data[pos + 2] | (data[pos + 3] << 8);
        pos += 4;
        if (data.size() - pos < nameLen + valueLen)
            return ERROR_EA_FILE_CORRUPT;
        r.name.assign(reinterpret_cast<const char*>(&data[pos]), nameLen);
        r.value.assign(data.begin() + static_cast<std::ptrdiff_t>(pos + nameLen),
                       data.begin() + static_cast<std::ptrdiff_t>(pos + nameLen + valueLen));
        pos += nameLen + valueLen;
        out.push_back(std::move(r));
    }
    return NO_ERROR;
}

bool WriteAllFd(int fd, const BYTE* data, size_t size)
{
    size_t done = 0;
    while (done < size)
    {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A store directory made by the stand-in; never one reached through a link.
int OpenStore(const std::string& store, bool create)
{
    if (create)
        ::mkdir(store.c_str(), 0777);
    return ::open(store.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Replaces the sidecar file as a whole (temporary file, then rename); no records: no file.
APIRET WriteSidecar(const std::string& path, const std::vector<Record>& records)
{
    const size_t slash = path.rfind('/');
    const std::string dir = path.substr(0, slash);
    // Tested before the unlink and mkdir below, which work by path and would go through a linked
    // store directory.
    if (ForeignStore(path))
        return ERROR_ACCESS_DENIED;
    // rmdir succeeds just on an empty store, so the sidecars of other files hold it in place.
    if (records.empty())
    {
        ::unlink(path.c_str());
        ::rmdir(dir.c_str());
        return NO_ERROR;
    }
    ::mkdir(dir.c_str(), 0777);
    std::vector<BYTE> data;
    for (const Record& r : records)
    {
        data.push_back(r.flags);
        data.push_back(static_cast<BYTE>(r.name.size()));
        data.push_back(static_cast<BYTE>(r.value.size() & 0xFF));
        data.push_back(static_cast<BYTE>(r.value.size() >> 8));
        data.insert(data.end(), r.name.begin(), r.name.end());
        data.insert(data.end(), r.value.begin(), r.value.end());
    }
    // The temporary name holds ':', so it can never be the store of another file.
    const int store = OpenStore(dir, false);
    if (store < 0)
        return LastHostError(HostOp::Create);
    std::string tmp;
    const int fd = CreatePrivateTemp(store, "ea", tmp);
    if (fd < 0)
    {
        // Taken before close, which may change errno.
        const APIRET rc = LastHostError(HostOp::Create);
        ::close(store);
        return rc;
    }
    const bool ok = WriteAllFd(fd, data.data(), data.size());
    // A failed close can report a write error that came late, so it too stops the rename.
    const bool closed = ::close(fd) == 0;
    const std::string leaf = path.substr(slash + 1);
    APIRET rc = NO_ERROR;
    // The rename replaces the old file in one step: a reader sees the old records or the new ones,
    // not half a file.
    if (!ok || !closed || ::renameat(store, tmp.c_str(), store, leaf.c_str()) != 0)
    {
        rc = LastHostError(HostOp::Write);
        ::unlinkat(store, tmp.c_str(), 0);
    }
    ::close(store);
    return rc;
}

// getxattrat(2): the name looked up in the open directory, not the whole path walked again.
// Hosts without it answer ENOSYS once and are asked by path from then on.
ssize_t GetXattrOnce(const EaTarget& target, const char* name, void* value, size_t size)
{
    // Shared by the threads; relaxed order is enough, since a thread that sees the change late
    // merely makes one more failing call.
    static std::atomic<bool> noAt{false};
    if (target.dirFd >= 0 && !noAt.load(std::memory_order_relaxed))
    {
        struct
        {
            std::uint64_t value;
            std::uint32_t size;
            std::uint32_t flags;
        } args{reinterpret_cast<std::uintptr_t>(value), static_cast<std::uint32_t>(size), 0};
        constexpr long kGetxattrat = 464;
        const long r = ::syscall(kGetxattrat, target.dirFd, target.leaf.c_str(), 0, name, &args, sizeof args);
        // A sandbox that filters unknown calls may answer EPERM instead: the path then decides.
        if (r >= 0 || (errno != ENOSYS && errno != EPERM))
            return r;
        if (errno == ENOSYS)
            noAt.store(true, std::memory_order_relaxed);
    }
    return ::getxattr(target.host.c_str(), name, value, size);
}

// Reading a value of unknown size: ask for the size first.
int GetXattr(const EaTarget& target, const std::string& name, std::vector<BYTE>& value)
{
    // The value may grow between the two calls, which gives ERANGE; its size is then asked for
    // again, up to three rounds in all. The result is 0 or an errno value.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const ssize_t size = GetXattrOnce(target, name.c_str(), nullptr, 0);
        if (size < 0)
            return errno;
        value.resize(static_cast<size_t>(size));
        const ssize_t got = GetXattrOnce(target, name.c_str(), value.data(), value.size());
        if (got >= 0)
        {
            value.resize(static_cast<size_t>(got));
            return 0;
        }
        if (errno != ERANGE)
            return errno;
    }
    return ERANGE;
}

// Errors by which the host declines to hold the attribute: no support, no room, too large or not
// permitted. Batch::Set turns to the sidecar for these and reports others, such as ENOENT, to its
// caller.
bool HostRefuses(int err)
{
    return err == ENOTSUP || err == EOPNOTSUPP || err == E2BIG || err == ENOSPC || err == ERANGE ||
           err == EPERM || err == EACCES;
}

// Collects sidecar changes so that the file is written once per call.
class Batch
{
public:
    explicit Batch(const EaTarget& t) : m_target(t) {}

    APIRET Load()
    {
        if (m_loaded)
            return NO_ERROR;
        m_loaded = true;
        return ReadSidecar(m_target.sidecar, m_records);
    }

    // Stores one value in the host's xattr or, if that is refused or the target is sidecarOnly, in
    // the record list. The xattr takes effect at once, the record not before Commit.
    APIRET Set(const std::string& xattrName, const std::string& recordName, BYTE flags,
               const std::vector<BYTE>& value)
    {
        if (!m_target.sidecarOnly)
        {
            // The xattr holds the flags byte before the value: flags 0x80 with value 01 02 are
            // stored as 80 01 02.
            std::vector<BYTE> stored;
            stored.reserve(value.size() + 1);
            stored.push_back(flags);
            stored.insert(stored.end(), value.begin(), value.end());
            // On success a record left from an earlier fallback is dropped, so that one copy
            // remains.
            if (::setxattr(m_target.host.c_str(), xattrName.c_str(), stored.data(), stored.size(), 0) == 0)
                return Erase(recordName);
            const int err = errno;
            if (!HostRefuses(err))
                return HostError(err, HostOp::Other);
        }
        if (APIRET rc = Load())
            return rc;
        m_dirty = true;
        for (Record& r : m_records)
            if (r.name == recordName)
            {
                r.flags = flags;
                r.value = value;
                return NO_ERROR;
            }
        m_records.push_back(Record{flags, recordName, value});
        return NO_ERROR;
    }

    // Removes both copies; deleting an attribute that does not exist is no error.
    APIRET Remove(const std::string& xattrName, const std::string& recordName)
    {
        if (!m_target.sidecarOnly)
            ::removexattr(m_target.host.c_str(), xattrName.c_str());
        return Erase(recordName);
    }

    APIRET Commit() { return m_dirty ? WriteSidecar(m_target.sidecar, m_records) : NO_ERROR; }

private:
    APIRET Erase(const std::string& recordName)
    {
        // With nothing loaded and no sidecar file there is nothing to erase, and the read is
        // saved. Once loaded, the list may hold records not yet on disk, so the file no longer
        // decides.
        if (!m_loaded && ::access(m_target.sidecar.c_str(), F_OK) != 0)
            return NO_ERROR;
        if (APIRET rc = Load())
            return rc;
        const auto it = std::remove_if(m_records.begin(), m_records.end(),
                                       [&](const Record& r) { return r.name == recordName; });
        if (it != m_records.end())
        {
            m_records.erase(it, m_records.end());
            m_dirty = true;
        }
        return NO_ERROR;
    }

    // A reference, so the target must outlive the batch.
    const EaTarget& m_target;
    std::vector<Record> m_records;
    bool m_loaded = false;
    bool m_dirty = false;
};

// Packs the extra status into six bytes: attributes, creation flag, date and time, the last two
// low byte first. The archive bit is inverted, so FILE_ARCHIVED alone is stored as 0 and
// FILE_HIDDEN | FILE_ARCHIVED as FILE_HIDDEN.
std::vector<BYTE> EncodeInfo(const FileExtraInfo& info)
{
    USHORT d, t;
    std::memcpy(&d, &info.creationDate, 2);
    std::memcpy(&t, &info.creationTime, 2);
    return {static_cast<BYTE>(info.attrs ^ FILE_ARCHIVED),
            static_cast<BYTE>(info.hasCreation ? 1 : 0),
            static_cast<BYTE>(d & 0xFF),
            static_cast<BYTE>(d >> 8),
            static_cast<BYTE>(t & 0xFF),
            static_cast<BYTE>(t >> 8)};
}

bool DecodeInfo(const std::vector<BYTE>& v, FileExtraInfo& info)
{
    // Tested before anything is written, so on false info keeps its values; ReadExtraInfo counts
    // on that for its defaults. Longer values are accepted and their tail is ignored.
    if (v.size() < 6)
        return false;
    info.attrs = (v[0] ^ FILE_ARCHIVED) & (FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED);
    info.hasCreation = v[1] != 0;
    const USHORT d = static_cast<USHORT>(v[2] | (v[3] << 8));
    const USHORT t = static_cast<USHORT>(v[4] | (v[5] << 8));
    std::memcpy(&info.creationDate, &d, 2);
    std::memcpy(&info.creationTime, &t, 2);
    return true;
}

// EaApplyList and EaQueryList both pass names through here, so a stored name and a requested one
// compare in the same form.
std::string UpperEaName(const char* name, size_t len)
{
    return FoldName(std::string_view(name, len));
}
} // namespace

EaTarget EaTargetOf(const ResolvedPath& path)
{
    EaTarget t;
    t.host = path.host;
    t.sidecarOnly = path.drive.eaSidecar;
    // One string, grown in place: every file call makes one of these.
    const std::string& dir = path.IsRoot() ? path.host : path.hostParent;
    // A drive's root has no parent within the drive, so its sidecar lies inside the root itself
    // under the name ":root".
    const std::string_view leaf =
        path.IsRoot() ? std::string_view(":root") : std::string_view(path.components.back());
    std::string& s = t.sidecar;
    s.reserve(dir.size() + std::strlen(kEaSidecarDir) + leaf.size() + 2);
    s = dir;
    // For "/r/c/a.txt" the result is "/r/c/", the store's name and "/a.txt"; the test avoids a
    // double slash when the parent is "/".
    if (s.empty() || s.back() != '/')
        s += '/';
    s += kEaSidecarDir;
    s += '/';
    s += leaf;
    return t;
}

// Collects the attributes of both places, sorted by name. An xattr wins over a sidecar record of
// the same name. A host without xattrs just adds nothing, but a corrupt sidecar fails the whole
// call.
APIRET EaReadAll(const EaTarget& target, std::vector<EaEntry>& out)
{
    out.clear();
    if (!target.sidecarOnly)
    {
        std::vector<char> names;
        ssize_t size = ::listxattr(target.host.c_str(), nullptr, 0);
        if (size > 0)
        {
            names.resize(static_cast<size_t>(size));
            size = ::listxattr(target.host.c_str(), names.data(), names.size());
        }
        for (ssize_t pos = 0; size > 0 && pos < size;)
        {
            const std::string name(&names[static_cast<size_t>(pos)]);
            pos += static_cast<ssize_t>(name.size()) + 1;
            if (name.compare(0, sizeof kXattrPrefix - 1, kXattrPrefix) != 0)
                continue;
            std::vector<BYTE> value;
            // The first byte is the flags, so an empty value is not one that Batch::Set wrote.
            if (GetXattr(target, name, value) != 0 || value.empty())
                continue;
            EaEntry e;
            e.name = name.substr(sizeof kXattrPrefix - 1);
            e.flags = value[0];
            e.value.assign(value.begin() + 1, value.end());
            if (e.name.size() <= 255 && e.value.size() <= 0xFFFF)
                out.push_back(std::move(e));
        }
    }
    std::vector<Record> records;
    if (APIRET rc = ReadSidecar(target.sidecar, records))
        return rc;
    for (Record& r : records)
    {
        if (r.name.empty())
            continue;
        const bool known =
            std::any_of(out.begin(), out.end(), [&](const EaEntry& e) { return e.name == r.name; });
        if (!known)
            out.push_back(EaEntry{r.name, r.flags, std::move(r.value)});
    }
    // DosEnumAttribute addresses entries by position, so the order must be the same from call to
    // call.
    std::sort(out.begin(), out.end(), [](const EaEntry& a, const EaEntry& b) { return a.name < b.name; });
    return NO_ERROR;
}

// Size of the entries as a packed list: 4 bytes for cbList, then 8 + name + 1 + value per entry,
// padded to a multiple of 4 except for the last. Two entries with 3-byte names and 5-byte values
// give 4 + 20 + 17 = 41.
ULONG EaListSize(const std::vector<EaEntry>& entries)
{
    ULONG size = 4;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const ULONG one = static_cast<ULONG>(8 + entries[i].name.size() + 1 + entries[i].value.size());
        size += i + 1 < entries.size() ? Align4(one) : one;
    }
    return size;
}

// Applies a packed list in its order: a value of length 0 deletes the attribute, another length
// sets it, and the last of duplicate names wins. The entries are checked before the first change,
// so a malformed list changes nothing; oError then holds the offset of the bad entry.
APIRET EaApplyList(const EaTarget& target, const FEA2LIST* list, ULONG* oError)
{
    if (oError)
        *oError = 0;
    if (!list)
        return NO_ERROR;
    const BYTE* base = reinterpret_cast<const BYTE*>(list);
    const ULONG cb = list->cbList;
    if (cb < 4)
        return ERROR_EA_LIST_INCONSISTENT;
    struct Item
    {
        BYTE flags;
        std::string name;
        const BYTE* value;
        USHORT cbValue;
    };
    std::vector<Item> items;
    ULONG off = 4;
    while (off < cb)
    {
        FEA2 fea;
        if (cb - off < 8)
        {
            if (oError)
                *oError = off;
            return ERROR_EA_LIST_INCONSISTENT;
        }
        std::memcpy(&fea, base + off, 8);
        // At most 8 + 255 + 1 + 65535, so it cannot overflow. Comparing it with cb - off, instead
        // of adding it to off, keeps the test from wrapping.
        const ULONG need = 8 + fea.cbName + 1 + fea.cbValue;
        if (cb - off < need || base[off + 8 + fea.cbName] != 0)
        {
            if (oError)
                *oError = off;
            return ERROR_EA_LIST_INCONSISTENT;
        }
        const char* name = reinterpret_cast<const char*>(base + off + 8);
        if (!ValidEaName(name, fea.cbName))
        {
            if (oError)
                *oError = off;
            return ERROR_INVALID_EA_NAME;
        }
        items.push_back(
            Item{fea.fEA, UpperEaName(name, fea.cbName), base + off + 9 + fea.cbName, fea.cbValue});
        if (fea.oNextEntryOffset == 0)
            break;
        // The next entry must begin after this one and before the end. With need 17 at offset 4 of
        // a 41-byte list, values from 17 to 36 pass.
        if (fea.oNextEntryOffset < need || cb - off <= fea.oNextEntryOffset)
        {
            if (oError)
                *oError = off;
            return ERROR_EA_LIST_INCONSISTENT;
        }
        off += fea.oNextEntryOffset;
    }
    Batch batch(target);
    for (const Item& item : items)
    {
        const std::string xname = kXattrPrefix + item.name;
        APIRET rc = item.cbValue == 0 ? batch.Remove(xname, item.name)
                                      : batch.Set(xname, item.name, item.flags,
                                                  std::vector<BYTE>(item.value, item.value + item.cbValue));
        if (rc)
            return rc;
    }
    return batch.Commit();
}

// The extra status is kept, since EaReadAll does not list it.
APIRET EaRemoveAll(const EaTarget& target)
{
    std::vector<EaEntry> entries;
    if (APIRET rc = EaReadAll(target, entries))
        return rc;
    Batch batch(target);
    for (const EaEntry& e : entries)
        if (APIRET rc = batch.Remove(kXattrPrefix + e.name, e.name))
            return rc;
    return batch.Commit();
}

// Answers a GEA2 list with a packed FEA2 list in the order asked. On entry the output's cbList is
// the buffer size, on success the size used; on overflow it is left alone, though entries already
// written remain in the buffer.
APIRET EaQueryList(const EaTarget& target, EAOP2& eaop)
{
    eaop.oError = 0;
    if (!eaop.fpGEA2List || !eaop.fpFEA2List)
        return ERROR_INVALID_PARAMETER;
    const BYTE* gbase = reinterpret_cast<const BYTE*>(eaop.fpGEA2List);
    const ULONG gcb = eaop.fpGEA2List->cbList;
    const ULONG capacity = eaop.fpFEA2List->cbList;
    if (capacity < 4)
        return ERROR_BUFFER_OVERFLOW;
    std::vector<std::string> names;
    ULONG off = 4;
    while (off < gcb)
    {
        if (gcb - off < 5)
        {
            eaop.oError = off;
            return ERROR_EA_LIST_INCONSISTENT;
        }
        ULONG next;
        std::memcpy(&next, gbase + off, 4);
        const BYTE cbName = gbase[off + 4];
        // Five fixed bytes, the name and a zero byte. The checks use need - 1, so an entry without
        // its zero byte is accepted: a 3-byte name needs at least 8 bytes.
        const ULONG need = 5 + cbName + 1;
        if (gcb - off < need - 1)
        {
            eaop.oError = off;
            return ERROR_EA_LIST_INCONSISTENT;
        }
        const char* name = reinterpret_cast<const char*>(gbase + off + 5);
        if (!ValidEaName(name, cbName))
        {
            eaop.oError = off;
            return ERROR_INVALID_EA_NAME;
        }
        names.push_back(UpperEaName(name, cbName));
        if (next == 0)
            break;
        if (next < need - 1 || gcb - off <= next)
        {
            eaop.oError = off;
            return ERROR_EA_LIST_INCONSISTENT;
        }
        off += next;
    }
    std::vector<EaEntry> all;
    if (APIRET rc = EaReadAll(target, all))
        return rc;
    BYTE* out = reinterpret_cast<BYTE*>(eaop.fpFEA2List);
    ULONG pos = 4;
    ULONG lastEntry = 0;
    for (size_t i = 0; i < names.size(); ++i)
    {
        const auto it =
            std::find_if(all.begin(), all.end(), [&](const EaEntry& e) { return e.name == names[i]; });
        // A name the file lacks still gets an entry, with flags 0 and an empty value.
        const BYTE flags = it == all.end() ? 0 : it->flags;
        const size_t valueLen = it == all.end() ? 0 : it->value.size();
        const ULONG one = static_cast<ULONG>(8 + names[i].size() + 1 + valueLen);
        if (capacity - pos < one)
            return ERROR_BUFFER_OVERFLOW;
        // The previous entry's link is filled in now that another one follows: 17 bytes at offset
        // 4 end at 21, are padded to 24, and the link becomes 20. The last entry keeps 0, which
        // ends the list.
        if (i)
        {
            const ULONG prev = lastEntry;
            const ULONG delta = pos - prev;
            std::memcpy(out + prev, &delta, 4);
        }
        FEA2 fea{};
        fea.oNextEntryOffset = 0;
        fea.fEA = flags;
        fea.cbName = static_cast<BYTE>(names[i].size());
        fea.cbValue = static_cast<USHORT>(valueLen);
        std::memcpy(out + pos, &fea, 8);
        std::memcpy(out + pos + 8, names[i].data(), names[i].size());
        out[pos + 8 + names[i].size()] = 0;
        if (valueLen)
            std::memcpy(out + pos + 9 + names[i].size(), it->value.data(), valueLen);
        lastEntry = pos;
        pos += one;
        if (i + 1 < names.size())
        {
            const ULONG aligned = Align4(pos);
            if (aligned > capacity)
                return ERROR_BUFFER_OVERFLOW;
            while (pos < aligned)
                out[pos++] = 0;
        }
    }
    eaop.fpFEA2List->cbList = pos;
    return NO_ERROR;
}

// The xattr is asked first, then the sidecar; if neither has a usable record, the defaults of
// FileExtraInfo are returned and no error is reported.
FileExtraInfo ReadExtraInfo(const EaTarget& target)
{
    FileExtraInfo info;
    std::vector<BYTE> value;
    // The xattr holds the flag byte first, as every attribute does.
    if (!target.sidecarOnly && GetXattr(target, kXattrInfo, value) == 0 && !value.empty())
    {
        value.erase(value.begin());
        if (DecodeInfo(value, info))
            return info;
    }
    std::vector<Record> records;
    if (ReadSidecar(target.sidecar, records) == NO_ERROR)
        for (const Record& r : records)
            if (r.name.empty() && DecodeInfo(r.value, info))
                break;
    return info;
}

APIRET WriteExtraInfo(const EaTarget& target, const FileExtraInfo& info)
{
    Batch batch(target);
    // The archive bit alone without a creation stamp is stored as no record at all, so setting it
    // removes an older one.
    const bool plain = info.attrs == FILE_ARCHIVED && !info.hasCreation;
    APIRET rc = plain ? batch.Remove(kXattrInfo, std::string())
                      : batch.Set(kXattrInfo, std::string(), 0, EncodeInfo(info));
    if (rc)
        return rc;
    return batch.Commit();
}

void EaForget(const EaTarget& target)
{
    if (ForeignStore(target.sidecar))
        return;
    // rmdir takes the store away with its last sidecar and fails while others remain.
    if (::unlink(target.sidecar.c_str()) == 0)
        ::rmdir(target.sidecar.substr(0, target.sidecar.rfind('/')).c_str());
}

void EaMoved(const EaTarget& from, const EaTarget& to)
{
    // Most directories have no store, which their kept listing knows; else the cheap probe first
    // (it reads nothing through a link).
    const std::size_t store = from.sidecar.rfind('/');
    // For "/r/c/store/a.txt" the second slash from the end is found, which leaves "/r/c", the
    // directory whose listing is asked.
    const std::size_t dir =
        store == std::string::npos || store == 0 ? std::string::npos : from.sidecar.rfind('/', store - 1);
    if (dir != std::string::npos && KnownWithoutSidecarStore(from.sidecar.substr(0, dir)))
        return;
    if (::access(from.sidecar.c_str(), F_OK) != 0 || ForeignStore(from.sidecar) || ForeignStore(to.sidecar))
        return;
    ::mkdir(to.sidecar.substr(0, to.sidecar.rfind('/')).c_str(), 0777);
    if (std::rename(from.sidecar.c_str(), to.sidecar.c_str()) == 0)
        ::rmdir(from.sidecar.substr(0, from.sidecar.rfind('/')).c_str());
}

APIRET EaCopy(const EaTarget& from, const EaTarget& to)
{
    std::vector<EaEntry> entries;
    if (APIRET rc = EaReadAll(from, entries))
        return rc;
    Batch batch(to);
    for (const EaEntry& e : entries)
        if (APIRET rc = batch.Set(kXattrPrefix + e.name, e.name, e.flags, e.value))
            return rc;
    const FileExtraInfo info = ReadExtraInfo(from);
    // Makes the same choice as WriteExtraInfo, but in this batch, so that the sidecar is written
    // once.
    const APIRET rc = info.attrs != FILE_ARCHIVED || info.hasCreation
                          ? batch.Set(kXattrInfo, std::string(), 0, EncodeInfo(info))
                          : batch.Remove(kXattrInfo, std::string());
    return rc ? rc : batch.Commit();
}
// Returns a descriptor for the caller to close, or -1; with create false a missing store stays
// missing.
int OpenPrivateDir(const std::string& dir, bool create)
{
    return OpenStore(JoinHost(dir, kEaSidecarDir), create);
}

// Creates a new file in the open store and returns its descriptor; name receives, for stem "ea",
// ":ea:" and 16 hex digits. O_EXCL makes an existing name fail with EEXIST, which leads to another
// try, up to 16 in all; another error returns -1 at once with errno set.
int CreatePrivateTemp(int privateDir, const std::string& stem, std::string& name)
{
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        std::uint64_t random = 0;
        // The attempt number is mixed in so that a retry within the same second gives another
        // name.
        if (::getrandom(&random, sizeof random, 0) != sizeof random)
            random = (static_cast<std::uint64_t>(::getpid()) << 32) ^
                     static_cast<std::uint64_t>(::time(nullptr)) ^
                     static_cast<std::uint64_t>(attempt) * 0x9E3779B97F4A7C15ull;
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random));
        name = ":" + stem + ":" + suffix;
        const int fd =
            ::openat(privateDir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}
} // namespace os2

// Lists names and value sizes, not the values, starting at the 1-based position ulEntry. *pulCount
// gives the most entries wanted and receives the number written, which is 0 with NO_ERROR when
// ulEntry lies past the last entry.
APIRET DosEnumAttribute(ULONG ulRefType, PVOID pvFile, ULONG ulEntry, PVOID pvBuf, ULONG cbBuf,
                        PULONG pulCount, ULONG ulInfoLevel)
{
    using namespace os2;
    if (!pvFile || !pulCount || (cbBuf && !pvBuf) || ulEntry == 0)
        return ERROR_INVALID_PARAMETER;
    if (ulInfoLevel != ENUMEA_LEVEL_NO_VALUE)
        return ERROR_INVALID_LEVEL;
    EaTarget target;
    if (ulRefType == ENUMEA_REFTYPE_PATH)
    {
        ResolvedPath path;
        if (APIRET rc = ResolvePath(static_cast<PCSZ>(pvFile), PathUse::Lookup, path))
            return rc;
        if (!path.exists)
            return ERROR_FILE_NOT_FOUND;
        target = EaTargetOf(path);
    }
    else if (ulRefType == ENUMEA_REFTYPE_FHANDLE)
    {
        if (!HandleEaTarget(*static_cast<const HFILE*>(pvFile), target))
            return ERROR_INVALID_HANDLE;
    }
    else
        return ERROR_INVALID_PARAMETER;
    std::vector<EaEntry> entries;
    if (APIRET rc = EaReadAll(target, entries))
        return rc;
    const ULONG wanted = *pulCount;
    *pulCount = 0;
    BYTE* out = static_cast<BYTE*>(pvBuf);
    ULONG pos = 0, last = 0;
    for (size_t i = ulEntry - 1; i < entries.size() && *pulCount < wanted; ++i)
    {
        const EaEntry& e = entries[i];
        // Padding is placed before the next entry, not after the last: a 4-byte name takes 13
        // bytes from 0, so the next entry starts at 16.
        const ULONG start = (pos + 3) & ~3u;
        const ULONG one = static_cast<ULONG>(8 + e.name.size() + 1);
        // Rounding can take start past cbBuf, so that is tested first; otherwise the subtraction
        // would wrap.
        if (start > cbBuf || cbBuf - start < one)
        {
            // A buffer too small for even one entry is an error; once something is written, the
            // caller can go on from ulEntry plus the count.
            if (*pulCount == 0)
                return ERROR_BUFFER_OVERFLOW;
            break;
        }
        for (ULONG p = pos; p < start; ++p)
            out[p] = 0;
        if (*pulCount)
        {
            const ULONG delta = start - last;
            std::memcpy(out + last, &delta, 4);
        }
        // Zeroed, so the offset to the next entry stays 0 unless a following entry fills it in.
        DENA2 d{};
        d.fEA = e.flags;
        d.cbName = static_cast<BYTE>(e.name.size());
        d.cbValue = static_cast<USHORT>(e.value.size());
        std::memcpy(out + start, &d, 8);
        std::memcpy(out + start + 8, e.name.data(), e.name.size());
        out[start + 8 + e.name.size()] = 0;
        last = start;
        pos = start + one;
        ++*pulCount;
    }
    return NO_ERROR;
}
