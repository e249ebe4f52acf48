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
#include <sys/stat.h>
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
        // mkdtemp writes the final name over the six X, so it needs the string's own writable
        // buffer. When it fails, m_path stays empty and the destructor removes nothing.
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempDir()
    {
        // With an error code a failed removal does not throw, which in a destructor would end the
        // program.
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
        // Value 0 of a row is skipped, so the text starts with value 1. Values 7, NULL and x give
        // "7|-|x"; a text that is itself "-" reads the same as NULL.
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
    // A file that cannot be opened gives an empty list, the same as an empty file.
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
    // 32 bytes of header, 32 for each field and one end byte: two fields give 97.
    const std::uint16_t headerSize = static_cast<std::uint16_t>(32 + 32 * fields.size() + 1);
    // Starts at 1 for the deletion mark in front of the fields, so fields of 10 and 5 bytes make
    // records of 16.
    std::uint16_t recordSize = 1;
    for (const RawField& f : fields)
        recordSize = static_cast<std::uint16_t>(recordSize + f.length);
    // The sizes, like the count above, are copied in the machine's byte order; the format wants
    // the low byte first, as x86 has it.
    std::memcpy(&out[8], &headerSize, 2);
    std::memcpy(&out[10], &recordSize, 2);
    for (const RawField& f : fields)
    {
        std::uint8_t d[32] = {0};
        // The name has 11 bytes in the descriptor. At most 10 are copied, so a zero byte always
        // ends it.
        std::memcpy(d, f.name.data(), f.name.size() < 11 ? f.name.size() : 10);
        d[11] = static_cast<std::uint8_t>(f.type);
        d[16] = f.length;
        d[17] = f.decimals;
        out.insert(out.end(), d, d + 32);
    }
    out.push_back(0x0D);
    for (const std::string& r : records)
    {
        // A record text begins with its mark, a space or "*". A short one is filled with spaces
        // and a long one cut, so that each has the size given in the header.
        std::string record = r;
        record.resize(recordSize, ' ');
        out.insert(out.end(), record.begin(), record.end());
    }
    out.push_back(0x1A);
    return out;
}
// A memo file of either kind with one text in block 1.
inline void WriteMemo(const std::string& path, bool dbase4, const std::string& text)
{
    std::string bytes(512, '\0');
    bytes[0] = 2;
    if (dbase4)
    {
        bytes[21] = 0x02; // block size 512
        // The length counts the 8 bytes in front of the text: "hello" gives 13, written as 0D 00
        // 00 00. Two bytes are filled from the number, so a text may have at most 65527 bytes.
        const std::uint32_t total = static_cast<std::uint32_t>(text.size() + 8);
        bytes += "\xFF\xFF\x08";
        // Added apart, because a zero byte inside the literal would end it there.
        bytes += '\0';
        bytes += static_cast<char>(total & 0xFF);
        bytes += static_cast<char>(total >> 8);
        bytes += std::string(2, '\0');
        bytes += text;
    }
    else
        bytes += text + "\x1A\x1A";
    // Fills up to whole blocks: 512 + 5 + 2 = 519 bytes become 1024.
    bytes.resize((bytes.size() + 511) / 512 * 512, '\0');
    WriteFile(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

inline constexpr const char* kSqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
inline constexpr const char* kPostgresDriver = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";

// A PostgreSQL server of the test's own: a cluster in a temporary folder, its socket there too.
class PostgresServer
{
public:
    // A step that fails leaves its reason in m_why and returns with m_running still false, so a
    // test can ask Running() and report Why().
    PostgresServer()
    {
        // With the error code a missing folder gives an empty loop and no exception. When several
        // versions are installed, the last one the loop meets is used.
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", m_ec))
            if (::access((entry.path().string() + "/bin/initdb").c_str(), X_OK) == 0)
                m_bin = entry.path().string() + "/bin/";
        if (m_bin.empty())
        {
            m_why = "no PostgreSQL server binaries under /usr/lib/postgresql";
            return;
        }
        if (::access(kPostgresDriver, R_OK) != 0)
        {
            m_why = std::string("no PostgreSQL ODBC driver at ") + kPostgresDriver;
            return;
        }
        // The server refuses to run as root: then it runs as the postgres account.
        if (::geteuid() == 0)
        {
            if (std::system("id postgres >/dev/null 2>&1") != 0)
            {
                m_why = "running as root and no postgres account to start the server";
                return;
            }
            // mkdtemp made the folder for its owner, root, alone; the postgres account needs the
            // wider mode to create the cluster in it.
            m_as = "runuser -u postgres -- ";
            ::chmod(m_dir.Path().c_str(), 0777);
        }
        const std::string data = m_dir / "data";
        if (Shell(m_bin + "initdb -D " + data + " -U postgres -A trust -E UTF8 --no-sync >" +
                  (m_dir / "initdb.log") + " 2>&1") != 0)
        {
            m_why = "initdb failed";
            return;
        }
        // An empty listen_addresses turns TCP off and -k puts the socket in the folder. The port
        // then only names the socket file and must match ConnectString(). -w waits for the server
        // to be ready, up to 20 seconds.
        if (Shell(m_bin + "pg_ctl -D " + data + " -w -t 20 -l " + (m_dir / "server.log") + " -o \"-k " +
                  m_dir.Path() + " -c listen_addresses= -p 54329 -c fsync=off\" start >/dev/null 2>&1") != 0)
        {
            m_why = "the server did not start";
            return;
        }
        m_running = true;
    }
    ~PostgresServer()
    {
        // An immediate stop skips the orderly shutdown, as the data is thrown away. It comes
        // before m_dir, a member, removes the folder.
        if (m_running)
            Shell(m_bin + "pg_ctl -D " + (m_dir / "data") + " -m immediate stop >/dev/null 2>&1");
    }
    bool Running() const { return m_running; }
    const std::string& Why() const { return m_why; }
    const std::string& SocketDir() const { return m_dir.Path(); }
    // An engine connection string for the server's database "postgres".
    std::string ConnectString() const
    {
        // Servername is the socket folder: a host that begins with a slash is taken as a path.
        return std::string("typ=ODBC;DRIVER=") + kPostgresDriver + ";Servername=" + m_dir.Path() +
               ";Port=54329;Database=postgres;uid=postgres";
    }

private:
    int Shell(const std::string& command) { return std::system((m_as + command).c_str()); }

    TempDir m_dir;
    std::error_code m_ec;
    std::string m_bin;
    std::string m_as;
    std::string m_why;
    bool m_running = false;
};

} // namespace enginetest
