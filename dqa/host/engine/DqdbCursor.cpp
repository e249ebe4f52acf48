/*
 * Runs one statement at a time and lets the caller move over its rows. Open, Execute and
 * ExecuteDirect all end in Run, which drops the old result, gets a new one from the database and
 * sizes the row storage by its columns. Move computes a target row and hands it to MoveTo, which
 * fetches as far as needed and points m_current at the stored row. Fetched rows stay in m_blocks
 * until the result closes, so moving back needs no driver. The database must outlive its cursors,
 * as the destructor hands the blocks back to it.
 */
#include "dqa/host/engine/DqdbCursor.h"

#include "dqa/host/engine/DqdbDatabase.h"
#include "dqa/host/engine/DqdbEngine.h"
#include "dqa/host/engine/DqdbParser.h"

DqdbCursor::DqdbCursor(DqdbDatabase& database) : m_database(database)
{
    // Entry 0 belongs to the row marker and is there even without a result, so size() - 1 can be
    // taken as the row width everywhere.
    m_columns.resize(1);
    ShowNoRow();
}

// Has to follow every change of m_columns, and only while no rows are stored: it sets the width of
// the empty row and the block size by which SetCurrent finds rows.
void DqdbCursor::ShowNoRow()
{
    m_noRow.assign(m_columns.size() - 1, DqdbValue());
    m_current.Show(0, m_noRow.data(), m_columns.size());
    // Blocks of about 1,024 values: the most rows that fit, a power of two.
    constexpr std::size_t kBlockValues = 1024;
    const std::size_t stride = m_columns.size() - 1;
    m_blockShift = 0;
    // With 10 columns the shift ends at 6: 64 rows take 640 values, while 128 would take 1,280.
    // Above 512 columns a block holds one row.
    while (stride != 0 && (std::size_t{2} << m_blockShift) * stride <= kBlockValues)
        ++m_blockShift;
}

DqdbCursor::~DqdbCursor()
{
    m_database.GiveRowBlocks(m_blocks);
}

void DqdbCursor::Release()
{
    if (--m_refs == 0)
        delete this;
}

// Leaves m_sql and m_status alone: Execute can run the same text again, and an error set before
// the call survives it.
void DqdbCursor::CloseResult()
{
    m_result.reset();
    m_columns.resize(1);
    // Comes before the blocks are given back, since m_current may still point into one of them.
    ShowNoRow();
    m_database.GiveRowBlocks(m_blocks);
    m_rowCount = 0;
    m_position = 0;
    m_atEnd = false;
    m_endFetched = false;
    m_affected = -1;
}

bool DqdbCursor::Open(const String& sql, bool native, const String& qualifier, const String& table)
{
    m_qualifier = qualifier;
    m_table = table;
    if (!native)
    {
        // The tree only proves that the text parses and is deleted at once; what runs is the text
        // itself.
        DqdbParseTree* tree = DqdbParser::Parse(sql, m_status);
        if (!tree)
        {
            CloseResult();
            m_sql = sql;
            m_database.ReportStatus(m_status);
            return false;
        }
        delete tree;
    }
    m_sql = sql;
    return Run(sql);
}

bool DqdbCursor::Prepare(const String& sql)
{
    CloseResult();
    m_sql = sql;
    m_status.Clear();
    if (!DqdbEngine::IsSingleStatement(sql.GetStr(), sql.Len()))
    {
        m_status.SetError("42000", "SQL", 0, String("one statement expected"));
        m_database.ReportStatus(m_status);
        return false;
    }
    return true;
}

bool DqdbCursor::Execute()
{
    return Run(m_sql);
}

bool DqdbCursor::ExecuteDirect(const String& sql)
{
    m_sql = sql;
    return Run(sql);
}

bool DqdbCursor::Run(const String& sql)
{
    CloseResult();
    m_status.Clear();
    if (!DqdbEngine::IsSingleStatement(sql.GetStr(), sql.Len()))
    {
        m_status.SetError("42000", "SQL", 0, String("one statement expected"));
        m_database.ReportStatus(m_status);
        return false;
    }
    if (!m_database.IsOpen())
    {
        m_status.SetError("08003", m_database.GetDriverType().GetStr(), 0,
                          String("the database is not open"));
        m_database.ReportStatus(m_status);
        return false;
    }
    m_result = m_database.Run(sql, m_status);
    if (!m_result)
    {
        // A driver that gives neither a result nor an error would otherwise leave a failed run
        // with a good status.
        if (m_status.IsOk())
            m_status.SetError("HY000", m_database.GetDriverType().GetStr(), 0, String("no result"));
        m_database.ReportStatus(m_status);
        return false;
    }
    m_result->DescribeColumns(m_columns);
    // The new column count changes the row width, so the block size is worked out again before the
    // first fetch.
    ShowNoRow();
    m_affected = m_result->GetAffectedRows();
    // A statement that is no query counts as fetched to its end, with 0 rows.
    m_endFetched = !m_result->HasRows();
    return true;
}

bool DqdbCursor::HasResult() const
{
    return m_result != nullptr && m_result->HasRows();
}

bool DqdbCursor::IsAtEnd() const
{
    // An empty result shows as at the end only after a fetch has met the end; before that it is
    // not known to be empty.
    return m_atEnd || (m_endFetched && m_rowCount == 0);
}

