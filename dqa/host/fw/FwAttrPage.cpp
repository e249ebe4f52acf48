/*
 * Builds tab pages whose controls each stand for one item, found by slot id. AddEdit, AddCheck and
 * AddList create a control and record it in m_bindings, while m_windows owns it. Reset loads the
 * controls from a set and remembers what each then shows; FillItemSet compares that with the
 * present state and puts new items for the differences. Reset therefore has to run before
 * FillItemSet, or there is no shown state to compare with. The two concrete pages only add their
 * controls and name their slot ranges.
 */
#include "dqa/host/fw/FwAttrPage.h"

#include "dqa/host/fw/FwAttrPages.h"
#include "dqa/host/fw/FwItemSet.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/ListBox.h"

#include <cstdlib>
#include <string>

namespace
{
constexpr LONG kField = 150;
constexpr LONG kWidth = 220;

// Rows are 30 pixels apart below a margin of 10, so row 2 starts at y 70.
Point At(LONG x, LONG row)
{
    return Point(x, 10 + row * 30);
}
} // namespace

FwAttrPage::FwAttrPage(Window* parent, const FwItemSet& set) : FwTabPage(parent, set) {}

FwAttrPage::~FwAttrPage() = default;

// The pool is that of the page's own set, even when Reset or FillItemSet works on another one, so
// both sets must use the same which-ids.
USHORT FwAttrPage::GetWhich(USHORT slotId) const
{
    return GetItemSet().GetPool().GetWhich(slotId);
}

// The first binding of the slot wins, and the control returned still belongs to the page.
Window* FwAttrPage::GetControl(USHORT slotId) const
{
    for (const Binding& binding : m_bindings)
        if (binding.slotId == slotId)
            return binding.control;
    return nullptr;
}

void FwAttrPage::AddLabel(const char* text, LONG row)
{
    // The 3 pixels bring the label's text down towards the text inside the control beside it.
    MakeLabel(String(text), At(10, row) + Point(0, 3), kField - 14);
}

void FwAttrPage::AddEdit(USHORT slotId, const char* label, LONG row)
{
    AddLabel(label, row);
    auto edit = std::make_unique<Edit>(this);
    edit->SetPosSizePixel(At(kField, row), Size(kWidth, 22));
    edit->SetModifyHdl(Link::Create<&FwAttrPage::ControlChangedHdl>(this));
    edit->Show();
    // The binding takes the raw pointer before the move below empties edit; m_windows keeps the
    // control alive for as long as the binding refers to it.
    m_bindings.push_back(Binding(Kind::Edit, slotId, edit.get()));
    m_windows.push_back(std::move(edit));
}

void FwAttrPage::AddCheck(USHORT slotId, const char* text, ULONG off, ULONG on, LONG row)
{
    auto box = std::make_unique<CheckBox>(this);
    // A check box carries its own text, so it starts at the label column and spans to 370, where
    // the edits and lists end too.
    box->SetPosSizePixel(At(10, row), Size(kField + kWidth - 10, 22));
    box->SetText(String(text));
    box->SetClickHdl(Link::Create<&FwAttrPage::ControlChangedHdl>(this));
    box->Show();
    Binding binding(Kind::Check, slotId, box.get());
    binding.off = off;
    binding.on = on;
    m_bindings.push_back(std::move(binding));
    m_windows.push_back(std::move(box));
}

void FwAttrPage::AddList(USHORT slotId, const char* label, std::vector<std::pair<const char*, ULONG>> values,
                         LONG row)
{
    AddLabel(label, row);
    auto list = std::make_unique<ListBox>(this, WB_BORDER | WB_DROPDOWN);
    list->SetPosSizePixel(At(kField, row), Size(kWidth, 140));
    Binding binding(Kind::List, slotId, list.get());
    for (const auto& [name, value] : values)
    {
        // FillItemSet finds the number again by the entry's text, so the names within one list
        // have to differ.
        binding.values.emplace_back(String(name), value);
        list->InsertEntry(String(name));
    }
    list->SetSelectHdl(Link::Create<&FwAttrPage::ControlChangedHdl>(this));
    list->Show();
    m_bindings.push_back(std::move(binding));
    m_windows.push_back(std::move(list));
}

void FwAttrPage::ShowSlot(USHORT slotId, BOOL show)
{
    for (Binding& binding : m_bindings)
        if (binding.slotId == slotId)
        {
            // FillItemSet reads this flag, so a hidden control's item is not put even if its
            // content had changed.
            binding.shown = show;
            if (show)
                binding.control->Show();
            else
                binding.control->Hide();
        }
}

