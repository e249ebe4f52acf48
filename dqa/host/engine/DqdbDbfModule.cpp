/*
 * Exposes dBase tables to SQLite as virtual tables, with the record number as rowid. Attach stores
 * a path and runs CREATE VIRTUAL TABLE with its index; Connect then opens the file through that
 * index, declares the columns and enters the open file in the module, where FindFile finds it
 * until Disconnect. For a query, BestIndex packs its choice of scan into idxNum, Filter unpacks it
 * and sets the cursor's record range and optional field test, and Next moves on past deleted or
 * failing records until Eof. Column reads through DqdbReadDbfCell, which takes common values
 * straight from the record bytes and leaves the others to ReadValue. Update turns SQL changes into
 * record operations on the same file.
 */
#include "dqa/host/engine/DqdbDbfModule.h"

#include "dqa/host/engine/DqdbCodePage850.h"
#include "dqa/host/engine/DqdbDbfFile.h"
#include "dqa/host/engine/DqdbSqlText.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// One connected table. SQLite holds only the pointer to base; Connect allocates the whole struct
// and Disconnect deletes it.
struct DbfTable
{
    // Must stay the first member: TableOf casts a pointer to it back to the whole struct.
    sqlite3_vtab base{};
    DqdbDbfFile file;
    DqdbDbfModule* module = nullptr;
    std::size_t index = 0;
};

// One scan over a table. It stands on a record that is live and may pass the field test, or beyond
// last when the scan is over.
struct DbfCursor
{
    // Must stay the first member, as CursorOf casts from it.
    sqlite3_vtab_cursor base{};
    ULONG record = 0;
    ULONG last = 0; // the scan ends after this record
    // A test of one text field that passes over records SQLite would refuse anyway (SQLite still
    // tests every record it gets): the field equals the text, or begins with it ignoring the
    // case of ASCII letters.
    int field = -1;
    // False for the '=' test, true for the LIKE test; means nothing while field is -1.
    bool prefix = false;
    std::string text;
    DqdbDbfCell cell; // the field being read, reused
};

// idxNum of a scan tested on a field: kFieldScan + 2 * field, plus 1 for a LIKE.
constexpr int kFieldScan = 16;

DbfTable* TableOf(sqlite3_vtab* vtab)
{
    return reinterpret_cast<DbfTable*>(vtab);
}

DbfCursor* CursorOf(sqlite3_vtab_cursor* cursor)
{
    return reinterpret_cast<DbfCursor*>(cursor);
}

// Replaces the table's error text. SQLite frees zErrMsg with sqlite3_free, so the text has to come
// from sqlite3_mprintf, and an earlier one is freed first.
void SetError(sqlite3_vtab* vtab, const String& text)
{
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", text.GetStr());
}

std::string QuotedName(const String& name)
{
    return DqdbQuoteName(name).GetStr();
}

// The column type put into the declared schema, from which SQLite takes the column's affinity:
// CHAR gives text, FLOAT real, and the other names used here numeric. An N field of length 8 with
// 2 decimals becomes NUMERIC(8,2). Lengths are single bytes, so the longest result fits the buffer
// easily.
std::string DeclaredType(const DqdbDbfField& field)
{
    char text[32];
    switch (field.type)
    {
    case 'C':
        std::snprintf(text, sizeof text, "CHAR(%u)", field.length);
        break;
    case 'N':
        std::snprintf(text, sizeof text, "NUMERIC(%u,%u)", field.length, field.decimals);
        break;
    case 'F':
        std::snprintf(text, sizeof text, "FLOAT(%u,%u)", field.length, field.decimals);
        break;
    case 'L':
        std::snprintf(text, sizeof text, "BOOLEAN");
        break;
    case 'D':
        std::snprintf(text, sizeof text, "DATE");
        break;
    default:
        std::snprintf(text, sizeof text, "MEMO");
        break;
    }
    return text;
}

