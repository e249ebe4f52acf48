/*
 * Holds the items of a toolbox and turns each change to them into a new layout or a repaint. Items
 * are built from resource records, by the insert calls or as copies of another box's items, and
 * the vector owns them. The current item is tracked by position, so inserting, deleting and moving
 * must adjust m_currentPos, while the highlighted, current and pressed items are tracked by id and
 * reset when their item goes. Setters store the new value and then call ImplInvalidateLayout or,
 * where the item keeps its size, ImplUpdateItem. The notification methods pass events on to the
 * program's handlers and keep the status text in step.
 */
#include "gui/controls/ToolBox.h"

#include "gui/app/Application.h"
#include "gui/app/Help.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/LuData.h"
#include "gui/base/ResourceData.h"
#include "gui/controls/CtlRes.h"
#include "gui/controls/ImageButton.h"
#include "gui/controls/ToolBoxCustomize.h"
#include "gui/controls/ToolBoxFaces.h"

namespace
{
// What popup mode of a floating window asks of the box whose item opens it.
BOOL PopupCurrentItem(ToolBox* box, ToolBoxPopupItem& item)
{
    const USHORT pos = box->GetItemPos(box->GetDownItemId());
    const ToolItem* current = box->ImplGetItem(pos);
    // Id 0 means that no item is down, but spacers and separators have id 0 too, so the position
    // lookup alone could find one of them. An item with an empty rectangle has no place to open a
    // popup from.
    if (!current || box->GetDownItemId() == 0 || current->rect.IsEmpty())
        return FALSE;
    item.toolBox = box;
    item.itemRect = current->rect;
    item.horizontal = box->IsHorizontal();
    item.floating = box->IsFloatingMode();
    item.align = box->GetAlign();
    return TRUE;
}

void PopupSetState(ToolBox* box, BYTE state)
{
    box->SetPopupState(state != 0);
}

constexpr USHORT kResButtonType = 0x01;
constexpr USHORT kResAlign = 0x02;
constexpr USHORT kResLineCount = 0x04;
constexpr USHORT kResFloatLines = 0x08;
constexpr USHORT kResCustomize = 0x10;
constexpr USHORT kResStripTexts = 0x20;
constexpr USHORT kResImageList = 0x40;
constexpr USHORT kResItems = 0x80;
} // namespace

ToolBox::ToolBox(Window* parent, WinBits style)
    : DockingWindow(WINDOW_TOOLBOX, parent, style), m_imageList(8, 4)
{
    ImplInit(style);
    // The size follows from the line count. A floating box passes it to its frame, a docked one
    // takes it itself.
    const Size size = CalcWindowSizePixel(m_lineCount);
    if (FloatingWindow* frame = GetFloatingWindow())
        frame->SetOutputSizePixel(size);
    else
        SetSizePixel(size);
}

ToolBox::ToolBox(Window* parent, const ResId& id)
    : DockingWindow(parent, WithClassType(id, WINDOW_TOOLBOX)), m_imageList(8, 4)
{
    // Must run before ImplReadRes: it assigns m_state as a whole and would wipe out flags set
    // while the record is read.
    ImplInit(GetStyle());
    ImplReadRes(id);
    if (IsFloatingMode())
        m_state |= TBSTATE_HORZ;
    else
        Resize();
    // The box appears only after its items are in, unless the style asks for it to stay hidden.
    if (!(GetStyle() & WB_HIDE))
        Show();
}

void ToolBox::ImplInit(WinBits style)
{
    m_style = style;
    m_lightPen = Pen(Color(COL_SYS_BUTTONLIGHT), 0, PEN_SOLID);
    m_shadowPen = Pen(Color(COL_SYS_BUTTONDARK), 0, PEN_SOLID);
    m_blackPen = Pen(Color(COL_BLACK), 0, PEN_SOLID);
    m_overlap = ImageButton::GetWindowOverlapPixel();
    // Starts with the sizes marked as not yet calculated, so setters called before the first
    // format can store values without measuring.
    m_state = TBSTATE_CALCSIZES | TBSTATE_HORZ;
    if (style & WB_TOOLBOX_SCROLL)
        m_state |= TBSTATE_WRAP;
    Font font = GetFont();
    font.SetWeight(WEIGHT_NORMAL);
    font.SetTransparent(TRUE);
    SetFont(font);
    m_timer.SetTimeout(1);
    m_timer.SetTimeoutHdl(Link::Create<&ToolBox::ImplTimeout>(this));
    // The hooks are plain functions that receive the box as an argument, so it does no harm that
    // each new box installs them again.
    SetToolBoxPopupHooks({&PopupCurrentItem, &PopupSetState});
    const Size out = GetOutputSizePixel();
    m_outWidth = out.Width();
    m_outHeight = out.Height();
}