bool DqdbCursor::IsAtStart() const
{
    return m_position == 0 && !m_atEnd;
}

// Reaching the end is no failure: it returns true with fewer rows than asked for, and the caller
// compares m_rowCount. After an error the rows already stored stay, but no more are fetched.
bool DqdbCursor::FetchUpTo(ULONG count)
{
    const std::size_t stride = m_columns.size() - 1;
    const std::size_t blockValues = (std::size_t{1} << m_blockShift) * stride;
    while (m_rowCount < count && !m_endFetched)
    {
        std::vector<DqdbValue>* block = nullptr;
        if (stride != 0)
        {
            // Blocks are filled to exactly blockValues, and that room is reserved at the start, so
            // the resize below never moves rows that m_current may point to.
            if (m_blocks.empty() || m_blocks.back().size() == blockValues)
            {
                m_blocks.push_back(m_database.TakeRowBlock());
                m_blocks.back().reserve(blockValues);
            }
            block = &m_blocks.back();
            block->resize(block->size() + stride);
        }
        if (!m_result ||
            !m_result->Fetch(block ? block->data() + block->size() - stride : nullptr, stride, m_status))
        {
            // Takes back the room made for a row that did not come, so blocks hold fetched rows
            // only.
            if (block)
                block->resize(block->size() - stride);
            m_endFetched = true;
            if (m_status.code == DQDB_ERROR)
            {
                m_database.ReportStatus(m_status);
                return false;
            }
            break;
        }
        ++m_rowCount;
    }
    return true;
}

void DqdbCursor::SetCurrent(LONG row)
{
    m_position = row;
    m_atEnd = false;
    if (row >= 1 && static_cast<std::size_t>(row) <= m_rowCount)
    {
        const std::size_t stride = m_columns.size() - 1;
        const std::size_t index = static_cast<std::size_t>(row) - 1;
        // Shift and mask replace division and remainder: with 10 columns (shift 6), row 200 has
        // index 199, which is block 3, row 7 in it, values from 70 on.
        const std::size_t inBlock = index & ((std::size_t{1} << m_blockShift) - 1);
        const DqdbValue* values =
            stride == 0 ? nullptr : m_blocks[index >> m_blockShift].data() + inBlock * stride;
        m_current.Show(row, values, m_columns.size());
    }
    else
        m_current.Show(0, m_noRow.data(), m_columns.size());
}

bool DqdbCursor::Move(DqdbMove kind, LONG count)
{
    if (!HasResult())
    {
        m_status.SetError("24000", "SQL", 0, String("no result to move in"));
        return false;
    }
    // After the end m_position is 0, so the place is taken as one past the last row; a move to the
    // previous row then gives the last one. 64 bits keep the sums below from overflowing.
    std::int64_t current = m_atEnd ? static_cast<std::int64_t>(m_rowCount) + 1 : m_position;
    std::int64_t target;
    switch (kind)
    {
    case DQDB_MOVE_NEXT:
        target = current + 1;
        break;
    case DQDB_MOVE_PREVIOUS:
        target = current - 1;
        break;
    case DQDB_MOVE_FIRST:
        target = 1;
        break;
    case DQDB_MOVE_LAST:
        if (!FetchUpTo(0xFFFFFFFF))
            return false;
        target = static_cast<std::int64_t>(m_rowCount);
        if (target == 0)
            target = 1; // no rows: after the end
        break;
    case DQDB_MOVE_RELATIVE:
        target = current + count;
        break;
    default:
        m_status.SetError("HY106", "SQL", 0, String("unknown move"));
        return false;
    }
    // Targets outside the range are clamped: from row 3, a relative move by -5 gives -2 and so 0,
    // before the first row.
    return MoveTo(target < 0 ? 0 : target > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<ULONG>(target));
}

bool DqdbCursor::MoveTo(ULONG position)
{
    if (!HasResult())
    {
        m_status.SetError("24000", "SQL", 0, String("no result to move in"));
        return false;
    }
    m_status.Clear();
    if (position == 0)
    {
        SetCurrent(0);
        m_status.code = DQDB_NO_DATA_FOUND;
        return false;
    }
    // On a fetch error the current row stays where it was.
    if (!FetchUpTo(position))
        return false;
    if (position > m_rowCount)
    {
        SetCurrent(0);
        // Set after SetCurrent, which clears it.
        m_atEnd = true;
        m_status.code = DQDB_NO_DATA_FOUND;
        return false;
    }
    SetCurrent(static_cast<LONG>(position));
    return true;
}

LONG DqdbCursor::GetRowNumber() const
{
    return m_atEnd ? 0 : m_position;
}

LONG DqdbCursor::GetRowCount() const
{
    return m_endFetched ? static_cast<LONG>(m_rowCount) : -1;
}

USHORT DqdbCursor::FindColumn(const String& name) const
{
    // Starts past the row marker, which leaves 0 free for "none"; of columns with equal names the
    // first is found.
    for (std::size_t i = 1; i < m_columns.size(); ++i)
        if (m_columns[i].name.Len() == name.Len() && m_columns[i].name.ICompare(name) == 0)
            return static_cast<USHORT>(i);
    return 0;
}
