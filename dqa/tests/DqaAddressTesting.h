// An address table file for the address book's tests: the 18 columns, rows of company and last
// name, an e-mail address of the last name at the domain when one is given.
#pragma once

#include "dqa/DqaAddressTable.h"
#include "dqa/host/engine/DqdbDbfFile.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace addresstest
{
using Rows = std::vector<std::pair<const char*, const char*>>;

inline void WriteAddressTable(const std::string& path, const Rows& rows, const char* mailDomain = nullptr)
{
    std::vector<DqdbDbfField> fields;
    for (USHORT i = 0; i < DQA_ADDRESS_COLUMNS; ++i)
        fields.push_back({String(DqaAddressTable::GetColumnName(i)), 'C', 30, 0, 0});
    String error;
    ASSERT_TRUE(DqdbDbfFile::Create(path, fields, false, error)) << error.GetStr();
    DqdbDbfFile file;
    ASSERT_TRUE(file.Open(path, true, CHARSET_IBMPC_850, error)) << error.GetStr();
    for (const auto& [company, last] : rows)
    {
        std::vector<DqdbValue> values(DQA_ADDRESS_COLUMNS);
        values[0] = {*company == 0, String(company), 0};
        values[2] = {*last == 0, String(last), 0};
        if (mailDomain)
            values[15] = {false, String(last) + String(mailDomain), 0};
        ULONG record = 0;
        ASSERT_TRUE(file.AppendRecord(values, record, error)) << error.GetStr();
    }
}
} // namespace addresstest
