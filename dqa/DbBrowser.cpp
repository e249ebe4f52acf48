/*
 * Turns the engine's column descriptions into one item set per result column and moves the engine
 * cursor over the rows. GetDqaTableDefaults supplies the default items for a pool that
 * CreateAttributePool makes on its first call and resets on later ones; the column sets and the
 * row height set are built over that pool. BuildColumnAttributeSets fills a set by data type first
 * and with font items second. The navigation methods share m_cursor and report being off the data
 * while there is none. DoClose and the destructor both release what the document holds, so a
 * release has to be repeatable.
 */
#include "dqa/DbBrowser.h"

#include "dqa/DqaEngineCalls.h"
#include "dqa/DqaErrorDlg.h"
#include "dqa/host/fw/FwApp.h"
#include "gui/app/Application.h"
#include "gui/app/MessBox.h"
#include "gui/base/Font.h"
#include "gui/base/LuData.h"

#include <array>
#include <memory>

namespace
{
constexpr ULONG kAppend = 0xFFFFFFFF;
// Both ends count: 266 - 230 + 1 = 37 entries, and which-id w sits at index w - 230 in the slot
// and default arrays.
constexpr USHORT kWhichCount = DQA_WHICH_LAST - DQA_WHICH_FIRST + 1;
constexpr USHORT kLanguage = 1023;

// The framework slot ids of the pool's which-ids (0 for the others).
const std::array<USHORT, kWhichCount>& SlotIds()
{
    // Filled on the first call and kept for the life of the program, so the data() pointer given
    // to the pool stays valid. Which-id 235, for example, lands at index 5 with slot 10007.
    static const std::array<USHORT, kWhichCount> ids = []
    {
        std::array<USHORT, kWhichCount> a{};
        const std::pair<USHORT, USHORT> known[] = {{235, 10007}, {236, 10015}, {237, 10017}, {238, 10009},
                                                   {239, 10008}, {240, 10010}, {241, 10012}, {242, 10013},
                                                   {243, 10014}, {244, 10020}, {246, 10085}, {261, 10226},
                                                   {262, 10227}, {263, 10228}, {264, 10229}, {265, 10230}};
        for (const auto& [which, slot] : known)
            a[which - DQA_WHICH_FIRST] = slot;
        return a;
    }();
    return ids;
}

// The items that column sets carry over: from CopyAttributes, and (without 259) when stored
// formatting is restored.
constexpr USHORT kCopied[] = {235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 246,
                              247, 251, 253, 254, 259, 260, 261, 262, 263, 264, 265};
constexpr USHORT kRestored[] = {235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 246,
                                247, 251, 253, 254, 260, 261, 262, 263, 264, 265};
// FillFontAttributes puts these pool defaults after the data type has been applied. 246 and 261
// are absent because FillColumnAttributes may have set a number format or justification that a
// default would overwrite; 235 to 238 are absent because FillFontAttributes sets them itself.
constexpr USHORT kFontDefaults[] = {239, 240, 241, 242, 243, 244, 247, 251,
                                    253, 254, 259, 260, 262, 263, 264, 265};

// A null from the source leaves the destination's item as it was, so a partly filled source
// overrides just what it has.
void PutFrom(FwItemSet& destination, const FwItemSet& source, USHORT which)
{
    if (const FwItem* item = source.GetItem(which, TRUE))
        destination.Put(*item, which);
}
} // namespace

