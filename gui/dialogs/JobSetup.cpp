/*
 * Keeps one printer's job data as a single byte block that copies of a JobSetup share, and moves
 * it to and from a stream. The getters read straight from the block at fixed offsets and answer 0,
 * null or an empty string when there is no block or it is too short. MakeRecord or operator>>
 * builds a block and SetData takes it over after dropping the old one; nothing here changes a
 * block once it is shared.
 */
#include "gui/dialogs/JobSetup.h"

#include "tools/error/ErrCode.h"
#include "tools/stream/LuStream.h"

#include <cstring>
#include <new>

struct ImplJobSetup
{
    USHORT refCount = 1;
    BYTE* data = nullptr;
};

namespace
{
USHORT LengthOf(const BYTE* record)
{
    USHORT n = 0;
    std::memcpy(&n, record, 2);
    return n;
}
} // namespace

JobSetup::JobSetup(const JobSetup& other) : m_impl(other.m_impl)
{
    if (m_impl)
        ++m_impl->refCount;
}

JobSetup::~JobSetup()
{
    Release();
}

void JobSetup::Release()
{
    if (!m_impl)
        return;
    if (m_impl->refCount > 1)
        --m_impl->refCount;
    else
    {
        delete[] m_impl->data;
        delete m_impl;
    }
    m_impl = nullptr;
}

JobSetup& JobSetup::operator=(const JobSetup& other)
{
    if (m_impl == other.m_impl)
        return *this;
    if (other.m_impl)
        ++other.m_impl->refCount;
    Release();
    m_impl = other.m_impl;
    return *this;
}

BOOL JobSetup::operator==(const JobSetup& other) const
{
    if (m_impl == other.m_impl)
        return TRUE;
    if (!m_impl || !other.m_impl || !m_impl->data || !other.m_impl->data)
        return FALSE;
    // The lengths are compared first, so memcmp runs only when both records hold n bytes.
    const USHORT n = LengthOf(m_impl->data);
    return n == LengthOf(other.m_impl->data) && std::memcmp(m_impl->data, other.m_impl->data, n) == 0;
}

SHORT JobSetup::GetGUIType() const
{
    if (!m_impl || !m_impl->data)
        return 0;
    SHORT t = 0;
    std::memcpy(&t, m_impl->data + 2, 2);
    return t;
}

String JobSetup::NameAt(USHORT offset, USHORT size) const
{
    // The whole field must lie inside the record: the port name, 32 bytes at offset 100, needs a
    // length of at least 132.
    if (!m_impl || !m_impl->data || GetDataLen() < offset + size)
        return String();
    const char* at = reinterpret_cast<const char*>(m_impl->data + offset);
    // Read within the field: a name without its NUL ends at the field's end.
    return String(at, static_cast<USHORT>(strnlen(at, size)));
}

String JobSetup::GetPrinterName() const
{
    return NameAt(JOBSETUP_PRINTER_NAME, 64);
}

String JobSetup::GetDeviceName() const
{
    return NameAt(JOBSETUP_DEVICE_NAME, 32);
}

String JobSetup::GetPortName() const
{
    return NameAt(JOBSETUP_PORT_NAME, 32);
}

String JobSetup::GetDriverName() const
{
    return NameAt(JOBSETUP_DRIVER_NAME, 32);
}

const BYTE* JobSetup::GetData() const
{
    return m_impl ? m_impl->data : nullptr;
}

USHORT JobSetup::GetDataLen() const
{
    return m_impl && m_impl->data ? LengthOf(m_impl->data) : 0;
}

void JobSetup::SetData(BYTE* record)
{
    Release();
    if (!record)
        return;
    m_impl = new ImplJobSetup;
    m_impl->data = record;
}