ToolBox::~ToolBox()
{
    m_timer.Stop();
    // A customize drag of this box is cancelled first, while its items still exist.
    if (ToolBoxCustomizeManager* mgr = ToolBoxCustomizeManager::Get())
        if (mgr->GetBox() == this)
            mgr->EndDrag(FALSE);
    // The mouse is given back if the box goes away in the middle of a press or a selection.
    if (m_state & TBSTATE_PRESSED || m_state & TBSTATE_SELECTION)
        ReleaseMouse();
    m_items.clear();
    m_floatSizes.reset();
    // Also a box that only started a drag: the manager goes with the last box.
    ToolBoxCustomizeManager::Leave(this);
    ToolBoxFaces::Release(m_buttonDevice);
    m_buttonDevice = nullptr;
}

// --- resources ----------------------------------------------------------------------------

namespace
{
// The item record's own part: a flag word and the fields it names.
std::unique_ptr<ToolItem> ParseItem(const BYTE* own, ULONG size, BOOL& ok)
{
    // The fields follow the flag word in the order of their bits, and each is present only if its
    // bit is set, so one failed read makes everything after it unreadable.
    gfx::ResourceReader r(own, size);
    auto item = std::make_unique<ToolItem>();
    item->id = 1;
    item->empty = false;
    USHORT flags = 0;
    // Becomes TRUE only at the end. An early return hands back a half-filled item, which both
    // callers discard.
    ok = FALSE;
    if (!r.Word(flags))
        return item;
    if (flags & 0x001 && !r.Word(item->id))
        return item;
    if (flags & 0x002 && !r.Word(item->type))
        return item;
    if (flags & 0x004 && !r.Word(item->bits))
        return item;
    if (flags & 0x008 && !ReadResLong(r, item->helpId))
        return item;
    if (flags & 0x010 && !r.Text(item->text))
        return item;
    if (flags & 0x020 && !r.Text(item->helpText))
        return item;
    gfx::ResourceHeader header;
    const BYTE* nested = nullptr;
    ULONG nestedSize = 0;
    if (flags & 0x040)
    {
        if (!r.Embedded(header, nested, nestedSize))
            return item;
        const Bitmap bitmap = Bitmap::FromResourceData(nested, nestedSize);
        // A bitmap that does not load leaves the image empty, and ImplInsert then looks for one in
        // the image list.
        if (!!bitmap)
            item->image = Image(bitmap, Color(0xC000, 0xC000, 0xC000));
    }
    if (flags & 0x080)
    {
        if (!r.Embedded(header, nested, nestedSize))
            return item;
        // Replaces the image from the 0x040 bitmap when a record carries both.
        item->image = Image::FromResourceData(nested, nestedSize);
    }
    USHORT word = 0;
    if (flags & 0x100)
    {
        if (!r.Word(word))
            return item;
        // The stored word is inverted: 0 means enabled. The visible field below works the same
        // way.
        item->enabled = word == 0;
    }
    if (flags & 0x200)
    {
        if (!r.Word(word))
            return item;
        // A value beyond STATE_DONTKNOW falls back to unchecked instead of being cast to a state
        // that does not exist.
        item->state = word <= STATE_DONTKNOW ? static_cast<TriState>(word) : STATE_NOCHECK;
    }
    if (flags & 0x400)
    {
        if (!r.Word(word))
            return item;
        item->visible = word == 0;
    }
    // An unknown type is treated as a button, so later code meets only the defined types.
    if (item->type < TOOLBOXITEM_BUTTON || item->type > TOOLBOXITEM_BREAK)
        item->type = TOOLBOXITEM_BUTTON;
    ok = TRUE;
    return item;
}
} // namespace

