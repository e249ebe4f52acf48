/*
 * Implements list and combo boxes on top of the system's list messages; the window holds the
 * entries, their texts and the selection. A ListBox adds Records for entries with an image or user
 * data, and stores each Record's address as the item handle, which is how measuring, drawing and
 * data lookup find it. Changes made by the program run under Quiet, and those that can move
 * positions or the selection also drop the cache behind GetSelectEntryPos. ComboBox keeps no
 * records and only translates calls into messages.
 */
#include "gui/controls/ListBox.h"

#include "gui/app/ControlHooks.h"

#include "gui/app/Window.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/LuData.h"
#include "gui/controls/CtlRes.h"
#include "gui/controls/LookDraw.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"

#include <string>

namespace
{
// The program's own changes must not look like the user's: the control's events are held.
class Quiet
{
public:
    // The earlier state is kept and put back, so guards can nest: the resource constructor holds
    // one while each InsertEntry makes its own, and the inner one's end does not release the
    // events.
    explicit Quiet(Window* window) : m_window(window), m_held(window->Impl().GetState() & WINSTATE_INCREATE)
    {
        m_window->Impl().SetState(WINSTATE_INCREATE, TRUE);
    }
    ~Quiet() { m_window->Impl().SetState(WINSTATE_INCREATE, m_held != 0); }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    Window* m_window;
    ULONG m_held;
};

USHORT Insert(HWND list, const String& text, USHORT pos)
{
    const SHORT at = pos == LISTBOX_APPEND ? LIT_END : static_cast<SHORT>(pos);
    // Failures come back as negative numbers, so the result is read as signed before it becomes a
    // position.
    const SHORT r = static_cast<SHORT>(
        SHORT1FROMMR(WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(at), MPFROMP(text.GetStr()))));
    return r < 0 ? LISTBOX_ENTRY_NOTFOUND : static_cast<USHORT>(r);
}

USHORT Count(HWND list)
{
    return SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr));
}

String Entry(HWND list, USHORT pos)
{
    // A negative length means there is no such entry, and gives an empty string.
    const LONG len =
        static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(pos), nullptr)));
    if (len < 0)
        return String();
    std::string buffer(static_cast<std::size_t>(len) + 1, '\0');
    // The length does not count the terminating zero, so both the buffer and the size passed have
    // one more.
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(pos, len + 1), MPFROMP(buffer.data()));
    return String(buffer.c_str());
}

USHORT FirstSelected(HWND list)
{
    const SHORT r = static_cast<SHORT>(
        SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
    return r < 0 ? LISTBOX_ENTRY_NOTFOUND : static_cast<USHORT>(r);
}
} // namespace

ListBox::ListBox(Window* parent, const ResId& id) : Control(parent, ControlResId(id, WINDOW_LISTBOX))
{
    // Selected position, count, then per entry its text and a 32-bit user value (high word
    // first); every field is checked against what remains of the record.
    ControlRecord record(id, GetType());
    gfx::ResourceReader& reader = record.Reader();
    USHORT selected = 0, count = 0;
    if (!record.IsOpen() || !reader.Word(selected) || !reader.Word(count))
        return;
    Quiet quiet(this);
    for (USHORT i = 0; i < count; ++i)
    {
        String text;
        USHORT high = 0, low = 0;
        // A record that ends early keeps the entries read so far and drops the incomplete one.
        if (!reader.Text(text) || !reader.Word(high) || !reader.Word(low))
            break;
        InsertEntry(text);
        const ULONG value = (static_cast<ULONG>(high) << 16) | low;
        // GetEntryData gives null for an entry without a record, so a value of 0 needs none, and a
        // list without values allocates nothing.
        if (value)
            ImplSetEntryValue(i, value);
    }
    // Tested against the entries really inserted, so a position beyond them, 0xFFFF for example,
    // selects nothing.
    if (selected < GetEntryCount())
        SelectEntryPos(selected);
}

ListBox::~ListBox()
{
    ImplDeleteRecords();
}

MultiListBox::MultiListBox(Window* parent, const ResId& id)
    : ListBox(parent, ControlResId(id, WINDOW_MULTILISTBOX))
{
}

MultiListBox::~MultiListBox() = default;

