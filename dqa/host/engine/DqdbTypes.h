// Column descriptions and row values of the engine's cursors, and its data type codes.
#pragma once

#include "tools/Types.h"
#include "tools/text/String.h"

#include <vector>

// Type codes the engine reports. The plug-in writes values of 1, 5, 6 and 8-14 as numbers,
// of 2-4 and 18-20 as string literals, of every other code as they are.
enum DqdbType : LONG
{
    DQDB_TYPE_NONE = 0,
    DQDB_TYPE_BIT = 1,
    DQDB_TYPE_CHAR = 2,
    DQDB_TYPE_VARCHAR = 3,
    DQDB_TYPE_LONGVARCHAR = 4,
    DQDB_TYPE_TINYINT = 5,
    DQDB_TYPE_SMALLINT = 6,
    DQDB_TYPE_BINARY = 7,
    DQDB_TYPE_INTEGER = 8,
    DQDB_TYPE_BIGINT = 9,
    DQDB_TYPE_REAL = 10,
    DQDB_TYPE_FLOAT = 11,
    DQDB_TYPE_DOUBLE = 12,
    DQDB_TYPE_DECIMAL = 13,
    DQDB_TYPE_NUMERIC = 14,
    DQDB_TYPE_VARBINARY = 15,
    DQDB_TYPE_LONGVARBINARY = 16,
    DQDB_TYPE_GUID = 17,
    DQDB_TYPE_DATE = 18,
    DQDB_TYPE_TIME = 19,
    DQDB_TYPE_TIMESTAMP = 20,
    DQDB_TYPE_OTHER = 22
};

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

// Entry 0 of a cursor's column list describes no column, entry 0 of a row is the row marker
// (its number is the 1-based row number): so column i and value i go together.
using DqdbColumnList = std::vector<DqdbColumn>;
using DqdbRow = std::vector<DqdbValue>;