// Reads the toolbox part of the window's resource. Each failed read ends the method, and whatever
// was applied up to then stays.
void ToolBox::ImplReadRes(const ResId& id)
{
    if (!Impl().WasResRead())
        return;
    ControlRecord record(id, WINDOW_TOOLBOX);
    if (!record.IsOpen())
        return;
    gfx::ResourceReader& r = record.Reader();
    // The docking window's part, read by the base.
    USHORT dockMask = 0, word = 0;
    if (!r.Word(dockMask))
        return;
    // The base has already used these words, but this reader starts from the beginning and must
    // step over them, one for each set bit. A mask of 0x05 skips two words.
    for (USHORT bit = 0x01; bit <= 0x08; bit <<= 1)
        if (dockMask & bit && !r.Word(word))
            return;
    // The fields below are not stored in the order of their bits: customize and strip-texts come
    // before the floating lines. The order of the reads is the record's layout and must not be
    // rearranged.
    USHORT flags = 0;
    if (!r.Word(flags))
        return;
    if (flags & kResButtonType)
    {
        if (!r.Word(word))
            return;
        SetButtonType(word <= BUTTON_SYMBOLTEXT ? word : BUTTON_SYMBOL);
    }
    if (flags & kResAlign)
    {
        if (!r.Word(word))
            return;
        SetAlign(word <= BOXALIGN_BOTTOM ? word : BOXALIGN_TOP);
    }
    if (flags & kResLineCount)
    {
        if (!r.Word(word))
            return;
        SetLineCount(word);
    }
    if (flags & kResCustomize)
    {
        if (!r.Word(word))
            return;
        // Only the low byte of the word counts; the strip-texts field is read the same way.
        EnableCustomize((word & 0xFF) != 0);
    }
    if (flags & kResStripTexts)
    {
        if (!r.Word(word))
            return;
        // Has to be known before the items are read, because ImplStrip consults it for each item
        // text.
        m_stripTexts = (word & 0xFF) != 0;
    }
    if (flags & kResFloatLines)
    {
        if (!r.Word(word))
            return;
        m_floatLines = word;
    }
    gfx::ResourceHeader header;
    const BYTE* own = nullptr;
    ULONG size = 0;
    if (flags & kResImageList)
    {
        // Remembered before Embedded moves the reader on, because the image list is loaded from
        // the start of its record, header included.
        const BYTE* start = r.Position();
        if (!r.Embedded(header, own, size))
            return;
        // The list is in place before the items, so ImplInsert can take an item's image from it.
        if (header.type == RSC_IMAGELIST)
            m_imageList = ImageList(ResId(start, record.GetResMgr()));
    }
    if (flags & kResItems)
    {
        USHORT count = 0;
        if (!r.Word(count))
            return;
        for (USHORT i = 0; i < count; ++i)
        {
            if (!r.Embedded(header, own, size))
                return;
            // Records of other types are skipped but still use up one of the count.
            if (header.type != RSC_TOOLBOXITEM && header.type != RSC_NOTYPE)
                continue;
            BOOL ok = FALSE;
            std::unique_ptr<ToolItem> item = ParseItem(own, size, ok);
            // A damaged item ends the reading; the items inserted before it remain.
            if (!ok)
                return;
            item->text = ImplStrip(item->text);
            ImplInsert(std::move(item), TOOLBOX_APPEND);
        }
    }
}

// Inserts a single item from its own record. If the record cannot be opened or read in full, the
// box stays as it was.
void ToolBox::InsertItem(const ResId& id, USHORT pos)
{
    ResRecordScope record(WithClassType(id, RSC_TOOLBOXITEM), RSC_TOOLBOXITEM);
    if (!record.IsOpen())
        return;
    BOOL ok = FALSE;
    std::unique_ptr<ToolItem> item = ParseItem(record.Own(), record.OwnSize(), ok);
    if (!ok)
        return;
    item->text = ImplStrip(item->text);
    ImplInsert(std::move(item), pos);
}

// --- items --------------------------------------------------------------------------------