// Builds the table on the first call and returns the same array afterwards. The entries stay owned
// by the static array here, so a caller must not delete them. The ids 230 to 266 are all set
// below; a new id needs an entry too, or the pool would be handed a null default for it.
FwItem* const* GetDqaTableDefaults()
{
    // The font, its colour, posture, justification and orientation items of the host's
    // extension library are kept here as plain text and number items of the same which-ids.
    // Owned here, so that they go when the plug-in is unloaded.
    static std::unique_ptr<FwItem> owned[kWhichCount];
    static FwItem* const* defaults = []
    {
        static FwItem* items[kWhichCount] = {};
        auto set = [](USHORT which, FwItem* item)
        {
            // The owning pointer and the plain table entry refer to the same item: the pool needs
            // an array of plain pointers, while the unique_ptr array does the deleting.
            owned[which - DQA_WHICH_FIRST].reset(item);
            items[which - DQA_WHICH_FIRST] = item;
        };
        set(230, new FwTwoNumberItem(230, 231, 260));
        set(231, new FwStringItem(231));
        set(232, new DqaColumnKindItem(232, 0));
        set(233, new FwStringItem(233));
        set(234, new FwTwoNumberItem(234, 236, 244));
        set(235, new FwStringItem(235));
        set(236, new FwTwoNumberItem(236, 236, 100));
        set(237, new FwUInt32Item(237, 0));
        set(238, new FwUInt16Item(238, 5));
        set(239, new FwUInt16Item(239, 0));
        set(240, new FwUInt16Item(240, 0));
        set(241, new FwUInt16Item(241, 0));
        set(242, new FwUInt16Item(242, 0));
        set(243, new FwUInt16Item(243, 0));
        set(244, new FwUInt16Item(244, 1031));
        set(245, new FwTwoNumberItem(245, 246, 246));
        set(246, new FwUInt32Item(246, 0));
        set(247, new FwStringItem(247));
        set(248, new FwBoolItem(248, FALSE));
        set(249, new DqaColumnOptionItem(249, 0));
        set(250, new FwBoolItem(250, FALSE));
        set(251, new FwStringItem(251));
        set(252, new FwTwoNumberItem(252, 253, 254));
        set(253, new FwStringItem(253));
        set(254, new FwStringItem(254));
        set(255, new FwUInt32Item(255, 60));
        set(256, new DqaColumnFormatItem(256, 3));
        set(257, new FwUInt16Item(257, 0));
        set(258, new FwUInt16Item(258, 0));
        set(259, new FwBoolItem(259, FALSE));
        set(260, new FwUInt16Item(260, 80));
        set(261, new FwUInt16Item(261, 0));
        set(262, new FwUInt16Item(262, 0));
        set(263, new FwUInt16Item(263, 0));
        set(264, new FwUInt16Item(264, 0));
        set(265, new FwBoolItem(265, FALSE));
        set(266, new FwUInt16Item(266, 16));
        return items;
    }();
    return defaults;
}

DbBrowser::DbBrowser(DqdbDatabase* database, FwDispatcher* targetDispatcher, const String& targetName,
                     BYTE flag)
    : DqaDocShell(database, targetDispatcher, targetName, flag), m_columnSets(1024, 16, 16),
      m_rowNumbers(new DqaNumberList), m_columnNumbers(new DqaNumberList)
{
    // This document's own reference to each list, given back with ReleaseRef in the destructor.
    // Other holders of a list can therefore outlive the document.
    m_rowNumbers->AddRef();
    m_columnNumbers->AddRef();
    // Named with its class because an override in a derived class cannot be reached while this
    // constructor runs. The pool has to exist before any attribute set is built.
    DbBrowser::CreateAttributePool();
    m_formatter = std::make_unique<FwNumberFormatter>(kLanguage);
}

DbBrowser::~DbBrowser()
{
    // The sets go first because they were built over the pool, which belongs to the base class
    // part that is destroyed after this body.
    delete m_attributeSet;
    ClearAttributeList(m_columnSets);
    ClearChildObjects();
    m_rowNumbers->ReleaseRef();
    m_columnNumbers->ReleaseRef();
    // After DoClose the cursor is already null and this does nothing; it matters for a document
    // destroyed without being closed.
    DeleteCursor();
}

// The address of this function is the type id: Type returns it and IsOf compares with it, so the
// null result plays no part.
void* DbBrowser::CreateType()
{
    return nullptr;
}

