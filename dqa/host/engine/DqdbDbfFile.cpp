/*
 * Reads, edits and creates dBase III and IV table files. Open and OpenMemory load the whole table
 * into m_data and ParseHeader checks it, so that later reads can index records and fields without
 * further bounds checks; memo text is fetched from its own file on demand. Edits encode a full
 * record, write it to the file through Store and only then update the copy in memory. Record
 * numbers start at 1, and the first byte of a record is its deletion flag, which field offsets
 * leave out.
 */
#include "dqa/host/engine/DqdbDbfFile.h"

#include "dqa/host/engine/DqdbSqlText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr std::size_t kFieldDescriptor = 32;
constexpr ULONG kMaxMemo = STRING_MAXLEN;

USHORT Le16(const char* p)
{
    // The casts to BYTE matter where char is signed: a byte of 0x80 or more would otherwise widen
    // to a negative number and spoil the result. Bytes 0x41 0x01 give 0x0141, or 321.
    return static_cast<USHORT>(static_cast<BYTE>(p[0]) | (static_cast<BYTE>(p[1]) << 8));
}

ULONG Le32(const char* p)
{
    return static_cast<ULONG>(static_cast<BYTE>(p[0])) | (static_cast<ULONG>(static_cast<BYTE>(p[1])) << 8) |
           (static_cast<ULONG>(static_cast<BYTE>(p[2])) << 16) |
           (static_cast<ULONG>(static_cast<BYTE>(p[3])) << 24);
}

void PutLe16(char* p, USHORT v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}

void PutLe32(char* p, ULONG v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool WriteAll(int fd, const char* data, std::size_t size, off_t offset)
{
    while (size != 0)
    {
        // pwrite may store only part of the data, so the loop carries on from where it stopped. An
        // interrupted call is repeated; a return of zero counts as failure, which keeps the loop
        // from spinning.
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

bool ReadWhole(int fd, std::vector<char>& out)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < out.size())
    {
        const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero here means the file became shorter after fstat, and the read fails rather than
        // leaving a tail of zero bytes in the buffer.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

String Bytes(const char* p, std::size_t n)
{
    // The length is cut before the cast, because a larger count would wrap around in a USHORT.
    return String(p, static_cast<USHORT>(n < STRING_MAXLEN ? n : STRING_MAXLEN));
}

// Text between the file's set and the system's; nothing to do for ASCII or a set that is the
// system's.
String ToSystem(const char* p, std::size_t n, CharSet set)
{
    String text = Bytes(p, n);
    if (set == CHARSET_DONTCONVERT || set == GetSystemCharSet())
        return text;
    for (std::size_t i = 0; i < n; ++i)
        if (static_cast<BYTE>(p[i]) >= 0x80)
            return text.Convert(set, CHARSET_SYSTEM);
    return text;
}

String FromSystem(const String& value, CharSet set)
{
    String text = value;
    if (set == CHARSET_DONTCONVERT || set == GetSystemCharSet())
        return text;
    return text.Convert(CHARSET_SYSTEM, set);
}

bool ValidField(const DqdbDbfField& field, String& error)
{
    const BYTE len = field.length;
    bool ok = false;
    switch (field.type)
    {
    case 'C':
        ok = len >= 1 && len <= 254 && field.decimals == 0;
        break;
    case 'N':
    case 'F':
        // With decimals there must be room for the point and one digit before it: length 5 allows
        // 3 decimals, as in "9.999", but not 4. The limit of 20 is also what lets ReadValue copy a
        // number into its 24-byte buffer.
        ok = len >= 1 && len <= 20 && field.decimals <= 15 &&
             (field.decimals == 0 || field.decimals + 2 <= len);
        break;
    case 'L':
        ok = len == 1;
        break;
    case 'D':
        // ReadValue and Encode handle exactly eight bytes for a date whatever the field says, so
        // no other length may pass.
        ok = len == 8;
        break;
    case 'M':
        ok = len == 10;
        break;
    default:
        break;
    }
    if (!ok)
    {
        error = "field ";
        error += field.name;
        error += ": type or length not allowed";
    }
    return ok;
}

// A well-formed decimal number, blanks around it allowed, no exponent.
bool ParseNumber(const String& text, double& number)
{
    const char* p = text.GetStr();
    while (*p == ' ')
        ++p;
    std::string trimmed = p;
    while (!trimmed.empty() && trimmed.back() == ' ')
        trimmed.pop_back();
    // The check has to come before strtod, which would also take forms such as "1e5", "0x10" or
    // "nan".
    if (!DqdbIsNumber(trimmed.c_str(), false))
        return false;
    number = std::strtod(trimmed.c_str(), nullptr);
    return true;
}
} // namespace

DqdbDbfFile::~DqdbDbfFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_memoFd >= 0)
        ::close(m_memoFd);
}

