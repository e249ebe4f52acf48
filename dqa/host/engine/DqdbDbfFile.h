// A dBase III or IV table file (.dbf) with its memo file (.dbt): the header read and checked, the
// records read, changed, appended and marked deleted. Record numbers are 1-based, as the table's
// rowid. Memo fields are read-only. Texts come and go in the system character set and are kept in
// the file's set.
#pragma once

#include "dqa/host/engine/DqdbTypes.h"
#include "tools/text/CharSet.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DqdbDbfField
{
    String name;       // up to 10 characters
    char type = 'C';   // C, N, F, L, D, M
    BYTE length = 0;   // C 1-254, N and F 1-20, L 1, D 8, M 10
    BYTE decimals = 0; // N and F
    ULONG offset = 0;  // within the record, after the deletion flag
};

class DqdbDbfFile
{
public:
    DqdbDbfFile() = default;
    ~DqdbDbfFile();
    DqdbDbfFile(const DqdbDbfFile&) = delete;
    DqdbDbfFile& operator=(const DqdbDbfFile&) = delete;

    // Reads a file; false with a text saying what is wrong (a damaged header is refused).
    bool Open(const std::string& path, bool writable, CharSet charSet, String& error);
    // Reads a table from bytes (no memo file, read-only).
    bool OpenMemory(const std::uint8_t* data, std::size_t size, CharSet charSet, String& error);
    // Writes an empty table (dBase IV with dbase4, else III); a memo file when a field is M.
    static bool Create(const std::string& path, const std::vector<DqdbDbfField>& fields, bool dbase4,
                       String& error);

    const std::vector<DqdbDbfField>& GetFields() const { return m_fields; }
    ULONG GetRecordCount() const { return m_recordCount; }
    bool IsDbase4() const { return m_dbase4; }
    bool IsWritable() const { return m_fd >= 0 && m_writable; }
    CharSet GetCharSet() const { return m_charSet; }

    bool IsDeleted(ULONG record) const { return Record(record)[0] == '*'; }
    // The records of the header's count not marked deleted, from the deletion flags alone.
    ULONG CountLiveRecords() const;
    // A field of a record as a value: C trimmed text, N/F numbers (integers when without
    // decimals), L 1 or 0, D "YYYY-MM-DD", M the memo text; blanks are NULL.
    void ReadValue(ULONG record, std::size_t field, DqdbValue& value) const;
    // The raw bytes of a field.
    const char* FieldBytes(ULONG record, std::size_t field) const
    {
        return Record(record) + 1 + m_fields[field].offset;
    }

    // Values from entry 0 on, one per field (memo fields must be NULL on append and unchanged
    // on write). False with a text when a value does not fit its field or the file is read-only.
    bool AppendRecord(const std::vector<DqdbValue>& values, ULONG& record, String& error);
    bool WriteRecord(ULONG record, const std::vector<DqdbValue>& values, String& error);
    bool DeleteRecord(ULONG record, String& error);

    // The column description of a field.
    static DqdbColumn Describe(const DqdbDbfField& field);

private:
    const char* Record(ULONG record) const
    {
        return m_data.data() + m_headerSize + static_cast<std::size_t>(record - 1) * m_recordSize;
    }
    bool ParseHeader(String& error);
    bool Encode(const DqdbDbfField& field, const DqdbValue& value, char* out, String& error) const;
    bool Store(ULONG record, const std::vector<char>& bytes, String& error);
    bool WriteHeaderCount(String& error);
    String ReadMemo(const char* bytes, std::size_t len) const;

    std::vector<char> m_data; // the whole file
    std::vector<DqdbDbfField> m_fields;
    ULONG m_recordCount = 0;
    USHORT m_headerSize = 0;
    USHORT m_recordSize = 0;
    bool m_dbase4 = false;
    bool m_writable = false;
    int m_fd = -1;
    int m_memoFd = -1;
    ULONG m_memoBlockSize = 512;
    CharSet m_charSet = CHARSET_IBMPC_850;
};