// The first call makes the pool and registers it with SetPool; a later call keeps the same pool
// object and resets it, so pointers to the pool stay valid.
void DbBrowser::CreateAttributePool()
{
    FwItem* const* defaults = GetDqaTableDefaults();
    // Deleted before the pool is reset, since the set was built over it. The null assignment keeps
    // the pointer from dangling until the new set is made.
    delete m_attributeSet;
    m_attributeSet = nullptr;
    if (m_pool)
        m_pool->Reset();
    else
    {
        m_pool =
            new FwItemPool(String("Table"), DQA_WHICH_FIRST, DQA_WHICH_LAST, defaults, SlotIds().data(), 1);
        m_pool->SetValue(9);
        SetPool(m_pool);
    }
    // A range of the single which-id 266: this set holds the row height of the whole document, not
    // a column's attributes.
    m_attributeSet = new FwItemSet(*m_pool, DQA_WHICH_ROW_HEIGHT, DQA_WHICH_ROW_HEIGHT);
}

// The container holds untyped pointers and does not know what to delete, so a list passed here
// must hold nothing but FwItemSet objects that it owns.
void DbBrowser::ClearAttributeList(Container& list)
{
    for (ULONG i = 0; i < list.Count(); ++i)
        delete static_cast<FwItemSet*>(list.GetObject(i));
    // Drops the pointers that were just deleted; without it a second call would delete them again.
    list.Clear();
}

// Appends deep copies and leaves what the destination already holds, so a caller that wants an
// exact copy clears it first. The copies are the destination's to delete.
void DbBrowser::CopyAttributeList(Container& destination, const Container& source)
{
    for (ULONG i = 0; i < source.Count(); ++i)
        destination.Insert(new FwItemSet(*static_cast<FwItemSet*>(source.GetObject(i))), kAppend);
}

// Carries over the ids in kCopied and leaves the column's identity alone: name, kind, length and
// decimals are not in that list.
void DbBrowser::CopyAttributes(FwItemSet& destination, const FwItemSet& source)
{
    for (USHORT which : kCopied)
        PutFrom(destination, source, which);
}

// Scans from the front, so of two columns with the same name the first one wins. The set returned
// still belongs to the list; null means no match.
FwItemSet* DbBrowser::FindColumnAttributes(const Container& list, const String& name)
{
    for (ULONG i = 0; i < list.Count(); ++i)
    {
        auto* set = static_cast<FwItemSet*>(list.GetObject(i));
        // The cast gives null both for a missing item and for one of another type, so such a set
        // is skipped rather than compared.
        const auto* item = dynamic_cast<const FwStringItem*>(set->GetItem(DQA_WHICH_COLUMN_NAME, FALSE));
        if (item && item->GetValue() == name)
            return set;
    }
    return nullptr;
}

// Merges by column name: the result has the count and order of columns, and a column that also
// occurs in stored takes its formatting from there. With stored A, B and columns B, C the result
// is B with its stored formatting and C as it came.
void DbBrowser::RestoreColumnAttributes(const Container& stored, const Container& columns,
                                        Container& destination)
{
    // Destination must be a different list from both sources, because its sets are deleted before
    // the sources are read.
    ClearAttributeList(destination);
    for (ULONG i = 0; i < columns.Count(); ++i)
    {
        const auto* column = static_cast<const FwItemSet*>(columns.GetObject(i));
        auto* copy = new FwItemSet(*column);
        const auto* name = dynamic_cast<const FwStringItem*>(column->GetItem(DQA_WHICH_COLUMN_NAME, FALSE));
        // A column without a name item, or with a name that was not stored, keeps the copy
        // unchanged.
        if (const FwItemSet* found = name ? FindColumnAttributes(stored, name->GetValue()) : nullptr)
            for (USHORT which : kRestored)
                PutFrom(*copy, *found, which);
        destination.Insert(copy, kAppend);
    }
}