void ToolBox::ImplInsert(std::unique_ptr<ToolItem> item, USHORT pos)
{
    // Common path of the resource and insert calls. It takes ownership of the item, fills in what
    // the type implies and keeps m_currentPos on the same item.
    const bool button = item->type == TOOLBOXITEM_BUTTON;
    if (!button)
    {
        // Anything but a button gets id 0 and is disabled, so it is never taken for a button when
        // the code asks for an item by its id.
        item->id = 0;
        item->enabled = false;
    }
    else if (!item->image && item->id)
        item->image = m_imageList.GetImage(item->id);
    // The window is hidden because its item has no place in the layout yet.
    if (item->window)
        item->window->Hide();
    // Positions past the end, such as TOOLBOX_APPEND, are limited to the end.
    const std::size_t at = pos >= m_items.size() ? m_items.size() : pos;
    // With the current item at 3, an insert at 1 or at 3 pushes it to 4, while an insert at 4
    // leaves it alone.
    if (m_currentPos != TOOLBOX_ITEM_NOTFOUND && m_currentPos >= at)
        ++m_currentPos;
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    ImplInvalidateLayout(button);
}

// When stripping is on, "~Open..." becomes "Open": dots go only from the end, tildes from
// anywhere. It is applied as a text comes in, so texts already stored are not touched.
String ToolBox::ImplStrip(const String& text) const
{
    if (!m_stripTexts)
        return text;
    String s(text);
    s.EraseTrailingChars('.');
    s.EraseAllChars('~');
    return s;
}

void ToolBox::InsertItem(USHORT id, const Image& image, USHORT bits, USHORT pos)
{
    auto item = std::make_unique<ToolItem>();
    item->id = id;
    item->image = image;
    item->bits = bits;
    item->empty = false;
    ImplInsert(std::move(item), pos);
}

void ToolBox::InsertItem(USHORT id, const Image& image, const String& text, USHORT bits, USHORT pos)
{
    auto item = std::make_unique<ToolItem>();
    item->id = id;
    item->image = image;
    item->text = ImplStrip(text);
    item->bits = bits;
    item->empty = false;
    ImplInsert(std::move(item), pos);
}

void ToolBox::InsertItem(USHORT id, const String& text, USHORT bits, USHORT pos)
{
    auto item = std::make_unique<ToolItem>();
    item->id = id;
    item->text = ImplStrip(text);
    item->bits = bits;
    item->empty = false;
    ImplInsert(std::move(item), pos);
}

void ToolBox::InsertWindow(USHORT id, Window* window, USHORT bits, USHORT pos)
{
    // Unlike the InsertItem calls, this leaves the empty mark at its default, since the item
    // brings neither image nor text.
    auto item = std::make_unique<ToolItem>();
    item->id = id;
    item->window = window;
    item->bits = bits;
    ImplInsert(std::move(item), pos);
}

void ToolBox::InsertSpace(USHORT pos)
{
    auto item = std::make_unique<ToolItem>();
    item->type = TOOLBOXITEM_SPACE;
    ImplInsert(std::move(item), pos);
}

void ToolBox::InsertSeparator(USHORT pos, USHORT size)
{
    auto item = std::make_unique<ToolItem>();
    item->type = TOOLBOXITEM_SEPARATOR;
    // A size of 0 keeps the default separator size of ToolItem.
    if (size)
        item->separatorSize = size;
    ImplInsert(std::move(item), pos);
}

void ToolBox::InsertBreak(USHORT pos)
{
    auto item = std::make_unique<ToolItem>();
    item->type = TOOLBOXITEM_BREAK;
    ImplInsert(std::move(item), pos);
}

// Removes every reference the box holds to an item that is about to go. ImplDeleteItem and Clear
// call it while the item is still at pos, since it reads the item's id from there.
void ToolBox::ImplForgetItem(USHORT pos)
{
    ToolItem& item = *m_items[pos];
    // A customize drag of the item ends first: it must not find the item gone.
    if (ToolBoxCustomizeManager* mgr = ToolBoxCustomizeManager::Get())
        if (mgr->GetBox() == this && m_customizeId && m_customizeId == item.id)
            mgr->EndDrag(FALSE);
    // The selection is ended while m_currentPos still names a valid item.
    if (m_currentPos == pos)
        EndSelection();
    // The id is tested first because 0 stands both for no item and for spacers, separators and
    // breaks.
    if (item.id && m_highlightId == item.id)
        m_highlightId = 0;
    if (item.id && m_currentId == item.id)
        m_currentId = 0;
    if (item.id && m_downId == item.id)
        m_downId = 0;
}