BOOL ListBox::ImplIsMultiSel() const
{
    return (WinQueryWindowULong(ImplListHandle(), QWL_STYLE) & (LS_MULTIPLESEL | LS_EXTENDEDSEL)) != 0;
}

ListBox::Record* ListBox::ImplRecord(USHORT pos) const
{
    // Without any blocks no entry can have a handle, so plain lists are spared the message. An
    // entry that never got a record has handle 0 and also gives null.
    if (!ImplHasRecords() || pos >= GetEntryCount())
        return nullptr;
    return reinterpret_cast<Record*>(
        WinSendMsg(ImplListHandle(), LM_QUERYITEMHANDLE, MPFROMSHORT(pos), nullptr));
}

ListBox::Record* ListBox::ImplNewRecord()
{
    if (Record* r = m_freeRecords)
    {
        m_freeRecords = r->nextFree;
        r->nextFree = nullptr;
        return r;
    }
    // m_blockUsed starts at RECORD_BLOCK, so the first call allocates before back() is used; the
    // 257th record in use opens a second block. Growing the vector moves only the pointers to the
    // blocks, so the addresses held as item handles stay valid.
    if (m_blockUsed == RECORD_BLOCK)
    {
        m_recordBlocks.push_back(std::make_unique<Record[]>(RECORD_BLOCK));
        m_blockUsed = 0;
    }
    return &m_recordBlocks.back()[m_blockUsed++];
}

void ListBox::ImplDeleteRecord(Record* record)
{
    if (!record)
        return;
    *record = Record{};
    // Must follow the reset, which lets go of the image and text but also clears nextFree.
    record->nextFree = m_freeRecords;
    m_freeRecords = record;
}

void ListBox::ImplDeleteRecords()
{
    m_recordBlocks.clear();
    // Marks the last block as full, as at the start; otherwise ImplNewRecord would call back() on
    // an empty vector.
    m_blockUsed = RECORD_BLOCK;
    m_freeRecords = nullptr;
}

LONG ListBox::ImplImageHeight(const Image& image)
{
    // Entries often share one image: its size is asked of the system once.
    if (image.ImplGetData() != m_lastImage || !m_lastImage)
    {
        m_lastImage = image.ImplGetData();
        m_lastImageHeight = image.GetSizePixel().Height();
    }
    return m_lastImageHeight;
}

void ListBox::ImplSwitchOwnerDraw()
{
    if (m_flags & FLAG_OWNERDRAW)
        return;
    // In a drop-down box the list is a window of its own, not the client window. If it is not
    // found, the flag stays clear and the next insertion with an image tries again.
    const HWND list =
        (Impl().GetKind() & WINKIND_DROPDOWN) ? FindDropDownList(Impl().GetClientHandle()) : ImplListHandle();
    if (!list)
        return;
    WinSetWindowULong(list, QWL_STYLE, WinQueryWindowULong(list, QWL_STYLE) | LS_OWNERDRAW);
    m_flags |= FLAG_OWNERDRAW;
}

USHORT ListBox::InsertEntry(const Image& image, USHORT pos)
{
    return InsertEntry(String(), image, pos);
}

// The order matters: the list may ask for the entry's size while LM_INSERTITEM runs, before its
// position is known and a handle can be set. Until then ImplMeasureEntry finds the record through
// entryInInsertion.
USHORT ListBox::InsertEntry(const String& text, const Image& image, USHORT pos)
{
    ImplSwitchOwnerDraw();
    Record* record = ImplNewRecord();
    record->image = image;
    record->text = text;
    LUDATA* d = GetLUData();
    // The measuring during the insertion reads the entry from here.
    d->windows.entryInInsertion = record;
    USHORT at;
    {
        Quiet quiet(this);
        at = Insert(ImplListHandle(), text, pos);
    }
    if (at == LISTBOX_ENTRY_NOTFOUND)
    {
        // Cleared before the record goes back to the free chain, so that no later measuring reads
        // a recycled record.
        d->windows.entryInInsertion = nullptr;
        ImplDeleteRecord(record);
        return LISTBOX_ENTRY_NOTFOUND;
    }
    m_selCacheValid = false;
    if (m_entryHeight == 0)
        m_entryHeight = GetTextSize(String()).Height();
    const LONG imageHeight = ImplImageHeight(image);
    // One height serves all entries and only grows. With a text height of 16, an image of 20 makes
    // it 22; a later image of 12 needs 14 and changes nothing.
    if (imageHeight + 2 > m_entryHeight)
    {
        m_entryHeight = imageHeight + 2;
        WinSendMsg(ImplListHandle(), LM_SETITEMHEIGHT, MPFROMSHORT(static_cast<USHORT>(m_entryHeight)),
                   nullptr);
    }
    // The new height is sent before the handle is set, so entryInInsertion stays in place until
    // here to answer any measuring in between.
    WinSendMsg(ImplListHandle(), LM_SETITEMHANDLE, MPFROMSHORT(at), MPFROMP(record));
    d->windows.entryInInsertion = nullptr;
    return at;
}

