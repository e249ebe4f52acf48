/*
 * Translates between a number format's key and four controls. Reset splits the key from the set
 * into the controls, and ChosenKey turns the controls back into a key, both for the preview after
 * each change and for FillItemSet. The formatter has to be set before Reset, which otherwise shows
 * fallback values and disables the controls.
 */
#include "dqa/host/fw/FwNumberFormatPage.h"

#include "dqa/host/fw/FwAttrPages.h"
#include "dqa/host/fw/FwItemSet.h"
#include "dqa/host/fw/FwNumberFormatter.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"

#include <cstdlib>
#include <string>

namespace
{
// Four integer digits and four decimals let a thousands separator and the decimal count show in
// the preview.
constexpr double kExample = -1234.5678;

// A count typed into a field: digits only, at most 15.
bool ReadCount(const String& text, USHORT& count)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.GetStr(), &end, 10);
    // The length test is needed because strtoul takes an empty text for 0 with nothing left over.
    // "12a" stops at the letter, "16" is over the limit and "-1" wraps to a huge value, so all
    // three are refused and count stays untouched.
    if (text.Len() == 0 || *end != 0 || value > 15)
        return false;
    count = static_cast<USHORT>(value);
    return true;
}
} // namespace

FwNumberFormatPage::FwNumberFormatPage(Window* parent, const FwItemSet& set) : FwTabPage(parent, set)
{
    MakeLabel(String("Decimal places"), Point(10, 13), 136);
    m_decimals = std::make_unique<Edit>(this);
    m_decimals->SetPosSizePixel(Point(150, 10), Size(60, 22));
    MakeLabel(String("Leading zeros"), Point(10, 43), 136);
    m_zeros = std::make_unique<Edit>(this);
    m_zeros->SetPosSizePixel(Point(150, 40), Size(60, 22));
    m_thousands = std::make_unique<CheckBox>(this);
    m_thousands->SetPosSizePixel(Point(10, 70), Size(300, 22));
    m_thousands->SetText(String("Thousands separator"));
    m_red = std::make_unique<CheckBox>(this);
    m_red->SetPosSizePixel(Point(10, 100), Size(300, 22));
    m_red->SetText(String("Negative numbers red"));
    m_preview = &MakeLabel(String(), Point(10, 143), 300);
    for (Edit* edit : {m_decimals.get(), m_zeros.get()})
    {
        edit->SetModifyHdl(Link::Create<&FwNumberFormatPage::Changed>(this));
        edit->Show();
    }
    for (CheckBox* box : {m_thousands.get(), m_red.get()})
    {
        box->SetClickHdl(Link::Create<&FwNumberFormatPage::Changed>(this));
        box->Show();
    }
}

FwNumberFormatPage::~FwNumberFormatPage() = default;

FwTabPage* FwNumberFormatPage::Create(Window* parent, const FwItemSet& set)
{
    return new FwNumberFormatPage(parent, set);
}

const USHORT* FwNumberFormatPage::GetRanges()
{
    // A single pair, first and last slot being the same, closed by 0.
    static const USHORT ranges[] = {FW_SLOT_NUMBERFORMAT, FW_SLOT_NUMBERFORMAT, 0};
    return ranges;
}

void FwNumberFormatPage::Reset(const FwItemSet& set)
{
    const USHORT which = set.GetPool().GetWhich(FW_SLOT_NUMBERFORMAT);
    // Get falls back to the pool's default, so an item can be found even when the set holds none;
    // it stays null when the pool does not know the slot.
    const FwItem* item = which ? set.Get(which) : nullptr;
    // The kind is checked before the cast; another kind counts as key 0. FillItemSet later
    // compares against this key.
    m_shownKey = item && item->IsOf(&FwUInt32Item::CreateType)
                     ? static_cast<const FwUInt32Item*>(item)->GetValue()
                     : 0;
    BOOL thousands = FALSE, red = FALSE;
    USHORT decimals = 0, zeros = 1;
    if (m_formatter)
        m_formatter->GetFormat(m_shownKey, thousands, red, decimals, zeros);
    m_decimals->SetText(String(std::to_string(decimals).c_str()));
    m_zeros->SetText(String(std::to_string(zeros).c_str()));
    m_thousands->Check(thousands);
    m_red->Check(red);
    const BOOL usable = m_formatter && item;
    for (Window* w :
         std::initializer_list<Window*>{m_decimals.get(), m_zeros.get(), m_thousands.get(), m_red.get()})
        w->Enable(usable);
    m_decimals->ClearModifyFlag();
    m_zeros->ClearModifyFlag();
    m_preview->SetText(GetPreview());
    // Comes last, so that filling the controls does not count as an edit by the user.
    SetModified(FALSE);
}

ULONG FwNumberFormatPage::ChosenKey() const
{
    USHORT decimals = 0, zeros = 0;
    // 0 stands for no format, as when a field is empty halfway through typing; the preview is then
    // blank.
    if (!m_formatter || !ReadCount(m_decimals->GetText(), decimals) || !ReadCount(m_zeros->GetText(), zeros))
        return 0;
    const USHORT language = m_formatter->GetLanguage();
    const String code = m_formatter->GenerateFormatCode(0, language, m_thousands->IsChecked(),
                                                        m_red->IsChecked(), decimals, zeros);
    // Runs for the preview too, so each change that leaves both counts valid passes its format
    // code to the formatter, not just the final choice.
    return m_formatter->PutEntry(code, language);
}

String FwNumberFormatPage::GetPreview() const
{
    const ULONG key = ChosenKey();
    return key && m_formatter ? m_formatter->Format(key, kExample) : String();
}

LONG FwNumberFormatPage::Changed(void*)
{
    SetModified();
    m_preview->SetText(GetPreview());
    return 0;
}

BOOL FwNumberFormatPage::FillItemSet(FwItemSet& set)
{
    if (!IsModified())
        return FALSE;
    // Cleared at once, so a second call without a new edit returns FALSE.
    SetModified(FALSE);
    const USHORT which = set.GetPool().GetWhich(FW_SLOT_NUMBERFORMAT);
    const ULONG key = ChosenKey();
    // Fields that make no format keep the one shown.
    if (which && key && key != m_shownKey)
        set.Put(FwUInt32Item(which, key));
    return TRUE;
}
