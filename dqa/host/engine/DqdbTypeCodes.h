// The data type codes of the engine, on their own so that code which cannot see the system's
// types (the driver manager's headers define names of their own) can use them.
#pragma once

#include <cstdint>

// Type codes the engine reports. The plug-in writes values of 1, 5, 6 and 8-14 as numbers,
// of 2-4 and 18-20 as string literals, of every other code as they are; its column attributes
// know every code from 2 to 22 (so 1 is never reported).
enum DqdbType : std::int32_t
{
    DQDB_TYPE_NONE = 0,
    DQDB_TYPE_CHAR = 2,
    DQDB_TYPE_VARCHAR = 3,
    DQDB_TYPE_LONGVARCHAR = 4,
    DQDB_TYPE_DECIMAL = 5,
    DQDB_TYPE_NUMERIC = 6,
    DQDB_TYPE_BINARY = 7,
    DQDB_TYPE_TINYINT = 8,
    DQDB_TYPE_SMALLINT = 9,
    DQDB_TYPE_INTEGER = 10,
    DQDB_TYPE_BIGINT = 11,
    DQDB_TYPE_REAL = 12,
    DQDB_TYPE_FLOAT = 13,
    DQDB_TYPE_DOUBLE = 14,
    DQDB_TYPE_VARBINARY = 15,
    DQDB_TYPE_LONGVARBINARY = 16,
    DQDB_TYPE_GUID = 17,
    DQDB_TYPE_DATE = 18,
    DQDB_TYPE_TIME = 19,
    DQDB_TYPE_TIMESTAMP = 20,
    DQDB_TYPE_BIT = 21,
    DQDB_TYPE_OTHER = 22
};