void ListBox::RemoveEntry(const String& text)
{
    const USHORT pos = GetEntryPos(text);
    if (pos != LISTBOX_ENTRY_NOTFOUND)
        RemoveEntry(pos);
}

USHORT ListBox::GetEntryPos(const void* data) const
{
    if (!ImplHasRecords())
        return LISTBOX_ENTRY_NOTFOUND;
    const auto value = reinterpret_cast<std::uintptr_t>(data);
    // Entries without a record are passed over, so a null pointer matches only an entry that has a
    // record with no data, such as one with just an image.
    for (USHORT i = 0, n = GetEntryCount(); i < n; ++i)
        if (const Record* r = ImplRecord(i); r && r->data == value)
            return i;
    return LISTBOX_ENTRY_NOTFOUND;
}

void ListBox::ImplSetEntryValue(USHORT pos, std::uintptr_t value)
{
    if (pos >= GetEntryCount())
        return;
    Record* record = ImplRecord(pos);
    // Plain entries get their record on first use; an entry with an image already has one, and the
    // value joins it there.
    if (!record)
    {
        record = ImplNewRecord();
        WinSendMsg(ImplListHandle(), LM_SETITEMHANDLE, MPFROMSHORT(pos), MPFROMP(record));
    }
    record->data = value;
}

void ListBox::SetEntryData(USHORT pos, void* data)
{
    ImplSetEntryValue(pos, reinterpret_cast<std::uintptr_t>(data));
}

void* ListBox::GetEntryData(USHORT pos) const
{
    const Record* r = ImplRecord(pos);
    return r ? reinterpret_cast<void*>(r->data) : nullptr;
}

void ListBox::SelectEntry(const String& text, BOOL select)
{
    const USHORT pos = GetEntryPos(text);
    if (pos != LISTBOX_ENTRY_NOTFOUND)
        SelectEntryPos(pos, select);
}

BOOL ListBox::IsEntryPosSelected(USHORT pos) const
{
    // The query gives the next selected entry after a position, so it starts one before pos. For
    // pos 5 it asks after 4: the answer 5 means selected, while 7 or none means not.
    const SHORT after = pos == 0 ? LIT_FIRST : static_cast<SHORT>(pos - 1);
    return SHORT1FROMMR(WinSendMsg(ImplListHandle(), LM_QUERYSELECTION, MPFROMSHORT(after), nullptr)) == pos;
}

BOOL ListBox::IsEntrySelected(const String& text) const
{
    const USHORT pos = GetEntryPos(text);
    return pos != LISTBOX_ENTRY_NOTFOUND && IsEntryPosSelected(pos);
}

USHORT ListBox::GetSelectEntryCount() const
{
    if (!ImplIsMultiSel())
        return GetSelectEntryPos(0) == LISTBOX_ENTRY_NOTFOUND ? 0 : 1;
    USHORT n = 0;
    for (SHORT at = LIT_FIRST;;)
    {
        at = static_cast<SHORT>(
            SHORT1FROMMR(WinSendMsg(ImplListHandle(), LM_QUERYSELECTION, MPFROMSHORT(at), nullptr)));
        if (at == LIT_NONE)
            return n;
        ++n;
    }
}