// Maps an engine type to a column kind plus the length, decimals, format and justification that go
// with it. Items a case does not put stay as they were in the set, which for a new set means the
// pool's defaults.
void DbBrowser::FillColumnAttributes(const DqdbColumn& column, FwItemSet& set)
{
    set.Put(FwStringItem(DQA_WHICH_COLUMN_NAME, column.name));
    set.Put(FwStringItem(DQA_WHICH_SECOND_TEXT, column.second));
    set.Put(FwBoolItem(DQA_WHICH_EXPRESSION, (column.flags & 0x04) != 0));
    // The engine's bit 0x01 is inverted here, while 0x04 above is taken as it is: flags 0x04 give
    // expression TRUE and not-null TRUE, flags 0x01 give FALSE for both.
    set.Put(FwBoolItem(DQA_WHICH_NOT_NULL, (column.flags & 0x01) == 0));
    const USHORT length = static_cast<USHORT>(column.size);
    const USHORT scale = static_cast<BYTE>(column.scale);
    auto kind = [&](USHORT value) { set.Put(DqaColumnKindItem(DQA_WHICH_COLUMN_KIND, value)); };
    auto digits = [&](USHORT len, USHORT decimals)
    {
        set.Put(FwUInt16Item(DQA_WHICH_LENGTH, len));
        set.Put(FwUInt16Item(DQA_WHICH_DECIMALS, decimals));
    };
    auto format = [&](USHORT value) { set.Put(DqaColumnFormatItem(DQA_WHICH_COLUMN_FORMAT, value)); };
    auto justify = [&] { set.Put(FwUInt16Item(DQA_WHICH_HJUSTIFY, 3)); };
    auto numberFormat = [&]
    {
        // DoClose drops the formatter, and without one the column keeps the number format it
        // already has.
        if (!m_formatter)
            return;
        const String code = m_formatter->GenerateFormatCode(0, kLanguage, FALSE, FALSE, scale, 1);
        // The item stores the key PutEntry returns, not the format code, so it has a meaning only
        // together with this formatter.
        set.Put(FwUInt32Item(DQA_WHICH_NUMBER_FORMAT, m_formatter->PutEntry(code, kLanguage)));
    };
    switch (column.type)
    {
    // Types 2 to 4 store the size as a 32-bit item of its own, not through the 16-bit length item.
    case 2:
    case 3:
        kind(0);
        set.Put(FwUInt32Item(DQA_WHICH_COLUMN_SIZE, ULONG(column.size)));
        break;
    case 4:
        kind(1);
        set.Put(FwUInt32Item(DQA_WHICH_COLUMN_SIZE, ULONG(column.size)));
        break;
    // Length and decimals come from the engine here: size 10 with scale 2 gives 10 and 2. Types 8,
    // 9 and 10 below use the fixed lengths 3, 5 and 10 instead.
    case 5:
    case 6:
        kind(2);
        digits(length, scale);
        format(3);
        justify();
        numberFormat();
        break;
    case 7:
    case 22:
        kind(6);
        digits(1, 0);
        format(0);
        justify();
        break;
    case 8:
        kind(2);
        digits(3, 0);
        format(0);
        justify();
        break;
    case 9:
        kind(2);
        digits(5, 0);
        format(1);
        justify();
        break;
    case 10:
        kind(2);
        digits(10, 0);
        format(2);
        justify();
        break;
    // Shares kind 0 with types 2 and 3, but gets a fixed length of 20 and the justification of the
    // number types instead of a column size.
    case 11:
        kind(0);
        digits(20, 0);
        justify();
        break;
    case 12:
        kind(2);
        format(4);
        justify();
        break;
    case 13:
    case 14:
        kind(2);
        format(3);
        justify();
        // A floating column the driver gives no decimals for would be shown rounded to whole
        // numbers: without a scale it keeps its values as they are.
        if (scale > 0)
            numberFormat();
        break;
    case 15:
    case 16:
    case 17:
        kind(7);
        break;
    case 18:
    case 19:
    case 20:
        kind(3);
        justify();
        break;
    case 21:
        kind(4);
        digits(length, scale);
        justify();
        break;
    // The user is told, and the set stays in use with its name, flags and default kind 0, so the
    // list still has one set per column.
    default:
    {
        String text("DbBrowser: nicht unterstuetzer Datentyp: ");
        text += LONG(column.type);
        FwApp::Get().ShowBox(FwApp::BoxKind::Info, 0, text);
        break;
    }
    }
}