void ToolBox::ImplDeleteItem(USHORT pos)
{
    ImplForgetItem(pos);
    // Moved out of the vector before the erase, so the window and the rectangle can still be used
    // below.
    std::unique_ptr<ToolItem> item = std::move(m_items[pos]);
    m_items.erase(m_items.begin() + pos);
    // Deleting position 1 while the current item is at 3 makes it 2. Equality needs no case here,
    // as ImplForgetItem has already ended that selection.
    if (m_currentPos != TOOLBOX_ITEM_NOTFOUND && m_currentPos > pos)
        --m_currentPos;
    if (item->window)
        item->window->Hide();
    // The place the item leaves has to be repainted, and after the erase no item in the box
    // records it any longer.
    m_invalidArea.Union(item->rect);
    ImplInvalidateLayout(item->type == TOOLBOXITEM_BUTTON);
}

void ToolBox::RemoveItem(USHORT pos)
{
    if (pos < m_items.size())
        ImplDeleteItem(pos);
}

void ToolBox::MoveItem(USHORT id, USHORT pos)
{
    const USHORT old = ImplFindPos(id);
    if (old == TOOLBOX_ITEM_NOTFOUND)
        return;
    // The target position counts the list as it is before the move, so taking the item out shifts
    // later places by one. With A B C D, moving A to position 2 gives B A C D: A lands in front of
    // C.
    if (pos > old)
        --pos;
    // A target past the end means the last place.
    if (pos >= m_items.size())
        pos = static_cast<USHORT>(m_items.size() - 1);
    if (pos == old)
        return;
    // The current item is remembered by its address, which stays the same when the owning pointer
    // moves within the vector, and its new position is searched for afterwards.
    const ToolItem* current = m_currentPos < m_items.size() ? m_items[m_currentPos].get() : nullptr;
    std::unique_ptr<ToolItem> item = std::move(m_items[old]);
    m_items.erase(m_items.begin() + old);
    m_items.insert(m_items.begin() + pos, std::move(item));
    if (current)
        for (USHORT i = 0; i < m_items.size(); ++i)
            if (m_items[i].get() == current)
                m_currentPos = i;
    ImplInvalidateLayout(FALSE);
}

namespace
{
std::unique_ptr<ToolItem> CopyOf(const ToolItem& from)
{
    auto item = std::make_unique<ToolItem>(from);
    // A window can sit in only one box, so the copy goes without it and without the mark that it
    // was placed.
    item->window = nullptr;
    item->windowPlaced = false;
    return item;
}
} // namespace

void ToolBox::CopyItem(const ToolBox& other, USHORT id, USHORT pos)
{
    const ToolItem* from = other.ImplFind(id);
    if (!from)
        return;
    // The copy is finished before m_items changes, so the insert cannot disturb the item it is
    // taken from, even when other is this box.
    std::unique_ptr<ToolItem> item = CopyOf(*from);
    const std::size_t at = pos >= m_items.size() ? m_items.size() : pos;
    if (m_currentPos != TOOLBOX_ITEM_NOTFOUND && m_currentPos >= at)
        ++m_currentPos;
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    ImplInvalidateLayout(FALSE);
}

void ToolBox::CopyItems(const ToolBox& other)
{
    // Clear would otherwise destroy the very items that are to be copied.
    if (&other == this)
        return;
    Clear();
    for (const auto& from : other.m_items)
        m_items.push_back(CopyOf(*from));
    ImplInvalidateLayout(TRUE, TRUE);
}