USHORT ListBox::GetSelectEntryPos(USHORT n) const
{
    if (!ImplIsMultiSel())
        return n == 0 ? FirstSelected(ImplListHandle()) : LISTBOX_ENTRY_NOTFOUND;
    // Asking for every n in turn walks the selection once, not once per n.
    USHORT found = 0;
    SHORT at = LIT_FIRST;
    // With 2, 5 and 9 selected, asking for n = 0 stores position 2; n = 1 then goes on after 2 and
    // finds 5 with one query. A smaller n than the stored one starts from the beginning. Whatever
    // changes entries or selection must clear m_selCacheValid, or stale positions are returned.
    if (m_selCacheValid && n >= m_selCacheN)
    {
        found = m_selCacheN;
        at = static_cast<SHORT>(m_selCachePos);
        if (found == n)
            return m_selCachePos;
        ++found;
    }
    for (;;)
    {
        at = static_cast<SHORT>(
            SHORT1FROMMR(WinSendMsg(ImplListHandle(), LM_QUERYSELECTION, MPFROMSHORT(at), nullptr)));
        if (at == LIT_NONE)
            return LISTBOX_ENTRY_NOTFOUND;
        // found is the number of selected entries before at, so a match means at is the n-th,
        // counted from 0.
        if (found == n)
        {
            m_selCacheN = n;
            m_selCachePos = static_cast<USHORT>(at);
            m_selCacheValid = true;
            return static_cast<USHORT>(at);
        }
        ++found;
    }
}

String ListBox::GetSelectEntry(USHORT n) const
{
    const USHORT pos = GetSelectEntryPos(n);
    return pos == LISTBOX_ENTRY_NOTFOUND ? String() : GetEntry(pos);
}

void ListBox::SetTopEntry(USHORT pos)
{
    if (!(Impl().GetKind() & WINKIND_DROPDOWN))
        WinSendMsg(ImplListHandle(), LM_SETTOPINDEX, MPFROMSHORT(pos), nullptr);
}

USHORT ListBox::GetTopEntry() const
{
    if (Impl().GetKind() & WINKIND_DROPDOWN)
        return LISTBOX_ENTRY_NOTFOUND;
    return SHORT1FROMMR(WinSendMsg(ImplListHandle(), LM_QUERYTOPINDEX, nullptr, nullptr));
}

Size ListBox::CalcWindowSizePixel(USHORT lines) const
{
    // m_entryHeight is 0 until an image is inserted, and the text height then stands in. Five
    // lines of 16 with a border give 80 + 4 = 84; a drop-down box adds its closed height as well.
    // The width is the present one.
    const LONG line = m_entryHeight ? m_entryHeight : GetTextSize(String()).Height();
    LONG h = line * lines;
    const bool dropDown = (Impl().GetKind() & WINKIND_DROPDOWN) != 0;
    if (dropDown)
        h += GetSmallSizePixel().Height();
    const bool border = (GetStyle() & WB_BORDER) != 0;
    return Size(GetOutputSizePixel().Width(), h + ((border || dropDown) ? 4 : 2));
}

BOOL ListBox::ImplMeasureEntry(USHORT pos, MRESULT& result)
{
    // An entry being inserted goes before pos, since its handle is not set yet.
    const Record* record = static_cast<const Record*>(GetLUData()->windows.entryInInsertion);
    if (!record)
        record = ImplRecord(pos);
    if (!record)
        return FALSE;
    const Size image = record->image.GetSizePixel();
    // An entry without text still counts one pixel, so the width never becomes 0.
    LONG width = record->text.Len() ? GetTextSize(record->text).Width() : 1;
    if (image.Width() > 0)
        width += image.Width() + 2;
    // Height goes in the low word and width in the high word: 22 and 100 give 100 * 65536 + 22 =
    // 6553622.
    result = MRFROMLONG(static_cast<ULONG>(static_cast<USHORT>(m_entryHeight)) |
                        (static_cast<ULONG>(static_cast<USHORT>(width)) << 16));
    return TRUE;
}