// Serves both CREATE VIRTUAL TABLE and a later reconnect. SQLite passes the module, database and
// table names in argv[0] to argv[2], so the index written by Attach is argv[3].
int Connect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** error)
{
    DqdbDbfModule* module = static_cast<DqdbDbfModule*>(aux);
    std::size_t index = 0;
    const std::string* path = nullptr;
    // The order of the tests matters: argv[3] is read only when it exists, and the path is looked
    // up only with an index that was parsed. GetPath gives null for an index out of range.
    if (argc < 4 || std::sscanf(argv[3], "%zu", &index) != 1 || !(path = module->GetPath(index)))
    {
        *error = sqlite3_mprintf("dbase: no such file");
        return SQLITE_ERROR;
    }
    // Held by a unique_ptr so that the error returns below free the table and its file.
    auto table = std::make_unique<DbfTable>();
    String problem;
    if (!table->file.Open(*path, true, module->GetCharSet(), problem))
    {
        *error = sqlite3_mprintf("%s: %s", path->c_str(), problem.GetStr());
        return SQLITE_ERROR;
    }
    // Columns are declared in field order, so an SQLite column number is also the index into
    // GetFields; BestIndex, Column and Update rely on this.
    std::string schema = "CREATE TABLE x(";
    const std::vector<DqdbDbfField>& fields = table->file.GetFields();
    for (std::size_t i = 0; i < fields.size(); ++i)
    {
        if (i)
            schema += ", ";
        schema += QuotedName(fields[i].name) + " " + DeclaredType(fields[i]);
    }
    schema += ")";
    const int rc = sqlite3_declare_vtab(db, schema.c_str());
    if (rc != SQLITE_OK)
    {
        *error = sqlite3_mprintf("dbase: %s", sqlite3_errmsg(db));
        return rc;
    }
    // Nothing can fail from here on, so the module never gets a pointer to a file that an error
    // return then destroys. SQLite owns the table after the release, until Disconnect.
    table->module = module;
    table->index = index;
    module->SetFile(index, &table->file);
    *out = &table.release()->base;
    return SQLITE_OK;
}

// Ends a table for both xDisconnect and xDestroy; the dBase file itself is not removed. The
// module's pointer is cleared before the delete, so FindFile cannot return a file that is gone.
int Disconnect(sqlite3_vtab* vtab)
{
    DbfTable* table = TableOf(vtab);
    table->module->SetFile(table->index, nullptr);
    delete table;
    return SQLITE_OK;
}

// Picks one of three scans and tells Filter through idxNum: 1 for a single record by rowid,
// kFieldScan or more for a test on a text field, 0 for all records. The rowid is looked for first
// over all constraints, as it gives one row at most.
int BestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info)
{
    for (int i = 0; i < info->nConstraint; ++i)
    {
        const auto& c = info->aConstraint[i];
        // SQLite numbers the rowid as column -1. Constraints not usable in this plan have no value
        // to hand to Filter.
        if (c.usable && c.iColumn == -1 && c.op == SQLITE_INDEX_CONSTRAINT_EQ)
        {
            info->aConstraintUsage[i].argvIndex = 1;
            // SQLite may skip its own test here, since Filter decides exactly whether the record
            // number matches.
            info->aConstraintUsage[i].omit = 1;
            info->idxNum = 1;
            info->estimatedCost = 1;
            info->estimatedRows = 1;
            info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
            return SQLITE_OK;
        }
    }
    info->idxNum = 0;
    const double rows = TableOf(vtab)->file.GetRecordCount();
    const std::vector<DqdbDbfField>& fields = TableOf(vtab)->file.GetFields();
    for (int i = 0; i < info->nConstraint; ++i)
    {
        const auto& c = info->aConstraint[i];
        // Only C fields are tested on their raw bytes; the stored form of the other types differs
        // from the value SQLite compares.
        if (!c.usable || c.iColumn < 0 || static_cast<std::size_t>(c.iColumn) >= fields.size() ||
            fields[static_cast<std::size_t>(c.iColumn)].type != 'C')
            continue;
        const bool like = c.op == SQLITE_INDEX_CONSTRAINT_LIKE;
        // MayPass compares bytes for '=', which agrees only with the BINARY collation; under
        // NOCASE it would drop rows that match. LIKE does not use the column's collation.
        const char* collation = sqlite3_vtab_collation(info, i);
        if (!like &&
            !(c.op == SQLITE_INDEX_CONSTRAINT_EQ && collation && sqlite3_stricmp(collation, "BINARY") == 0))
            continue;
        info->aConstraintUsage[i].argvIndex = 1;
        // SQLite must keep testing the rows, because MayPass lets through records that may fail,
        // and SetFieldTest may set no test at all.
        info->aConstraintUsage[i].omit = 0;
        // LIKE on column 3 gives 16 + 6 + 1 = 23; SetFieldTest gets back column (23 - 16) / 2 = 3
        // and the odd rest for LIKE.
        info->idxNum = kFieldScan + 2 * c.iColumn + (like ? 1 : 0);
        // Estimates only, to rank the plans: for 1000 records a field test costs 510 with 101 rows
        // expected, a full scan 1010 with 1001 rows.
        info->estimatedCost = rows / 2 + 10;
        info->estimatedRows = static_cast<sqlite3_int64>(rows / 10) + 1;
        return SQLITE_OK;
    }
    info->estimatedCost = rows + 10;
    info->estimatedRows = static_cast<sqlite3_int64>(rows) + 1;
    return SQLITE_OK;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
    DbfCursor* cursor = new DbfCursor;
    *out = &cursor->base;
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* cursor)
{
    delete CursorOf(cursor);
    return SQLITE_OK;
}