const BYTE* JobSetup::GetDriverData() const
{
    const USHORT n = GetDataLen();
    // The second test makes sure that the block's own 4-byte length can be read: a record of 167
    // bytes leaves 3 for it, one of 168 just enough.
    if (n < JOBSETUP_MIN_USABLE || n - JOBSETUP_DRIVER_DATA < 4)
        return nullptr;
    const BYTE* block = m_impl->data + JOBSETUP_DRIVER_DATA;
    LONG own = 0;
    std::memcpy(&own, block, 4);
    // Refusing values below 4 also drops negative ones before the cast. A record of 200 bytes
    // leaves 36 for the block: an own length of 36 passes, 37 does not.
    if (own < 4 || static_cast<ULONG>(own) > static_cast<ULONG>(n - JOBSETUP_DRIVER_DATA))
        return nullptr;
    return block;
}

BYTE* JobSetup::MakeRecord(SHORT guiType, const String& printer, const String& device, const String& port,
                           const String& driver, const BYTE* driverData, ULONG driverDataLen)
{
    // The total must fit the 16-bit length at the front, so at most 65535 - 164 = 65371 bytes of
    // driver data are taken. The caller owns the returned array until SetData takes it over.
    if (driverDataLen > 0xFFFFu - JOBSETUP_DRIVER_DATA)
        return nullptr;
    const USHORT total = static_cast<USHORT>(JOBSETUP_DRIVER_DATA + driverDataLen);
    BYTE* r = new (std::nothrow) BYTE[total];
    if (!r)
        return nullptr;
    // The zeros end and pad the names: put copies at most size - 1 bytes, so a 40-character device
    // name keeps 31 and the field's last byte stays NUL.
    std::memset(r, 0, total);
    std::memcpy(r, &total, 2);
    std::memcpy(r + 2, &guiType, 2);
    auto put = [r](USHORT offset, USHORT size, const String& s)
    { std::memcpy(r + offset, s.GetStr(), std::min<std::size_t>(s.Len(), size - 1u)); };
    put(JOBSETUP_PRINTER_NAME, 64, printer);
    put(JOBSETUP_DEVICE_NAME, 32, device);
    put(JOBSETUP_PORT_NAME, 32, port);
    put(JOBSETUP_DRIVER_NAME, 32, driver);
    if (driverDataLen)
        std::memcpy(r + JOBSETUP_DRIVER_DATA, driverData, driverDataLen);
    return r;
}

LuStream& operator<<(LuStream& stream, const JobSetup& setup)
{
    const USHORT n = setup.GetDataLen();
    stream << n;
    if (n == 0)
        return stream;
    stream << setup.GetGUIType();
    if (n > 4)
        stream.Write(setup.GetData() + 4, n - 4u);
    return stream;
}

LuStream& operator>>(LuStream& stream, JobSetup& setup)
{
    USHORT n = 0;
    stream >> n;
    if (n == 0 || stream.GetError())
        return stream;
    // Shorter than the fixed fields: a damaged record (1 to 3 cannot even hold the header),
    // skipped and refused.
    if (n < JOBSETUP_DRIVER_DATA)
    {
        // Two of the n bytes were the length already read, so n - 2 are left to step over.
        if (n > 2)
            stream.SeekRel(n - 2);
        if (!stream.GetError())
            stream.SetError(ERRCODE_GENERAL);
        return stream;
    }
    SHORT type = 0;
    stream >> type;
    BYTE* record = new (std::nothrow) BYTE[n];
    if (!record)
    {
        stream.SetError(ERRCODE_GENERAL);
        return stream;
    }
    std::memcpy(record, &n, 2);
    std::memcpy(record + 2, &type, 2);
    const ULONG got = stream.Read(record + 4, n - 4u);
    // setup is touched only after a complete read; a short one frees the new record and leaves the
    // old data in place.
    if (stream.GetError() || got != n - 4u)
    {
        if (!stream.GetError())
            stream.SetError(ERRCODE_GENERAL);
        delete[] record;
        return stream;
    }
    // The names are read within their fields: a NUL is forced at each field's end.
    record[JOBSETUP_PRINTER_NAME + 63] = 0;
    // All four positions exist, since n is at least 164 here and the last one is 132 + 31 = 163.
    record[JOBSETUP_DEVICE_NAME + 31] = 0;
    record[JOBSETUP_PORT_NAME + 31] = 0;
    record[JOBSETUP_DRIVER_NAME + 31] = 0;
    setup.SetData(record);
    return stream;
}