BOOL ListBox::ImplDrawEntry(const OWNERITEM& item)
{
    const Record* record = reinterpret_cast<const Record*>(item.hItem);
    // Clear frees the records before the list drops its items, so a paint in between can bring an
    // old handle. ImplHasRecords is therefore tested before the record is touched. FALSE leaves
    // entries without an image undrawn here.
    if (!record || !ImplHasRecords() || !record->image)
        return FALSE;
    const bool selected = item.fsState != 0;
    const bool enabled = IsEnabled() != 0;
    RECTL r = item.rclItem;
    WinFillRect(item.hps, &r,
                WinQuerySysColor(HWND_DESKTOP, selected ? SYSCLR_HILITEBACKGROUND : SYSCLR_ENTRYFIELD, 0));
    const Size image = record->image.GetSizePixel();
    const LONG h = GetOutputSizePixel().Height();
    // The item rectangle is bottom-up with an exclusive top; the device draws top-down.
    const LONG top = h - r.yTop, itemHeight = r.yTop - r.yBottom;
    // The image must land in the presentation space passed with the item, so that one is set for
    // the call and the previous one put back afterwards.
    const HPS previous = GetForeignPS();
    SetForeignPS(item.hps);
    LuDrawImage(this, Point(r.xLeft + 1, top + (itemHeight - image.Height()) / 2), record->image,
                enabled ? 0 : 1);
    SetForeignPS(previous);
    // An image 20 wide in an item starting at 0 covers 1 to 20, and the text starts at 24.
    RECTL text{r.xLeft + 1 + image.Width() + 3, r.yBottom, r.xRight, r.yTop};
    if (record->text.Len())
        WinDrawText(item.hps, -1, record->text.GetStr(), &text,
                    WinQuerySysColor(HWND_DESKTOP, selected ? SYSCLR_HILITEFOREGROUND : SYSCLR_WINDOWTEXT, 0),
                    0, DT_LEFT | DT_VCENTER | (enabled ? 0 : DT_HALFTONE));
    return TRUE;
}

void ListBox::Select()
{
    m_selectHdl.Call(this);
}

void ListBox::DoubleClick()
{
    m_doubleClickHdl.Call(this);
}

HWND ListBox::ImplListHandle() const
{
    return Impl().GetClientHandle();
}

USHORT ListBox::InsertEntry(const String& text, USHORT pos)
{
    Quiet quiet(this);
    m_selCacheValid = false;
    return Insert(ImplListHandle(), text, pos);
}

void ListBox::RemoveEntry(USHORT pos)
{
    // Fetched before the deletion, because afterwards pos names the following entry. The record is
    // recycled only once the list no longer refers to it.
    Record* record = ImplRecord(pos);
    Quiet quiet(this);
    m_selCacheValid = false;
    WinSendMsg(ImplListHandle(), LM_DELETEITEM, MPFROMSHORT(pos), nullptr);
    ImplDeleteRecord(record);
}

void ListBox::Clear()
{
    ImplDeleteRecords();
    Quiet quiet(this);
    m_selCacheValid = false;
    WinSendMsg(ImplListHandle(), LM_DELETEALL, nullptr, nullptr);
}

USHORT ListBox::GetEntryCount() const
{
    return Count(ImplListHandle());
}

String ListBox::GetEntry(USHORT pos) const
{
    return Entry(ImplListHandle(), pos);
}

USHORT ListBox::GetEntryPos(const String& text) const
{
    const USHORT n = GetEntryCount();
    for (USHORT i = 0; i < n; ++i)
        if (GetEntry(i) == text)
            return i;
    return LISTBOX_ENTRY_NOTFOUND;
}

void ListBox::SelectEntryPos(USHORT pos, BOOL select)
{
    // Asking for the state an entry already has sends nothing and keeps the selection cache.
    if (pos >= GetEntryCount() || (IsEntryPosSelected(pos) != 0) == (select != 0))
        return;
    Quiet quiet(this);
    m_selCacheValid = false;
    WinSendMsg(ImplListHandle(), LM_SELECTITEM, MPFROMSHORT(pos), MPFROMSHORT(select ? TRUE : FALSE));
}

void ListBox::SetNoSelection()
{
    if (GetSelectEntryPos(0) == LISTBOX_ENTRY_NOTFOUND)
        return;
    Quiet quiet(this);
    m_selCacheValid = false;
    // Selecting LIT_NONE takes the selection from all entries at once.
    WinSendMsg(ImplListHandle(), LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_NONE)),
               MPFROMSHORT(FALSE));
}

ComboBox::ComboBox(Window* parent, const ResId& id) : Edit(parent, ControlResId(id, WINDOW_COMBOBOX))
{
    // The Edit field (the maximum text length), then the count and the entries.
    ControlRecord record(id, GetType());
    gfx::ResourceReader& reader = record.Reader();
    USHORT maxLen = 0, count = 0;
    if (!record.IsOpen() || !reader.Word(maxLen) || !reader.Word(count))
        return;
    // A stored 0 leaves the field's text limit as it is.
    if (maxLen)
        SetMaxTextLen(maxLen);
    for (USHORT i = 0; i < count; ++i)
    {
        String text;
        if (!reader.Text(text))
            break;
        InsertEntry(text);
    }
}