void ToolBox::Clear()
{
    // Takes items off the end, so no remaining item changes its position, and ImplForgetItem sees
    // each one while it is still in place.
    while (!m_items.empty())
    {
        const USHORT last = static_cast<USHORT>(m_items.size() - 1);
        ImplForgetItem(last);
        if (m_items[last]->window)
            m_items[last]->window->Hide();
        m_items.pop_back();
    }
    m_currentPos = TOOLBOX_ITEM_NOTFOUND;
    m_highlightId = 0;
    m_currentId = 0;
    ImplInvalidateLayout(TRUE, TRUE);
}

// --- queries ------------------------------------------------------------------------------

ToolItem* ToolBox::ImplFind(USHORT id) const
{
    // The first match wins. Spacers, separators and breaks have id 0, so searching for 0 finds the
    // first of those instead of nothing.
    for (const auto& item : m_items)
        if (item->id == id)
            return item.get();
    return nullptr;
}

USHORT ToolBox::ImplFindPos(USHORT id) const
{
    for (USHORT i = 0; i < m_items.size(); ++i)
        if (m_items[i]->id == id)
            return i;
    return TOOLBOX_ITEM_NOTFOUND;
}

USHORT ToolBox::GetItemType(USHORT pos) const
{
    return pos < m_items.size() ? m_items[pos]->type : 0;
}

USHORT ToolBox::GetItemPos(USHORT id) const
{
    return ImplFindPos(id);
}

USHORT ToolBox::GetItemId(USHORT pos) const
{
    return pos < m_items.size() ? m_items[pos]->id : 0;
}

USHORT ToolBox::GetItemId(const Point& pos) const
{
    // The search ends at the first item under the point. If that is not a button the answer is 0,
    // the same as for a point outside all items.
    for (const auto& item : m_items)
        if (item->rect.IsInside(pos))
            return item->type == TOOLBOXITEM_BUTTON ? item->id : 0;
    return 0;
}

// Not const, because a pending layout is carried out first; otherwise the rectangle could be out
// of date. An unknown id gives an empty rectangle.
Rectangle ToolBox::GetItemRect(USHORT id)
{
    if (m_state & (TBSTATE_CALCSIZES | TBSTATE_FORMAT))
    {
        // Set explicitly, as the layout may be pending only through TBSTATE_CALCSIZES.
        m_state |= TBSTATE_FORMAT;
        FormatItems(FALSE);
    }
    const ToolItem* item = ImplFind(id);
    return item ? item->rect : Rectangle();
}

USHORT ToolBox::GetItemBits(USHORT id) const
{
    const ToolItem* item = ImplFind(id);
    return item ? item->bits : 0;
}

Image ToolBox::GetItemImage(USHORT id) const
{
    const ToolItem* item = ImplFind(id);
    return item ? item->image : Image();
}

Image ToolBox::GetItemHighImage(USHORT id) const
{
    const ToolItem* item = ImplFind(id);
    return item ? item->highImage : Image();
}

String ToolBox::GetItemText(USHORT id) const
{
    const ToolItem* item = ImplFind(id);
    return item ? item->text : String();
}

Window* ToolBox::GetItemWindow(USHORT id) const
{
    const ToolItem* item = ImplFind(id);
    return item ? item->window : nullptr;
}

TriState ToolBox::GetItemState(USHORT id) const
{
    const ToolItem* item = ImplFind(id);
    return item ? item->state : STATE_NOCHECK;
}

BOOL ToolBox::IsItemEnabled(USHORT id) const
{
    const ToolItem* item = ImplFind(id);
    return item && item->enabled;
}

BOOL ToolBox::IsItemVisible(USHORT id) const
{
    const ToolItem* item = ImplFind(id);
    return item && item->visible;
}

ULONG ToolBox::GetHelpId(USHORT id) const
{
    const ToolItem* item = ImplFind(id);
    return item ? item->helpId : 0;
}

String ToolBox::GetHelpText(USHORT id)
{
    ToolItem* item = ImplFind(id);
    if (!item)
        return String();
    // The help system is asked only when the item has no text of its own, and the answer is kept
    // in the item. An empty answer is not remembered as such, so the next call asks again.
    if (!item->helpText.Len() && item->helpId)
        if (Help* help = Application::GetHelp())
            item->helpText = help->GetHelpText(item->helpId);
    return item->helpText;
}

// --- setters ------------------------------------------------------------------------------