void DbBrowser::FillFontAttributes(FwItemSet& set, const Font* font)
{
    // The application font is asked for only when the GUI data exists; otherwise a
    // default-constructed font serves. The value is a local, so the reference below stays valid to
    // the end of the method.
    const Font fallback = GetLUData() ? Application::GetAppFont() : Font();
    const Font& used = font ? *font : fallback;
    set.Put(FwStringItem(235, used.GetName()));
    set.Put(FwTwoNumberItem(236, static_cast<USHORT>(used.GetSize().Height()), 100));
    set.Put(FwUInt32Item(237, 0));
    set.Put(FwUInt16Item(238, 5));
    // These come from the pool, so without a pool only the four font items above are set.
    for (USHORT which : kFontDefaults)
        if (const FwItem* item = m_pool ? m_pool->GetDefault(which) : nullptr)
            set.Put(*item);
}

// Replaces the list's contents. Without a pool the list ends up empty, and without a cursor the
// descriptions are empty, which gives the same result.
void DbBrowser::BuildColumnAttributeSets(Container& list)
{
    ClearAttributeList(list);
    if (!m_pool)
        return;
    const DqdbColumnList& columns = GetColumnDescriptions();
    // Entry 0 is no column, so description i becomes list index i - 1: four entries give three
    // sets. GetColumnAttributes relies on this offset.
    for (std::size_t i = 1; i < columns.size(); ++i)
    {
        auto* set = new FwItemSet(*m_pool);
        FillColumnAttributes(columns[i], *set);
        FillFontAttributes(*set, nullptr);
        list.Insert(set, kAppend);
    }
}

const DqdbColumnList& DbBrowser::GetColumnDescriptions() const
{
    // The method returns a reference, so the empty list must outlive the call.
    static const DqdbColumnList none;
    return m_cursor ? m_cursor->GetColumns() : none;
}

void DbBrowser::OnStatus(const DqdbStatus& engine)
{
    // Reset before the test, so that a successful operation clears the error of the one before it.
    m_status.Set(DQA_STATUS_OK, 0);
    if (!engine.IsOk())
        m_status.SetEngineError(DQA_STATUS_ENGINE, engine, DQA_TEXT_ENGINE_ERROR);
}

void DbBrowser::ShowStatus()
{
    ShowDqaStatus(m_status);
}

ULONG DbBrowser::GetRowNumber() const
{
    return m_cursor ? ULONG(DqaEngine::GetRowNumber(*m_cursor)) : 0;
}

ULONG DbBrowser::GetRowCount() const
{
    return m_cursor ? ULONG(DqaEngine::GetRowCount(*m_cursor)) : 0;
}

// No cursor counts as before the first row and after the last one at once, which makes IsOffData
// true as well.
BOOL DbBrowser::IsBeforeFirst() const
{
    return !m_cursor || DqaEngine::IsAtStart(*m_cursor);
}

BOOL DbBrowser::IsAfterLast() const
{
    return !m_cursor || DqaEngine::IsAtEnd(*m_cursor);
}

BOOL DbBrowser::IsOffData() const
{
    return IsBeforeFirst() || IsAfterLast();
}