// The length of a text field without its trailing blanks and zeros: the blanks that fill most
// of a field eight at a time.
std::size_t TrimmedLength(const char* p, std::size_t n)
{
    // Eight blanks as one word. The bytes are all alike, so byte order does not matter, and memcpy
    // allows the read at an unaligned address.
    constexpr std::uint64_t kBlanks = 0x2020202020202020u;
    std::uint64_t word;
    while (n >= 8 && (std::memcpy(&word, p + n - 8, 8), word == kBlanks))
        n -= 8;
    // Takes the remaining blanks one by one, and zeros, which the word loop does not pass. A field
    // of blanks and zeros alone ends at length 0, which callers treat as NULL.
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == 0))
        --n;
    return n;
}

// False only for a record whose field cannot pass the cursor's test.
bool MayPass(const DbfCursor* cursor, const DqdbDbfFile& file)
{
    const DqdbDbfField& field = file.GetFields()[static_cast<std::size_t>(cursor->field)];
    const char* p = file.FieldBytes(cursor->record, static_cast<std::size_t>(cursor->field));
    const std::size_t n = TrimmedLength(p, field.length);
    if (n == 0)
        return false; // NULL passes neither test
    // Texts SQLite sees converted are left to SQLite.
    if (file.GetCharSet() != GetSystemCharSet() && !DqdbIsAscii(p, n))
        return true;
    const std::string& text = cursor->text;
    // A trimmed field has no trailing blank, so a text 'AB ' equals no record here, just as SQLite
    // would find when comparing it with the trimmed value from Column.
    if (!cursor->prefix)
        return n == text.size() && std::memcmp(p, text.data(), n) == 0;
    if (n < text.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char a = static_cast<unsigned char>(p[i]), b = static_cast<unsigned char>(text[i]);
        // Bytes from 0x80 up must be identical, as SQLite's LIKE folds only ASCII letters; the
        // check also keeps them away from tolower, whose answer for them depends on the locale.
        if (a != b && (a >= 0x80 || b >= 0x80 || std::tolower(a) != std::tolower(b)))
            return false;
    }
    return true;
}

// Moves the cursor from its present record to the next one worth handing out, staying put if that
// one already is. Reaching last + 1 is what Eof reports. The range test comes first, so no record
// beyond last is read.
void SkipDeleted(DbfCursor* cursor, const DqdbDbfFile& file)
{
    while (cursor->record <= cursor->last &&
           (file.IsDeleted(cursor->record) || (cursor->field >= 0 && !MayPass(cursor, file))))
        ++cursor->record;
}