void ToolBox::SetItemImage(USHORT id, const Image& image)
{
    const USHORT pos = ImplFindPos(id);
    if (pos == TOOLBOX_ITEM_NOTFOUND)
        return;
    ToolItem& item = *m_items[pos];
    // All sizes are still to be calculated, so there is nothing to compare or repaint yet.
    if (m_state & TBSTATE_CALCSIZES)
    {
        item.image = image;
        return;
    }
    const Size before = item.image.GetSizePixel();
    item.image = image;
    // An image of a different size can move other items and needs a new layout; one of equal size
    // only needs this item repainted.
    if (before != image.GetSizePixel())
        ImplInvalidateLayout(TRUE);
    else
        ImplUpdateItem(pos);
}

void ToolBox::SetItemHighImage(USHORT id, const Image& image)
{
    if (ToolItem* item = ImplFind(id))
        item->highImage = image;
}

void ToolBox::SetItemText(USHORT id, const String& text)
{
    const USHORT pos = ImplFindPos(id);
    if (pos == TOOLBOX_ITEM_NOTFOUND)
        return;
    ToolItem& item = *m_items[pos];
    const String before = item.text;
    item.text = ImplStrip(text);
    // Nothing visible changes when the box shows symbols only and the item has an image, or when
    // the sizes are still to be calculated.
    if (m_state & TBSTATE_CALCSIZES || (m_buttonType == BUTTON_SYMBOL && !!item.image))
        return;
    // Only the width is compared: a text of equal width fits the present layout, so repainting the
    // item is enough.
    if (GetCtrlTextSize(before).Width() == GetCtrlTextSize(item.text).Width())
        ImplUpdateItem(pos);
    else
        ImplInvalidateLayout(TRUE);
}

void ToolBox::SetItemWindow(USHORT id, Window* window)
{
    ToolItem* item = ImplFind(id);
    if (!item)
        return;
    item->window = window;
    // Hidden until the layout gives it a place, as in ImplInsert.
    if (window)
        window->Hide();
    ImplInvalidateLayout(TRUE);
}

void ToolBox::SetItemState(USHORT id, TriState state)
{
    const USHORT pos = ImplFindPos(id);
    if (pos == TOOLBOX_ITEM_NOTFOUND)
        return;
    ToolItem& item = *m_items[pos];
    if (item.state == state)
        return;
    const USHORT radio = TIB_AUTOCHECK | TIB_RADIOCHECK;
    // Both bits are needed. An item with only one of them can be checked without affecting its
    // neighbours.
    if (state == STATE_CHECK && (item.bits & radio) == radio)
    {
        // A radio group is the unbroken run of neighbours with TIB_RADIOCHECK on both sides of the
        // item, and the first item without that bit ends it. The loop counts down from pos - 1 to
        // 0 and does not run at all for position 0, so the unsigned index cannot wrap.
        for (USHORT i = pos; i-- > 0;)
        {
            ToolItem& other = *m_items[i];
            if (!(other.bits & TIB_RADIOCHECK))
                break;
            // The recursive call goes no deeper, because only STATE_CHECK enters these loops.
            if (other.state != STATE_NOCHECK)
                SetItemState(other.id, STATE_NOCHECK);
        }
        for (USHORT i = static_cast<USHORT>(pos + 1); i < m_items.size(); ++i)
        {
            ToolItem& other = *m_items[i];
            if (!(other.bits & TIB_RADIOCHECK))
                break;
            if (other.state != STATE_NOCHECK)
                SetItemState(other.id, STATE_NOCHECK);
        }
    }
    // Set after the neighbours are cleared, so the group does not have two checked items in
    // between.
    item.state = state;
    ImplUpdateItem(pos);
}

void ToolBox::EnableItem(USHORT id, BYTE enable)
{
    const USHORT pos = ImplFindPos(id);
    if (pos == TOOLBOX_ITEM_NOTFOUND)
        return;
    ToolItem& item = *m_items[pos];
    item.enabled = enable != 0;
    // An embedded window follows its item, so it does not accept input while the item is disabled.
    if (item.window)
        item.window->Enable(enable != 0);
    ImplUpdateItem(pos);
}