bool DqdbDbfFile::Open(const std::string& path, bool writable, CharSet charSet, String& error)
{
    m_charSet = charSet;
    m_writable = writable;
    m_fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    // A file the user may read but not write is opened again read-only, and m_writable is cleared
    // to match.
    if (m_fd < 0 && writable && errno == EACCES)
    {
        m_writable = false;
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (m_fd < 0)
    {
        error = "cannot open ";
        error += path.c_str();
        return false;
    }
    if (!ReadWhole(m_fd, m_data))
    {
        error = "cannot read ";
        error += path.c_str();
        return false;
    }
    if (!ParseHeader(error))
        return false;
    for (const DqdbDbfField& field : m_fields)
        if (field.type == 'M')
        {
            // The memo file beside the table: same name, ".dbt" in either case.
            const std::size_t dot = path.rfind('.');
            // A dot counts only in the last path component. For "/data.d/orders" the last dot is
            // followed by a slash, so the path is kept whole and ".dbt" is added to it.
            const std::string stem = dot == std::string::npos || path.find('/', dot) != std::string::npos
                                         ? path
                                         : path.substr(0, dot);
            // The names are tried in turn because the file system may tell case apart. Finding
            // none is no error: the table opens and its memo fields read as NULL.
            for (const char* ext : {".dbt", ".DBT", ".Dbt"})
            {
                m_memoFd = ::open((stem + ext).c_str(), O_RDONLY | O_CLOEXEC);
                if (m_memoFd >= 0)
                    break;
            }
            if (m_memoFd >= 0 && m_dbase4)
            {
                char head[24];
                if (::pread(m_memoFd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head))
                {
                    const USHORT block = Le16(head + 20);
                    // A size outside this range, or a header too short to read, leaves
                    // m_memoBlockSize as it was.
                    if (block >= 64 && block <= 32768)
                        m_memoBlockSize = block;
                }
            }
            // One memo file serves all memo fields of the table, so the first such field settles
            // it.
            break;
        }
    return true;
}

bool DqdbDbfFile::OpenMemory(const std::uint8_t* data, std::size_t size, CharSet charSet, String& error)
{
    m_charSet = charSet;
    m_writable = false;
    // The bytes are copied, so the caller's buffer need not outlive this call. No memo file is
    // opened on this path.
    m_data.assign(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    return ParseHeader(error);
}

bool DqdbDbfFile::ParseHeader(String& error)
{
    m_fields.clear();
    const std::size_t size = m_data.size();
    // This makes the fixed offsets read below, up to byte 11, valid before anything in the header
    // is believed.
    if (size < kFieldDescriptor + 1)
    {
        error = "damaged header: the file is too short";
        return false;
    }
    const char* d = m_data.data();
    const BYTE version = static_cast<BYTE>(d[0]);
    // Besides rejecting other formats, the version byte settles m_dbase4, which later decides how
    // ReadMemo finds the end of a text.
    switch (version)
    {
    case 0x03:
    case 0x83:
        m_dbase4 = false;
        break;
    case 0x04:
    case 0x43:
    case 0x63:
    case 0x8B:
    case 0xCB:
        m_dbase4 = true;
        break;
    default:
        error = "damaged header: not a dBase III or IV table";
        return false;
    }
    m_recordCount = Le32(d + 4);
    m_headerSize = Le16(d + 8);
    m_recordSize = Le16(d + 10);
    // The least is 65 bytes: the 32-byte header, one 32-byte descriptor and the end mark. The
    // upper limit keeps the descriptor loop inside m_data.
    if (m_headerSize < kFieldDescriptor + kFieldDescriptor + 1 || m_headerSize > size)
    {
        error = "damaged header: header size out of range";
        return false;
    }
    std::size_t offset = kFieldDescriptor;
    ULONG recordOffset = 0;
    bool terminated = false;
    while (offset < m_headerSize)
    {
        if (d[offset] == 0x0D)
        {
            terminated = true;
            break;
        }
        // A descriptor cut off by the end of the header leaves the loop with terminated still
        // false, so the table is refused below.
        if (offset + kFieldDescriptor > m_headerSize)
            break;
        const char* f = d + offset;
        DqdbDbfField field;
        std::size_t nameLen = 0;
        // A name that fills all 11 bytes has no closing zero, so the count is limited as well.
        while (nameLen < 11 && f[nameLen] != 0)
            ++nameLen;
        field.name = ToSystem(f, nameLen, m_charSet);
        field.type = f[11];
        field.length = static_cast<BYTE>(f[16]);
        field.decimals = static_cast<BYTE>(f[17]);
        // Offsets start after the deletion flag. Fields C(10) and N(5) get offsets 0 and 10, and
        // code that builds a whole record adds 1.
        field.offset = recordOffset;
        if (nameLen == 0)
        {
            error = "damaged header: a field without a name";
            return false;
        }
        if (!ValidField(field, error))
        {
            error.Insert("damaged header: ", 0);
            return false;
        }
        recordOffset += field.length;
        m_fields.push_back(std::move(field));
        offset += kFieldDescriptor;
    }
    if (!terminated || m_fields.empty())
    {
        error = "damaged header: the field list has no end";
        return false;
    }
    // The extra byte is the deletion flag: fields of 10 and 5 bytes need a record size of 16. A
    // mismatch would shift each field of each record after the first.
    if (m_recordSize != recordOffset + 1)
    {
        error = "damaged header: record size does not match the fields";
        return false;
    }
    // The product is taken in 64 bits, since count times size can pass 32 bits and a wrapped value
    // could slip through. Bytes after the last record, such as the end mark, are allowed.
    if (static_cast<std::uint64_t>(m_recordCount) * m_recordSize > size - m_headerSize)
    {
        error = "damaged header: more records than the file holds";
        return false;
    }
    return true;
}

ULONG DqdbDbfFile::CountLiveRecords() const
{
    // An empty table has no record 1 to point at, so it is answered before Record is called.
    if (m_recordCount == 0)
        return 0;
    const char* flag = Record(1);
    const char* const end = flag + static_cast<std::size_t>(m_recordCount) * m_recordSize;
    ULONG deleted = 0;
    for (; flag < end; flag += m_recordSize)
        deleted += *flag == '*';
    return m_recordCount - deleted;
}

String DqdbDbfFile::ReadMemo(const char* bytes, std::size_t len) const
{
    if (m_memoFd < 0)
        return String();
    ULONG block = 0;
    for (std::size_t i = 0; i < len; ++i)
    {
        if (bytes[i] >= '0' && bytes[i] <= '9')
        {
            // The limit is tested before the multiplication: at most 16777215 * 10 + 9 =
            // 167772159, which fits in 32 bits. A longer number is treated as no memo.
            if (block > 0x00FFFFFF)
                return String();
            block = block * 10 + static_cast<ULONG>(bytes[i] - '0');
        }
        else if (bytes[i] != ' ')
            return String();
    }
    // A blank field also ends up as 0, which stands for no memo; block 0 is the memo file's own
    // header.
    if (block == 0)
        return String();
    // Widening to off_t first keeps large files addressable. With 512-byte blocks, block 12 starts
    // at byte 6144.
    const off_t at = static_cast<off_t>(block) * m_memoBlockSize;
    std::vector<char> buffer;
    if (m_dbase4)
    {
        char head[8];
        if (::pread(m_memoFd, head, sizeof head, at) != static_cast<ssize_t>(sizeof head))
            return String();
        if (static_cast<BYTE>(head[0]) != 0xFF || static_cast<BYTE>(head[1]) != 0xFF)
            return String();
        // The stored length includes the 8-byte block header, so 108 means 100 bytes of text
        // starting at offset 8. A value under 8 is refused because the subtraction would wrap
        // around.
        ULONG total = Le32(head + 4);
        if (total < 8)
            return String();
        total -= 8;
        if (total > kMaxMemo)
            total = kMaxMemo;
        buffer.resize(total);
        const ssize_t n = ::pread(m_memoFd, buffer.data(), total, at + 8);
        // A text cut short by the end of the file is kept as far as it could be read.
        buffer.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    else
    {
        // dBase III: the text runs to the first end-of-file mark.
        char chunk[512];
        while (buffer.size() < kMaxMemo)
        {
            // The next chunk starts at the bytes already gathered, so a short read leaves no gap.
            const ssize_t n = ::pread(m_memoFd, chunk, sizeof chunk, at + static_cast<off_t>(buffer.size()));
            if (n <= 0)
                break;
            const char* end = static_cast<const char*>(std::memchr(chunk, 0x1A, static_cast<std::size_t>(n)));
            const char* stop = end ? end : chunk + n;
            buffer.insert(buffer.end(), static_cast<const char*>(chunk), stop);
            if (end)
                break;
        }
        // Whole chunks are appended, so the last one can run past the limit and is trimmed here.
        if (buffer.size() > kMaxMemo)
            buffer.resize(kMaxMemo);
    }
    return ToSystem(buffer.data(), buffer.size(), m_charSet);
}

void DqdbDbfFile::ReadValue(ULONG record, std::size_t index, DqdbValue& value) const
{
    const DqdbDbfField& field = m_fields[index];
    const char* p = FieldBytes(record, index);
    std::size_t n = field.length;
    // The value starts as NULL, so each early return below for blank or damaged bytes yields NULL
    // without further work.
    value.isNull = true;
    value.number = 0;
    value.text = String();
    switch (field.type)
    {
    case 'C':
        // Fields are padded to full width, so trailing blanks and zero bytes are not data. A field
        // of nothing else reads as NULL, which means an empty string does not survive being
        // stored.
        while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == 0))
            --n;
        if (n == 0)
            return;
        value.text = ToSystem(p, n, m_charSet);
        value.isNull = false;
        return;
    case 'N':
    case 'F':
    {
        while (n > 0 && p[n - 1] == ' ')
            --n;
        std::size_t s = 0;
        while (s < n && p[s] == ' ')
            ++s;
        if (s == n)
            return;
        char buffer[24];
        // strtod needs a closing zero, and in the record the next field follows at once: without
        // the copy, "12" before a field starting with "7" would read as 127.
        std::memcpy(buffer, p + s, n - s);
        buffer[n - s] = 0;
        char* end = nullptr;
        const double number = std::strtod(buffer, &end);
        if (end == buffer || *end != 0)
            return; // overflow marks ("****") and other damage read as NULL
        value.number = number;
        value.text = Bytes(buffer, n - s);
        value.isNull = false;
        return;
    }
    case 'L':
        switch (p[0])
        {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            value.number = 1;
            break;
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            value.number = 0;
            break;
        default:
            return;
        }
        value.text = value.number != 0 ? String("1") : String("0");
        value.isNull = false;
        return;
    case 'D':
    {
        for (std::size_t i = 0; i < 8; ++i)
            if (p[i] < '0' || p[i] > '9')
                return;
        // The bytes "20240131" become the text "2024-01-31", while the number keeps the plain
        // digits as 20240131.
        char text[11] = {p[0], p[1], p[2], p[3], '-', p[4], p[5], '-', p[6], p[7], 0};
        value.text = String(text, 10);
        value.number = std::atof(std::string(p, 8).c_str());
        value.isNull = false;
        return;
    }
    case 'M':
        value.text = ReadMemo(p, n);
        value.isNull = value.text.Len() == 0;
        return;
    default:
        return;
    }
}

DqdbColumn DqdbDbfFile::Describe(const DqdbDbfField& field)
{
    DqdbColumn column;
    column.name = field.name;
    column.size = field.length;
    column.scale = field.decimals;
    column.flags = DQDB_COLUMN_NULLABLE;
    switch (field.type)
    {
    case 'C':
        column.type = DQDB_TYPE_CHAR;
        column.second = "CHAR";
        break;
    case 'N':
        // Nine digits always fit a signed 32-bit integer (999999999 is below 2147483647); ten
        // might not, so longer fields are reported as NUMERIC.
        column.type = field.decimals == 0 && field.length <= 9 ? DQDB_TYPE_INTEGER : DQDB_TYPE_NUMERIC;
        column.second = "NUMERIC";
        break;
    case 'F':
        column.type = DQDB_TYPE_FLOAT;
        column.second = "FLOAT";
        break;
    case 'L':
        column.type = DQDB_TYPE_BIT;
        column.second = "LOGICAL";
        break;
    case 'D':
        column.type = DQDB_TYPE_DATE;
        column.second = "DATE";
        break;
    // ValidField lets only the five types through, so for a parsed table this branch is the memo
    // field. It is marked read-only because Encode refuses it.
    default:
        column.type = DQDB_TYPE_LONGVARCHAR;
        column.second = "MEMO";
        column.flags |= DQDB_COLUMN_READONLY;
        break;
    }
    return column;
}

bool DqdbDbfFile::Encode(const DqdbDbfField& field, const DqdbValue& value, char* out, String& error) const
{
    const std::size_t n = field.length;
    // Blanks are both the padding and the stored form of NULL, which ReadValue turns back into
    // NULL for each field type.
    std::memset(out, ' ', n);
    auto fail = [&](const char* what)
    {
        error = "field ";
        error += field.name;
        error += ": ";
        error += what;
        return false;
    };
    if (value.isNull)
        return true;
    switch (field.type)
    {
    case 'C':
    {
        const String text = FromSystem(value.text, m_charSet);
        // The length is checked after conversion, because the field's width counts bytes in the
        // file's character set.
        if (text.Len() > n)
            return fail("text too long");
        std::memcpy(out, text.GetStr(), text.Len());
        return true;
    }
    case 'N':
    case 'F':
    {
        double number = value.number;
        // Text takes precedence over the numeric value, which is used only when the text is empty.
        if (value.text.Len() != 0 && !ParseNumber(value.text, number))
            return fail("not a number");
        char buffer[64];
        // The result is right-aligned to the field's width: 12.5 in a field of length 8 with 2
        // decimals becomes "   12.50". snprintf returns the length the full text would need, so a
        // number too wide even for the buffer is caught by the next test.
        const int len = std::snprintf(buffer, sizeof buffer, "%*.*f", static_cast<int>(n),
                                      static_cast<int>(field.decimals), number);
        if (len < 0 || static_cast<std::size_t>(len) > n)
            return fail("number too large");
        std::memcpy(out, buffer, n);
        return true;
    }
    case 'L':
    {
        const String& t = value.text;
        bool on;
        if (t.Len() == 0)
            on = value.number != 0;
        else if (t.ICompare("1") == 0 || t.ICompare("T") == 0 || t.ICompare("true") == 0 ||
                 t.ICompare("Y") == 0)
            on = true;
        else if (t.ICompare("0") == 0 || t.ICompare("F") == 0 || t.ICompare("false") == 0 ||
                 t.ICompare("N") == 0)
            on = false;
        else
            return fail("not a logical value");
        out[0] = on ? 'T' : 'F';
        return true;
    }
    case 'D':
    {
        const String& t = value.text;
        char digits[8];
        std::size_t k = 0;
        // Accepts "2024-01-31" or "20240131". Another shape leaves k at 0, and so does a character
        // that is not a digit in the loop below, so one test of k covers all failures.
        if (t.Len() == 10 && t[4] == '-' && t[7] == '-')
        {
            for (USHORT i = 0; i < 10; ++i)
                if (i != 4 && i != 7)
                    digits[k++] = t[i];
        }
        else if (t.Len() == 8)
            for (USHORT i = 0; i < 8; ++i)
                digits[k++] = t[i];
        for (std::size_t i = 0; i < k; ++i)
            if (digits[i] < '0' || digits[i] > '9')
                k = 0;
        if (k != 8)
            return fail("not a date (YYYY-MM-DD)");
        std::memcpy(out, digits, 8);
        return true;
    }
    default:
        return fail("memo fields are read-only");
    }
}

bool DqdbDbfFile::Store(ULONG record, const std::vector<char>& bytes, String& error)
{
    // With a 97-byte header and 16-byte records, record 3 starts at 97 + 2 * 16 = 129.
    const std::size_t at = m_headerSize + static_cast<std::size_t>(record - 1) * m_recordSize;
    if (!WriteAll(m_fd, bytes.data(), bytes.size(), static_cast<off_t>(at)))
    {
        error = "cannot write the table file";
        return false;
    }
    // The copy in memory changes only after the file write has succeeded; growth is needed when a
    // record is appended.
    if (at + bytes.size() > m_data.size())
        m_data.resize(at + bytes.size());
    std::memcpy(m_data.data() + at, bytes.data(), bytes.size());
    return true;
}

bool DqdbDbfFile::WriteHeaderCount(String& error)
{
    // The first eight bytes hold the version, the date of last change and the record count. They
    // are prepared in a copy, so a failed write leaves m_data unchanged.
    char head[8];
    std::memcpy(head, m_data.data(), 8);
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    // tm_year counts from 1900, so 2024 is 124 and is stored as 24.
    head[1] = static_cast<char>(tm.tm_year % 100);
    head[2] = static_cast<char>(tm.tm_mon + 1);
    head[3] = static_cast<char>(tm.tm_mday);
    PutLe32(head + 4, m_recordCount);
    if (!WriteAll(m_fd, head, sizeof head, 0))
    {
        error = "cannot write the table header";
        return false;
    }
    std::memcpy(m_data.data(), head, sizeof head);
    return true;
}

bool DqdbDbfFile::AppendRecord(const std::vector<DqdbValue>& values, ULONG& record, String& error)
{
    if (!IsWritable())
    {
        error = "the table is read-only";
        return false;
    }
    if (values.size() != m_fields.size())
    {
        error = "wrong number of values";
        return false;
    }
    // One byte more than a record leaves room for the end mark. The blank first byte is the flag
    // of a live record.
    std::vector<char> bytes(m_recordSize + 1u, ' ');
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (!Encode(m_fields[i], values[i], bytes.data() + 1 + m_fields[i].offset, error))
            return false;
    bytes[m_recordSize] = 0x1A; // the end-of-file mark after the last record
    if (m_recordCount == 0xFFFFFFFF)
    {
        error = "the table is full";
        return false;
    }
    record = m_recordCount + 1;
    // The record is written before the header counts it. Should the work stop in between, the old
    // count still describes a table that ParseHeader accepts.
    if (!Store(record, bytes, error))
        return false;
    ++m_recordCount;
    // Cuts the end mark off the copy in memory. The next append takes its position from the count,
    // so it overwrites the mark in the file too.
    m_data.resize(m_headerSize + static_cast<std::size_t>(m_recordCount) * m_recordSize);
    return WriteHeaderCount(error);
}

bool DqdbDbfFile::WriteRecord(ULONG record, const std::vector<DqdbValue>& values, String& error)
{
    if (!IsWritable())
    {
        error = "the table is read-only";
        return false;
    }
    if (record == 0 || record > m_recordCount || values.size() != m_fields.size())
    {
        error = "no such record";
        return false;
    }
    // Starting from the stored bytes keeps the deletion flag and the memo block numbers, which the
    // loop below does not encode.
    std::vector<char> bytes(Record(record), Record(record) + m_recordSize);
    for (std::size_t i = 0; i < m_fields.size(); ++i)
    {
        if (m_fields[i].type == 'M')
        {
            DqdbValue old;
            ReadValue(record, i, old);
            // An update passes a value for each field, so a memo given back unchanged is accepted
            // and only a real difference is refused.
            if (old.isNull != values[i].isNull || !(old.text == values[i].text))
            {
                error = "field ";
                error += m_fields[i].name;
                error += ": memo fields are read-only";
                return false;
            }
            continue;
        }
        if (!Encode(m_fields[i], values[i], bytes.data() + 1 + m_fields[i].offset, error))
            return false;
    }
    return Store(record, bytes, error);
}

bool DqdbDbfFile::DeleteRecord(ULONG record, String& error)
{
    if (!IsWritable())
    {
        error = "the table is read-only";
        return false;
    }
    if (record == 0 || record > m_recordCount)
    {
        error = "no such record";
        return false;
    }
    std::vector<char> bytes(Record(record), Record(record) + m_recordSize);
    // Deleting only sets the flag: the record keeps its place and the count stays, so the numbers
    // of other records do not shift. CountLiveRecords subtracts such records.
    bytes[0] = '*';
    return Store(record, bytes, error);
}

bool DqdbDbfFile::Create(const std::string& path, const std::vector<DqdbDbfField>& fields, bool dbase4,
                         String& error)
{
    if (fields.empty() || fields.size() > 255)
    {
        error = "a table needs 1 to 255 fields";
        return false;
    }
    bool memo = false;
    ULONG recordSize = 1;
    // One 32-byte block for the header, one for each field and a final byte: two fields make 97.
    // The zero fill supplies the record count of 0 and the closing zeros of the names.
    std::vector<char> header(kFieldDescriptor * (fields.size() + 1) + 1, 0);
    for (std::size_t i = 0; i < fields.size(); ++i)
    {
        const DqdbDbfField& field = fields[i];
        if (!ValidField(field, error))
            return false;
        // The name has 11 bytes in the descriptor, so 10 characters leave room for a closing zero.
        if (field.name.Len() == 0 || field.name.Len() > 10)
        {
            error = "field names have 1 to 10 characters";
            return false;
        }
        char* f = header.data() + kFieldDescriptor * (i + 1);
        std::memcpy(f, field.name.GetStr(), field.name.Len());
        f[11] = field.type;
        f[16] = static_cast<char>(field.length);
        f[17] = static_cast<char>(field.decimals);
        recordSize += field.length;
        memo = memo || field.type == 'M';
    }
    if (recordSize > 0xFFFF)
    {
        error = "records too long";
        return false;
    }
    header[0] = static_cast<char>(dbase4 ? (memo ? 0x8B : 0x04) : (memo ? 0x83 : 0x03));
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    header[1] = static_cast<char>(tm.tm_year % 100);
    header[2] = static_cast<char>(tm.tm_mon + 1);
    header[3] = static_cast<char>(tm.tm_mday);
    // The size is taken before the end-of-file mark is added below, so records start right after
    // the 0x0D and the first append overwrites the mark. With 255 fields it is 8193, which fits in
    // 16 bits.
    PutLe16(header.data() + 8, static_cast<USHORT>(header.size()));
    PutLe16(header.data() + 10, static_cast<USHORT>(recordSize));
    if (dbase4)
        header[29] = 0x02; // code page 850
    header.back() = 0x0D;
    header.push_back(0x1A);
    // An existing file at this path is emptied and replaced.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || !WriteAll(fd, header.data(), header.size(), 0))
    {
        if (fd >= 0)
            ::close(fd);
        error = "cannot write ";
        error += path.c_str();
        return false;
    }
    ::close(fd);
    if (!memo)
        return true;
    std::vector<char> block(512, 0);
    // Block 0 is this header, so the next free block is 1.
    PutLe32(block.data(), 1);
    if (dbase4)
        PutLe16(block.data() + 20, 512);
    const std::size_t dot = path.rfind('.');
    const std::string memoPath = (dot == std::string::npos ? path : path.substr(0, dot)) + ".dbt";
    const int mfd = ::open(memoPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool ok = mfd >= 0 && WriteAll(mfd, block.data(), block.size(), 0);
    if (mfd >= 0)
        ::close(mfd);
    if (!ok)
    {
        error = "cannot write the memo file";
        return false;
    }
    return true;
}