// Returns the cursor's own row, which the caller must not delete, or null when the move ends off
// the data or in an error. A count of 0 moves nothing and gives the current row.
const DqdbRowView* DbBrowser::MoveRelative(LONG count, LONG& moved, BOOL)
{
    moved = 0;
    if (!m_cursor)
        return nullptr;
    if (count != 0)
    {
        const LONG before = DqaEngine::GetRowNumber(*m_cursor);
        DqaEngine::Move(*m_cursor, DQDB_MOVE_RELATIVE, count);
        const LONG after = DqaEngine::GetRowNumber(*m_cursor);
        // The real distance is known only when both row numbers are nonzero: asked for 10 from row
        // 5 and ending on row 8, moved is 3. If either number is 0, the requested count is
        // reported. The value is set even when null is returned.
        moved = after && before ? after - before : count;
    }
    if (IsOffData() || m_cursor->GetStatus().code == DQDB_ERROR)
        return nullptr;
    return &m_cursor->GetRow();
}

const DqdbRowView* DbBrowser::MoveTo(ULONG position, BOOL)
{
    if (!m_cursor)
        return nullptr;
    // Positions count from 0 here and from 1 in the engine, so position 0 asks for row 1.
    DqaEngine::MoveTo(*m_cursor, position + 1);
    if (m_cursor->GetStatus().code == DQDB_ERROR || IsOffData())
        return nullptr;
    return &m_cursor->GetRow();
}

BOOL DbBrowser::EnumerateNames(String& name, BOOL restart)
{
    return m_database && DqaEngine::NextName(*m_database, restart != 0, name);
}

BOOL DbBrowser::HasName(const String& name)
{
    String found;
    // TRUE on the first pass starts from the first name, FALSE then continues. Without a database
    // the first call fails and the answer is FALSE.
    for (BOOL restart = TRUE; EnumerateNames(found, restart); restart = FALSE)
        if (found == name)
            return TRUE;
    return FALSE;
}

// Column numbers count from 1, as the browse window's column ids and GetColumn do.
void DbBrowser::GetColumnAttributes(FwItemSet& set, ULONG column)
{
    // The lower bound also keeps column - 1 from wrapping round for column 0. A number out of
    // range leaves the caller's set unchanged.
    if (column >= 1 && column <= m_columnSets.Count())
        set.Put(*static_cast<FwItemSet*>(m_columnSets.GetObject(column - 1)));
}

// Writes into the stored set itself, so the change shows in later GetColumnAttributes calls and in
// what StoreColumnSetsAsChildren copies.
void DbBrowser::SetColumnAttributes(const FwItemSet& set, ULONG column)
{
    if (column >= 1 && column <= m_columnSets.Count())
        static_cast<FwItemSet*>(m_columnSets.GetObject(column - 1))->Put(set);
}

// Answers 0 when there is no set or the item has another type; the pool's default for this id is
// 16.
USHORT DbBrowser::GetRowHeight() const
{
    if (!m_attributeSet)
        return 0;
    const auto* item = dynamic_cast<const FwUInt16Item*>(m_attributeSet->Get(DQA_WHICH_ROW_HEIGHT));
    return item ? item->GetValue() : 0;
}

void DbBrowser::SetRowHeight(USHORT height)
{
    if (m_attributeSet)
        m_attributeSet->Put(FwUInt16Item(DQA_WHICH_ROW_HEIGHT, height));
}

void DbBrowser::DeleteCursor()
{
    if (m_cursor && m_database && m_database->IsOpen())
        DqaEngine::ReleaseCursor(m_cursor);
    // Cleared even if the database is closed and nothing was released, so no later call can reach
    // a cursor that went with its database.
    m_cursor = nullptr;
}

void DbBrowser::StoreColumnSetsAsChildren()
{
    // With no column sets the children stay as they are, so a document that has built none keeps
    // what was there before.
    if (m_columnSets.Count() == 0)
        return;
    ClearChildObjects();
    // Copies, because both lists delete their own sets; sharing the pointers would delete them
    // twice.
    CopyAttributeList(m_children, m_columnSets);
}

// Works on an object that lives on: the list is emptied, the cursor nulled and the formatter
// reset, so the destructor can go over the same members again.
BOOL DbBrowser::DoClose()
{
    ClearAttributeList(m_columnSets);
    DeleteCursor();
    m_formatter.reset();
    return FwObjectShell::DoClose();
}