void ToolBox::ShowItem(USHORT id)
{
    ToolItem* item = ImplFind(id);
    if (item && !item->visible)
    {
        item->visible = true;
        ImplInvalidateLayout(FALSE);
    }
}

void ToolBox::HideItem(USHORT id)
{
    ToolItem* item = ImplFind(id);
    if (item && item->visible)
    {
        // The item keeps its place in the vector, so positions stay valid while it is hidden.
        item->visible = false;
        ImplInvalidateLayout(FALSE);
    }
}

void ToolBox::SetHelpText(USHORT id, const String& text)
{
    // A text set here takes precedence over the help id, because GetHelpText looks the id up only
    // while the text is empty.
    if (ToolItem* item = ImplFind(id))
        item->helpText = text;
}

void ToolBox::SetHelpId(USHORT id, ULONG helpId)
{
    if (ToolItem* item = ImplFind(id))
        item->helpId = helpId;
}

void ToolBox::SetButtonType(ButtonType type)
{
    if (m_buttonType != type)
    {
        m_buttonType = type;
        ImplInvalidateLayout(TRUE);
    }
}

void ToolBox::SetOutStyle(USHORT style)
{
    if (m_outStyle != style)
    {
        m_outStyle = style;
        ImplInvalidateLayout(TRUE);
    }
}

void ToolBox::SetLineCount(USHORT lines)
{
    // A box has at least one line, so 0 is taken as 1. This also covers a line count of 0 in a
    // resource.
    if (lines == 0)
        lines = 1;
    if (m_lineCount != lines)
    {
        m_lineCount = lines;
        ImplInvalidateLayout(FALSE);
    }
}

void ToolBox::SetBorder(LONG x, LONG y)
{
    m_extraBorderX = x;
    m_extraBorderY = y;
    ImplInvalidateLayout(TRUE, TRUE);
}

void ToolBox::SetDockingAreas(const Rectangle& outer, const Rectangle& inner)
{
    m_outerDockingArea = outer;
    m_innerDockingArea = inner;
}

BOOL ToolBox::Show()
{
    // A pending layout is done before the window appears, so the box does not show up with
    // outdated item places.
    ImplFormatIfPending();
    const BOOL shown = Window::Show();
    if (FloatingWindow* frame = GetFloatingWindow())
        frame->Show();
    return shown;
}

void ToolBox::Enable(BYTE enable)
{
    // Both sides are reduced to true or false first, so an enable value of 2 counts the same as 1
    // and an unchanged state causes no repaint.
    if ((IsEnabled() != 0) == (enable != 0))
        return;
    Window::Enable(enable != 0);
    if (FloatingWindow* frame = GetFloatingWindow())
        frame->Enable(enable != 0);
    // Passes no valid position, since the change concerns the whole box and not one item.
    ImplUpdateItem(TOOLBOX_ITEM_NOTFOUND);
}

// --- notifications ------------------------------------------------------------------------

void ToolBox::Click()
{
    m_clickHdl.Call(this);
}

void ToolBox::DoubleClick()
{
    m_doubleClickHdl.Call(this);
}

void ToolBox::Activate()
{
    m_activateHdl.Call(this);
}

void ToolBox::Deactivate()
{
    m_deactivateHdl.Call(this);
    // The status text is taken down only if this box put one up, so a text shown by someone else
    // is left alone.
    if (m_state & TBSTATE_STATUSTEXT)
    {
        if (Application* app = GetLUData()->application)
            app->HideStatusText();
        m_state &= ~TBSTATE_STATUSTEXT;
    }
}

void ToolBox::Highlight()
{
    m_highlightHdl.Call(this);
    const String text = GetHelpText(m_currentId);
    // An empty text is passed on as well while an earlier one from this box is showing. Moving
    // from an item with help text to one without therefore replaces the old text instead of
    // leaving it there.
    if (text.Len() || m_state & TBSTATE_STATUSTEXT)
    {
        if (Application* app = GetLUData()->application)
            app->ShowStatusText(text);
        m_state |= TBSTATE_STATUSTEXT;
    }
}

void ToolBox::Select()
{
    m_selectHdl.Call(this);
}

void ToolBox::Customize(const ToolBoxCustomizeEvent&) {}