// The test of a field for a value: the text itself for '=', the part of a LIKE pattern before
// trailing '%'s when no other wildcard is in it; else no test.
void SetFieldTest(DbfCursor* cursor, int idxNum, sqlite3_value* value)
{
    // Cleared first, since SQLite may call Filter again on the same cursor with another value, and
    // the returns below must leave no old test behind.
    cursor->field = -1;
    if (idxNum < kFieldScan || !value || sqlite3_value_type(value) == SQLITE_NULL)
        return;
    const bool like = (idxNum - kFieldScan) % 2 == 1;
    if (like && sqlite3_value_type(value) != SQLITE_TEXT)
        return;
    // The text is fetched before its byte count, because fetching it may convert the value and
    // change the count.
    const unsigned char* text = sqlite3_value_text(value);
    if (!text)
        return;
    std::string pattern(reinterpret_cast<const char*>(text),
                        static_cast<std::size_t>(sqlite3_value_bytes(value)));
    if (like)
    {
        // 'AB%' is tested as the beginning 'AB', and '%' as an empty one that every non-blank
        // field has. 'A%B' and 'A_' get no test. 'AB' without a wildcard is also tested as a
        // beginning, so 'ABC' gets through here and SQLite refuses it.
        const std::size_t end = pattern.find_last_not_of('%');
        pattern.resize(end == std::string::npos ? 0 : end + 1);
        if (pattern.find_first_of("%_") != std::string::npos)
            return;
    }
    cursor->field = (idxNum - kFieldScan) / 2;
    cursor->prefix = like;
    cursor->text = std::move(pattern);
}

// Starts or restarts a scan: sets the record range, then the field test, then moves to the first
// fitting record. SkipDeleted reads both range and test, so it has to come last.
int Filter(sqlite3_vtab_cursor* base, int idxNum, const char*, int argc, sqlite3_value** argv)
{
    DbfCursor* cursor = CursorOf(base);
    const DqdbDbfFile& file = TableOf(base->pVtab)->file;
    cursor->record = 1;
    cursor->last = file.GetRecordCount();
    if (idxNum == 1 && argc == 1)
    {
        const sqlite3_int64 rowid = sqlite3_value_int64(argv[0]);
        // A rowid that is no integer or lies outside 1 to the record count matches nothing. It
        // gives record 1 and last 0, so Eof is true at once and no record bytes are touched.
        const bool valid = sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER && rowid >= 1 &&
                           rowid <= static_cast<sqlite3_int64>(cursor->last);
        cursor->record = valid ? static_cast<ULONG>(rowid) : 1;
        cursor->last = valid ? cursor->record : 0;
    }
    // For a rowid scan this only clears the test, as idxNum 1 is below kFieldScan.
    SetFieldTest(cursor, idxNum, argc == 1 ? argv[0] : nullptr);
    SkipDeleted(cursor, file);
    return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor* base)
{
    DbfCursor* cursor = CursorOf(base);
    ++cursor->record;
    SkipDeleted(cursor, TableOf(base->pVtab)->file);
    return SQLITE_OK;
}

int Eof(sqlite3_vtab_cursor* base)
{
    const DbfCursor* cursor = CursorOf(base);
    return cursor->record > cursor->last;
}

// Hands one field of the current record to SQLite. The cell belongs to the cursor, so its buffers
// are used again from one field to the next.
int Column(sqlite3_vtab_cursor* base, sqlite3_context* context, int index)
{
    DbfCursor* cursor = CursorOf(base);
    DqdbDbfCell& cell = cursor->cell;
    DqdbReadDbfCell(TableOf(base->pVtab)->file, cursor->record, static_cast<std::size_t>(index), cell);
    switch (cell.kind)
    {
    case DqdbDbfCell::NONE:
        sqlite3_result_null(context);
        break;
    case DqdbDbfCell::INTEGER:
        sqlite3_result_int64(context, cell.integer);
        break;
    case DqdbDbfCell::REAL:
        sqlite3_result_double(context, cell.real);
        break;
    case DqdbDbfCell::TEXT:
        // SQLite has to copy the text: it points into the file's data or the cell, and the next
        // field read or a change of the file can overwrite it.
        sqlite3_result_text(context, cell.text, static_cast<int>(cell.len), SQLITE_TRANSIENT);
        break;
    }
    return SQLITE_OK;
}

int Rowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid)
{
    *rowid = CursorOf(base)->record;
    return SQLITE_OK;
}

// Turns an SQL value into the form the file's record functions take. NULL leaves the value as
// constructed.
DqdbValue ValueOf(sqlite3_value* v)
{
    DqdbValue value;
    switch (sqlite3_value_type(v))
    {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
    {
        // An integer is given as text too, because a double does not hold every integer beyond
        // 2^53 exactly.
        char text[32];
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(sqlite3_value_int64(v)));
        value.isNull = false;
        value.text = text;
        value.number = static_cast<double>(sqlite3_value_int64(v));
        break;
    }
    case SQLITE_FLOAT:
        value.isNull = false;
        value.number = sqlite3_value_double(v);
        break;
    default:
    {
        const int n = sqlite3_value_bytes(v);
        const unsigned char* text = sqlite3_value_text(v);
        value.isNull = false;
        value.text = String(reinterpret_cast<const char*>(text),
                            static_cast<USHORT>(n < STRING_MAXLEN ? n : STRING_MAXLEN));
        break;
    }
    }
    return value;
}

// SQLite calls this for all three changes. One argument is a delete of that rowid. Otherwise
// argv[0] is the old rowid, NULL for an insert, argv[1] the new rowid, and the column values
// follow from argv[2].
int Update(sqlite3_vtab* vtab, int argc, sqlite3_value** argv, sqlite3_int64* rowid)
{
    DqdbDbfFile& file = TableOf(vtab)->file;
    String error;
    if (argc == 1)
    {
        const sqlite3_int64 record = sqlite3_value_int64(argv[0]);
        // The range is tested before the file is asked, and on the 64-bit value, before the cast
        // could cut it. A failure here leaves error empty, which is why the message falls back to
        // a fixed text.
        if (record < 1 || record > file.GetRecordCount() ||
            !file.DeleteRecord(static_cast<ULONG>(record), error))
        {
            SetError(vtab, error.Len() ? error : String("no such record"));
            return SQLITE_ERROR;
        }
        return SQLITE_OK;
    }
    const std::size_t count = file.GetFields().size();
    if (static_cast<std::size_t>(argc) != count + 2)
        return SQLITE_ERROR;
    std::vector<DqdbValue> values;
    values.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(ValueOf(argv[2 + i]));
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
    {
        // A record's number is its place in the file, so an insert may name only the next one:
        // with 10 records, rowid 11 or none is accepted and 5 is refused.
        if (sqlite3_value_type(argv[1]) != SQLITE_NULL &&
            sqlite3_value_int64(argv[1]) != static_cast<sqlite3_int64>(file.GetRecordCount()) + 1)
        {
            SetError(vtab, "a new record gets the next record number");
            return SQLITE_CONSTRAINT;
        }
        ULONG record = 0;
        if (!file.AppendRecord(values, record, error))
        {
            SetError(vtab, error);
            return SQLITE_ERROR;
        }
        *rowid = record;
        return SQLITE_OK;
    }
    const sqlite3_int64 record = sqlite3_value_int64(argv[0]);
    // A new rowid would mean moving the record to another place in the file, so UPDATE may not
    // change it.
    if (sqlite3_value_int64(argv[1]) != record)
    {
        SetError(vtab, "a record keeps its record number");
        return SQLITE_CONSTRAINT;
    }
    if (record < 1 || record > file.GetRecordCount() ||
        !file.WriteRecord(static_cast<ULONG>(record), values, error))
    {
        SetError(vtab, error.Len() ? error : String("no such record"));
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

// Fills the method table by name; methods not named stay null. Creating and connecting share one
// function because a table keeps nothing of its own in the database, and destroying is likewise
// just disconnecting.
sqlite3_module MakeModule()
{
    sqlite3_module module{};
    module.iVersion = 1;
    module.xCreate = Connect;
    module.xConnect = Connect;
    module.xBestIndex = BestIndex;
    module.xDisconnect = Disconnect;
    module.xDestroy = Disconnect;
    module.xOpen = Open;
    module.xClose = Close;
    module.xFilter = Filter;
    module.xNext = Next;
    module.xEof = Eof;
    module.xColumn = Column;
    module.xRowid = Rowid;
    module.xUpdate = Update;
    return module;
}

// SQLite keeps the pointer to this table and does not copy it, so it has to last as long as any
// connection using it.
const sqlite3_module kModule = MakeModule();

} // namespace

// Passes this object as the aux pointer that Connect receives. There is no destructor callback, so
// SQLite never deletes it, and the object must outlive the connection.
bool DqdbDbfModule::Register(sqlite3* db)
{
    return sqlite3_create_module_v2(db, "dbase", &kModule, this, nullptr) == SQLITE_OK;
}

bool DqdbDbfModule::Attach(sqlite3* db, const std::string& name, const std::string& hostPath,
                           std::string& error)
{
    // The three lists grow together and before the SQL runs, because Connect is called inside
    // sqlite3_exec and needs the path and the file slot at this index. Entries are never removed:
    // the index is part of the table's SQL. After a failure the entry stays with a null file,
    // which FindFile passes over.
    m_paths.push_back(hostPath);
    m_names.push_back(name);
    m_files.push_back(nullptr);
    std::string sql = "CREATE VIRTUAL TABLE " + QuotedName(String(name.c_str())) + " USING dbase(" +
                      std::to_string(m_paths.size() - 1) + ")";
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
    {
        // The message is SQLite's memory, copied before it is freed; freeing a null message does
        // nothing.
        error = message ? message : "cannot make the table";
        sqlite3_free(message);
        return false;
    }
    return true;
}

const DqdbDbfFile* DqdbDbfModule::FindFile(const String& table) const
{
    for (std::size_t i = 0; i < m_names.size(); ++i)
        if (m_files[i] && sqlite3_stricmp(m_names[i].c_str(), table.GetStr()) == 0)
            return m_files[i];
    return nullptr;
}

void DqdbDbfModule::SetFile(std::size_t index, const DqdbDbfFile* file)
{
    if (index < m_files.size())
        m_files[index] = file;
}

// Sets kind and the members that go with it; the others may keep values of an earlier read, so
// callers must look at kind first. Number and date fields that do not fit their short way fall
// through to ReadValue at the end.
void DqdbReadDbfCell(const DqdbDbfFile& file, ULONG record, std::size_t index, DqdbDbfCell& cell)
{
    const DqdbDbfField& field = file.GetFields()[index];
    const char* p = file.FieldBytes(record, index);
    // The common cases straight from the record bytes.
    if (field.type == 'C')
    {
        // The text is not copied: it points into the file's data, has no terminator and is valid
        // only with len.
        const std::size_t n = TrimmedLength(p, field.length);
        if (n == 0)
            cell.kind = DqdbDbfCell::NONE;
        else if (file.GetCharSet() == GetSystemCharSet() || DqdbIsAscii(p, n))
        {
            cell.kind = DqdbDbfCell::TEXT;
            cell.text = p;
            cell.len = n;
        }
        else
        {
            // The cell's own value keeps the converted text alive after the return.
            file.ReadValue(record, index, cell.converted);
            cell.kind = DqdbDbfCell::TEXT;
            cell.text = cell.converted.text.GetStr();
            cell.len = cell.converted.text.Len();
        }
        return;
    }
    if (field.type == 'N' || field.type == 'F')
    {
        // Plain decimal numbers straight from the digits; anything else (exponents, damage,
        // more than 15 digits) goes the long way below. Digits and scale stay below 2^53 and
        // 10^22, so the one division gives the same double as reading the text would.
        const char* q = p;
        const char* const end = p + field.length;
        // The cast to unsigned makes characters below '0' large, so one comparison covers both
        // ends of the range.
        const auto digit = [&] { return q != end && static_cast<unsigned char>(*q - '0') < 10; };
        while (q != end && *q == ' ')
            ++q;
        const bool negative = q != end && *q == '-';
        q += negative ? 1 : 0;
        // Unsigned: a field of 20 digits wraps, and is then read the long way.
        std::uint64_t v = 0;
        const char* const first = q;
        for (; digit(); ++q)
            v = v * 10 + static_cast<std::uint64_t>(*q - '0');
        std::size_t digits = static_cast<std::size_t>(q - first);
        const bool point = q != end && *q == '.';
        std::size_t decimals = 0;
        // "  -12.50" gives v = 1250, 4 digits and 2 decimals, so the result is -1250 / 100 =
        // -12.5. The point in the text counts, not the decimals the field declares.
        if (point)
        {
            const char* const fraction = ++q;
            for (; digit(); ++q)
                v = v * 10 + static_cast<std::uint64_t>(*q - '0');
            decimals = static_cast<std::size_t>(q - fraction);
            digits += decimals;
        }
        while (q != end && *q == ' ')
            ++q;
        // The whole field must have been used up, so "12A" or "1E5" is not taken here, nor is a
        // blank field, which has no digits.
        if (q == end && digits != 0 && digits <= 15)
        {
            const auto signedValue = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
            // A point makes the value real even in a field declared without decimals, as with
            // "5.".
            if (field.decimals == 0 && !point)
            {
                cell.kind = DqdbDbfCell::INTEGER;
                cell.integer = signedValue;
            }
            else
            {
                // Indexed by decimals, which cannot pass 15 as they are part of the digits counted
                // above.
                static const double kScale[] = {1,   10,  100,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
                cell.kind = DqdbDbfCell::REAL;
                cell.real = static_cast<double>(signedValue) / kScale[decimals];
            }
            return;
        }
    }
    // "20240131" becomes "2024-01-31" without a terminator, so len is the full 10. Only digits are
    // checked, not month or day; a blank or damaged date goes on to ReadValue.
    if (field.type == 'D')
    {
        bool digits = true;
        for (std::size_t i = 0; i < 8; ++i)
            digits = digits && p[i] >= '0' && p[i] <= '9';
        if (digits)
        {
            const char date[10] = {p[0], p[1], p[2], p[3], '-', p[4], p[5], '-', p[6], p[7]};
            std::memcpy(cell.date, date, sizeof date);
            cell.kind = DqdbDbfCell::TEXT;
            cell.text = cell.date;
            cell.len = sizeof date;
            return;
        }
    }
    DqdbValue& value = cell.converted;
    file.ReadValue(record, index, value);
    // A number that is not a number reads as no value: SQLite makes NULL of a NaN it is handed,
    // and a scan reading the file must give what the table's steps give.
    if (value.isNull || ((field.type == 'N' || field.type == 'F') && std::isnan(value.number)))
        cell.kind = DqdbDbfCell::NONE;
    else if (field.type == 'N' || field.type == 'F' || field.type == 'L')
    {
        // An integer only within the 64-bit range: a cast from beyond it is undefined.
        constexpr double kInt64Bound = 9223372036854775808.0;
        // The range is tested before the cast. In a field without decimals a whole value becomes
        // an integer, while 1.5 stays real.
        if (field.type == 'L' ||
            (field.decimals == 0 && value.number >= -kInt64Bound && value.number < kInt64Bound &&
             value.number == static_cast<double>(static_cast<std::int64_t>(value.number))))
        {
            cell.kind = DqdbDbfCell::INTEGER;
            cell.integer = static_cast<std::int64_t>(value.number);
        }
        else
        {
            cell.kind = DqdbDbfCell::REAL;
            cell.real = value.number;
        }
    }
    else
    {
        cell.kind = DqdbDbfCell::TEXT;
        cell.text = value.text.GetStr();
        cell.len = value.text.Len();
    }
}
