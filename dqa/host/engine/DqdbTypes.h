// Column descriptions and row values of the engine's cursors, and its data type codes.
#pragma once

#include "dqa/host/engine/DqdbTypeCodes.h"
#include "tools/Types.h"
#include "tools/text/String.h"

#include <cstring>
#include <vector>

// Column flag bits.
inline constexpr BYTE DQDB_COLUMN_NULLABLE = 0x01;
inline constexpr BYTE DQDB_COLUMN_READONLY = 0x02;
inline constexpr BYTE DQDB_COLUMN_EXPRESSION = 0x04; // no table column behind it (COUNT(*) ...)

struct DqdbColumn
{
    String name;
    LONG type = DQDB_TYPE_NONE;
    LONG size = 0;  // characters or digits
    LONG scale = 0; // decimals
    BYTE flags = 0;
    String second; // the declared type as the driver gave it
};

struct DqdbValue
{
    bool isNull = true;
    String text;       // the value as text (dates as YYYY-MM-DD, logicals as 1 and 0)
    double number = 0; // the value as a number, 0 for a text that is none
};

// A value made NULL; a text is released only when there is one.
inline void DqdbSetNull(DqdbValue& value)
{
    value.isNull = true;
    value.number = 0;
    if (value.text.Len() != 0)
        value.text = String();
}

// A value set to a text of len bytes (at most a String's longest) and its number: the text is
// written straight into its own buffer.
inline void DqdbSetText(DqdbValue& value, const char* text, std::size_t len, double number)
{
    const auto n = static_cast<USHORT>(len < STRING_MAXLEN ? len : STRING_MAXLEN);
    value.isNull = false;
    value.number = number;
    if (n != 0)
        std::memcpy(value.text.AllocStrBuf(n), text, n);
    else if (value.text.Len() != 0)
        value.text = String();
}

// Entry 0 of a cursor's column list describes no column, entry 0 of a row is the row marker
// (its number is the 1-based row number): so column i and value i go together.
using DqdbColumnList = std::vector<DqdbColumn>;
using DqdbRow = std::vector<DqdbValue>;

// A row read where it is stored, indexed as a DqdbRow: entry 0 the row marker, kept in the view,
// then the stored values.
class DqdbRowView
{
public:
    const DqdbValue& operator[](std::size_t i) const { return i != 0 ? m_values[i - 1] : m_marker; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // The values of row number (0 none, its marker NULL) and the values after the marker.
    void Show(LONG number, const DqdbValue* values, std::size_t width)
    {
        m_marker.isNull = number == 0;
        m_marker.number = static_cast<double>(number);
        m_values = values;
        m_size = width;
    }

private:
    DqdbValue m_marker;
    const DqdbValue* m_values = nullptr;
    std::size_t m_size = 0;
};