// An override has to call this one too: without the modified flag FillItemSet returns before it
// looks at any control.
void FwAttrPage::Changed()
{
    SetModified();
}

// The one handler behind edits, check boxes and lists; it ignores which control called and passes
// on to the virtual Changed.
LONG FwAttrPage::ControlChangedHdl(void*)
{
    Changed();
    return 0;
}

String FwAttrPage::TextOf(const FwItem* item)
{
    if (!item)
        return String();
    if (item->IsOf(&FwStringItem::CreateType))
        return static_cast<const FwStringItem*>(item)->GetValue();
    // Items that hold no text are shown in decimal, so a height of 240 becomes "240".
    return String(std::to_string(NumberOf(item)).c_str());
}

ULONG FwAttrPage::NumberOf(const FwItem* item)
{
    if (!item)
        return 0;
    if (item->IsOf(&FwUInt16Item::CreateType))
        return static_cast<const FwUInt16Item*>(item)->GetValue();
    if (item->IsOf(&FwUInt32Item::CreateType))
        return static_cast<const FwUInt32Item*>(item)->GetValue();
    if (item->IsOf(&FwBoolItem::CreateType))
        return static_cast<const FwBoolItem*>(item)->GetValue() ? 1 : 0;
    if (item->IsOf(&FwTwoNumberItem::CreateType))
        return static_cast<const FwTwoNumberItem*>(item)->GetFirst();
    return 0;
}

// The type of the old item picks the type of the new one, and only a string item uses the text.
// The caller owns the result, which is null for a type not handled here.
FwItem* FwAttrPage::WithValue(const FwItem& old, const String& text, ULONG number)
{
    const USHORT which = old.Which();
    if (old.IsOf(&FwStringItem::CreateType))
        return new FwStringItem(which, text);
    if (old.IsOf(&FwUInt16Item::CreateType))
        return new FwUInt16Item(which, static_cast<USHORT>(number));
    if (old.IsOf(&FwUInt32Item::CreateType))
        return new FwUInt32Item(which, number);
    if (old.IsOf(&FwBoolItem::CreateType))
        return new FwBoolItem(which, number != 0);
    if (old.IsOf(&FwTwoNumberItem::CreateType))
        return new FwTwoNumberItem(which, static_cast<USHORT>(number),
                                   static_cast<const FwTwoNumberItem&>(old).GetSecond());
    return nullptr;
}

// Reduces a control's state to a text, so that Reset and FillItemSet can compare all three kinds
// the same way. A list without a selection gives an empty text.
String FwAttrPage::ShownValue(const Binding& binding) const
{
    switch (binding.kind)
    {
    case Kind::Edit:
        return static_cast<const Edit*>(binding.control)->GetText();
    case Kind::Check:
        return String(static_cast<const CheckBox*>(binding.control)->IsChecked() ? "1" : "0");
    case Kind::List:
    {
        const auto* list = static_cast<const ListBox*>(binding.control);
        return list->GetSelectEntryCount() ? list->GetSelectEntry() : String();
    }
    }
    return String();
}

void FwAttrPage::Reset(const FwItemSet& set)
{
    for (Binding& binding : m_bindings)
    {
        const USHORT which = GetWhich(binding.slotId);
        // A slot unknown to the pool and an item missing from the set end alike: the control is
        // disabled and shows nothing.
        const FwItem* item = which ? set.Get(which) : nullptr;
        binding.control->Enable(item != nullptr);
        switch (binding.kind)
        {
        case Kind::Edit:
            static_cast<Edit*>(binding.control)->SetText(TextOf(item));
            static_cast<Edit*>(binding.control)->ClearModifyFlag();
            break;
        case Kind::Check:
            // Only the exact on value ticks the box. A weight of 6 shows as not bold, yet it
            // survives as long as the user leaves the box alone.
            static_cast<CheckBox*>(binding.control)->Check(item && NumberOf(item) == binding.on);
            break;
        case Kind::List:
        {
            auto* list = static_cast<ListBox*>(binding.control);
            // A value without an entry, such as a colour of 0x123456, leaves the list unselected,
            // and FillItemSet then keeps the item unless an entry is chosen.
            list->SetNoSelection();
            for (const auto& [name, value] : binding.values)
                if (item && NumberOf(item) == value)
                    list->SelectEntry(name);
            break;
        }
        }
        // Read back from the control and not taken from the item, so that a control showing a
        // value in its own way does not count as changed.
        binding.shownText = ShownValue(binding);
    }
    // Comes last, so that a change handler set off by the calls above cannot leave the page
    // modified.
    SetModified(FALSE);
}