ComboBox::~ComboBox() = default;

void ComboBox::Select()
{
    m_selectHdl.Call(this);
}

void ComboBox::DoubleClick()
{
    m_doubleClickHdl.Call(this);
}

USHORT ComboBox::InsertEntry(const String& text, USHORT pos)
{
    Quiet quiet(this);
    if (GetStyle() & WB_SORT)
    {
        // The list finds the place itself and returns it, so the result may differ from the pos
        // asked for.
        const SHORT r = static_cast<SHORT>(
            SHORT1FROMMR(WinSendMsg(Impl().GetClientHandle(), LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING),
                                    MPFROMP(text.GetStr()))));
        return r < 0 ? LISTBOX_ENTRY_NOTFOUND : static_cast<USHORT>(r);
    }
    return Insert(Impl().GetClientHandle(), text, pos);
}

void ComboBox::ImplClearText()
{
    Quiet quiet(this);
    SetText(String());
}

void ComboBox::RemoveEntry(const String& text)
{
    const USHORT pos = GetEntryPos(text);
    if (pos != LISTBOX_ENTRY_NOTFOUND)
        RemoveEntry(pos);
}

void ComboBox::RemoveEntry(USHORT pos)
{
    const bool dropDown = (Impl().GetKind() & WINKIND_DROPDOWN) != 0;
    // Read before the deletion, which shifts positions. A drop-down box whose selected entry goes
    // would still show its text in the field, so that text is cleared too; other boxes keep what
    // is in the field.
    const USHORT selected = dropDown ? GetSelectEntryPos() : LISTBOX_ENTRY_NOTFOUND;
    {
        Quiet quiet(this);
        WinSendMsg(Impl().GetClientHandle(), LM_DELETEITEM, MPFROMSHORT(pos), nullptr);
    }
    if (dropDown && selected == pos)
        ImplClearText();
}

void ComboBox::Clear()
{
    {
        Quiet quiet(this);
        WinSendMsg(Impl().GetClientHandle(), LM_DELETEALL, nullptr, nullptr);
    }
    // The field's text is separate from the list, so emptying the list alone would leave it
    // standing.
    ImplClearText();
}

USHORT ComboBox::GetEntryPos(const String& text) const
{
    const SHORT r = static_cast<SHORT>(SHORT1FROMMR(
        WinSendMsg(Impl().GetClientHandle(), LM_SEARCHSTRING,
                   MPFROM2SHORT(LSS_CASESENSITIVE, static_cast<USHORT>(LIT_FIRST)), MPFROMP(text.GetStr()))));
    return r < 0 ? LISTBOX_ENTRY_NOTFOUND : static_cast<USHORT>(r);
}

USHORT ComboBox::GetEntryCount() const
{
    return Count(Impl().GetClientHandle());
}

String ComboBox::GetEntry(USHORT pos) const
{
    return Entry(Impl().GetClientHandle(), pos);
}

void ComboBox::SelectEntryPos(USHORT pos, BOOL select)
{
    // Unlike in ListBox, neither the range nor the present state is checked first; the message is
    // sent each time.
    Quiet quiet(this);
    WinSendMsg(Impl().GetClientHandle(), LM_SELECTITEM, MPFROMSHORT(pos), MPFROMSHORT(select ? TRUE : FALSE));
}

USHORT ComboBox::GetSelectEntryPos() const
{
    return FirstSelected(Impl().GetClientHandle());
}

Size ComboBox::CalcWindowSizePixel(USHORT lines) const
{
    const LONG line = GetTextSize(String()).Height();
    // For five lines of 16, a box with an open list adds the edit field's 16 + 8 and the frame's
    // 4, giving 108. A drop-down box with a closed height of 20 gives 80 + 22 + 4 = 106.
    LONG h = line * lines;
    const bool dropDown = (Impl().GetKind() & WINKIND_DROPDOWN) != 0;
    if (dropDown)
        h += GetSmallSizePixel().Height() + 2;
    else
        h += line + 8;
    return Size(GetOutputSizePixel().Width(), h + 4);
}
