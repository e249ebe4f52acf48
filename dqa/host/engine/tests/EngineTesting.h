// Test support for the engine: a temporary folder and dBase files made byte by byte.
#pragma once

#include "dqa/host/engine/DqdbCursor.h"
#include "dqa/host/engine/DqdbDatabase.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace enginetest
{
class TempDir
{
public:
    TempDir()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/dqdb-test-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// All rows of a statement, one text per row with '|' between the values and "-" for NULL; an
// empty list when the statement fails.
inline std::vector<std::string> QueryRows(DqdbDatabase& db, const char* sql)
{
    std::unique_ptr<DqdbCursor> cursor(db.CreateStatementCursor(String(sql)));
    std::vector<std::string> rows;
    while (cursor->Move(DQDB_MOVE_NEXT))
    {
        std::string row;
        for (std::size_t i = 1; i < cursor->GetRow().size(); ++i)
            row += (i > 1 ? "|" : "") +
                   std::string(cursor->GetRow()[i].isNull ? "-" : cursor->GetRow()[i].text.GetStr());
        rows.push_back(row);
    }
    return rows;
}

inline void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct RawField
{
    std::string name;
    char type;
    std::uint8_t length;
    std::uint8_t decimals = 0;
};

// A dBase table written the way dBase writes one, independent of the engine's writer: version
// byte, counts, field descriptors, records ("*" first for a deleted one) and the end mark.
inline std::vector<std::uint8_t> MakeDbf(std::uint8_t version, const std::vector<RawField>& fields,
                                         const std::vector<std::string>& records)
{
    std::vector<std::uint8_t> out(32, 0);
    out[0] = version;
    out[1] = 99;
    out[2] = 7;
    out[3] = 1;
    std::uint32_t count = static_cast<std::uint32_t>(records.size());
    std::memcpy(&out[4], &count, 4);
    const std::uint16_t headerSize = static_cast<std::uint16_t>(32 + 32 * fields.size() + 1);
    std::uint16_t recordSize = 1;
    for (const RawField& f : fields)
        recordSize = static_cast<std::uint16_t>(recordSize + f.length);
    std::memcpy(&out[8], &headerSize, 2);
    std::memcpy(&out[10], &recordSize, 2);
    for (const RawField& f : fields)
    {
        std::uint8_t d[32] = {0};
        std::memcpy(d, f.name.data(), f.name.size() < 11 ? f.name.size() : 10);
        d[11] = static_cast<std::uint8_t>(f.type);
        d[16] = f.length;
        d[17] = f.decimals;
        out.insert(out.end(), d, d + 32);
    }
    out.push_back(0x0D);
    for (const std::string& r : records)
    {
        std::string record = r;
        record.resize(recordSize, ' ');
        out.insert(out.end(), record.begin(), record.end());
    }
    out.push_back(0x1A);
    return out;
}
} // namespace enginetest