BOOL FwAttrPage::FillItemSet(FwItemSet& set)
{
    if (!IsModified())
        return FALSE;
    for (const Binding& binding : m_bindings)
    {
        const USHORT which = GetWhich(binding.slotId);
        // The kind and the kept second number come from the item shown, not from the output.
        const FwItem* old = which ? GetItemSet().Get(which) : nullptr;
        const String now = ShownValue(binding);
        // Left alone are slots without an item in the page's set, hidden controls and those that
        // still show what Reset saw.
        if (!old || !binding.shown || now == binding.shownText)
            continue;
        ULONG number = 0;
        if (binding.kind == Kind::Check)
            number = now == String("1") ? binding.on : binding.off;
        else if (binding.kind == Kind::List)
        {
            for (const auto& [name, value] : binding.values)
                if (name == now)
                    number = value;
        }
        else
        {
            char* end = nullptr;
            // end stops at the first character that is no digit: "240" is read whole, "24x" stops
            // at the x and is rejected below. Text items pass through here as well, but WithValue
            // ignores their number.
            const unsigned long value = std::strtoul(now.GetStr(), &end, 10);
            // A number field that holds no number keeps its item.
            if (!old->IsOf(&FwStringItem::CreateType) && (now.Len() == 0 || *end != 0))
                continue;
            number = value;
        }
        if (FwItem* item = WithValue(*old, now, number))
        {
            set.Put(*item);
            // WithValue allocated the item, so it is freed here once the set has been given it.
            delete item;
        }
    }
    SetModified(FALSE);
    return TRUE;
}

FwCharAttrPage::FwCharAttrPage(Window* parent, const FwItemSet& set) : FwAttrPage(parent, set)
{
    AddEdit(FW_SLOT_FONT, "Font", 0);
    AddEdit(FW_SLOT_FONTHEIGHT, "Size", 1);
    // The weights and postures of the extension items: 5 normal, 8 bold; 0 upright, 2 italic.
    AddCheck(FW_SLOT_WEIGHT, "Bold", 5, 8, 2);
    AddCheck(FW_SLOT_POSTURE, "Italic", 0, 2, 3);
    AddList(FW_SLOT_COLOR, "Colour",
            {{"Black", 0x000000},
             {"Blue", 0x000080},
             {"Green", 0x008000},
             {"Red", 0x800000},
             {"Grey", 0x808080},
             {"White", 0xFFFFFF}},
            4);
}

FwTabPage* FwCharAttrPage::Create(Window* parent, const FwItemSet& set)
{
    return new FwCharAttrPage(parent, set);
}

const USHORT* FwCharAttrPage::GetRanges()
{
    // Pairs of first and last slot id, closed by 0: 10007 to 10017, then 10020 alone. The array is
    // static because callers get a bare pointer to it.
    static const USHORT ranges[] = {FW_SLOT_FONT, FW_SLOT_COLOR, FW_SLOT_LANGUAGE, FW_SLOT_LANGUAGE, 0};
    return ranges;
}

FwJustifyPage::FwJustifyPage(Window* parent, const FwItemSet& set) : FwAttrPage(parent, set)
{
    AddList(FW_SLOT_HORJUSTIFY, "Horizontal",
            {{"Standard", 0}, {"Left", 1}, {"Centred", 2}, {"Right", 3}, {"Justified", 4}}, 0);
    AddList(FW_SLOT_VERJUSTIFY, "Vertical", {{"Standard", 0}, {"Top", 1}, {"Centred", 2}, {"Bottom", 3}}, 1);
}

FwTabPage* FwJustifyPage::Create(Window* parent, const FwItemSet& set)
{
    return new FwJustifyPage(parent, set);
}

const USHORT* FwJustifyPage::GetRanges()
{
    static const USHORT ranges[] = {FW_SLOT_HORJUSTIFY, FW_SLOT_LINEBREAK, 0};
    return ranges;
}

void FwJustifyPage::SetMode(USHORT mode)
{
    // Both slots are set on each call, so a new mode replaces the former one: 2 after 1 hides the
    // horizontal list again, and 0 hides both.
    ShowSlot(FW_SLOT_HORJUSTIFY, (mode & 1) != 0);
    ShowSlot(FW_SLOT_VERJUSTIFY, (mode & 2) != 0);
}
