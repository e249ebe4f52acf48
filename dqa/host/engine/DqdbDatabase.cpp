/*
 * Holds what the databases of all drivers share: making cursors, listing names and keeping spare
 * row blocks; a derived class supplies Run and ListNames. The methods that make a cursor return it
 * even when its statement failed, so the caller checks its status and, holding its one reference,
 * releases it. Row blocks pass from a closed result to the next through GiveRowBlocks and
 * TakeRowBlock.
 */
#include "dqa/host/engine/DqdbDatabase.h"

#include "dqa/host/engine/DqdbCursor.h"
#include "dqa/host/engine/DqdbParseNode.h"
#include "dqa/host/engine/DqdbSqlText.h"

DqdbDatabase::DqdbDatabase(const String& type) : m_type(type) {}

DqdbDatabase::~DqdbDatabase() = default;

std::vector<DqdbValue> DqdbDatabase::TakeRowBlock()
{
    if (m_spareBlocks.empty())
        return {};
    std::vector<DqdbValue> block = std::move(m_spareBlocks.back());
    m_spareBlocks.pop_back();
    return block;
}

void DqdbDatabase::GiveRowBlocks(std::vector<std::vector<DqdbValue>>& blocks)
{
    // Kept for one result of up to about a million values: more would hold memory no one needs.
    constexpr std::size_t kMostSpare = 1024;
    for (std::vector<DqdbValue>& block : blocks)
    {
        // Blocks beyond the limit are freed by the clear at the end.
        if (m_spareBlocks.size() >= kMostSpare)
            break;
        // Destroys the values but keeps the memory, so the next result grows into fresh ones
        // without allocating.
        block.clear();
        m_spareBlocks.push_back(std::move(block));
    }
    blocks.clear();
}

void DqdbDatabase::ReportStatus(const DqdbStatus& status)
{
    // Other codes, such as DQDB_NO_DATA_FOUND after a move past the rows, do not reach the link.
    if (status.code == DQDB_ERROR)
        m_statusLink.Call(const_cast<DqdbStatus*>(&status));
}

bool DqdbDatabase::GetCapability(ULONG) const
{
    return false;
}

bool DqdbDatabase::GetNextName(bool restart, LONG kind, String& name)
{
    if (restart)
    {
        // The list is read once per restart; later calls walk this copy and ignore kind.
        m_names.clear();
        m_nextName = 0;
        if (!ListNames(kind, m_names))
            return false;
    }
    if (m_nextName >= m_names.size())
        return false;
    name = m_names[m_nextName++];
    return true;
}

String DqdbDatabase::QuoteName(const String& name) const
{
    return GetCapability(DQDB_CAP_QUOTE_NAMES) ? DqdbQuoteName(name) : name;
}

DqdbCursor* DqdbDatabase::CreateCursor(LONG)
{
    return new DqdbCursor(*this);
}

DqdbCursor* DqdbDatabase::CreateTableCursor(const String& table, const String& qualifier)
{
    String sql("SELECT * FROM ");
    if (qualifier.Len() != 0)
    {
        sql += QuoteName(qualifier);
        sql += ".";
    }
    sql += QuoteName(table);
    return CreateStatementCursor(sql);
}

DqdbCursor* DqdbDatabase::CreateStatementCursor(const String& sql)
{
    DqdbCursor* cursor = new DqdbCursor(*this);
    cursor->Open(sql, false);
    return cursor;
}

DqdbCursor* DqdbDatabase::ExecuteParseTree(const DqdbParseTree& tree)
{
    DqdbCursor* cursor = new DqdbCursor(*this);
    // Native, because the text was already parsed to make the tree.
    cursor->Open(tree.GetText(), true);
    return cursor;
}

DqdbCursor* DqdbDatabase::ExecuteDirect(const String& sql)
{
    DqdbCursor* cursor = new DqdbCursor(*this);
    cursor->ExecuteDirect(sql);
    return cursor;
}
