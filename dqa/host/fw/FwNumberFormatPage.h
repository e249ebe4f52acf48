// The number format page: decimals, leading zeros, thousands separators and red negatives of
// a format the number formatter keeps; the item holds the format's key.
#pragma once

#include "dqa/host/fw/FwTabPage.h"

#include <memory>

class CheckBox;
class Edit;
class FixedText;
class FwNumberFormatter;

class FwNumberFormatPage : public FwTabPage
{
public:
    FwNumberFormatPage(Window* parent, const FwItemSet& set);
    ~FwNumberFormatPage() override;
    static FwTabPage* Create(Window* parent, const FwItemSet& set);
    static const USHORT* GetRanges();

    // The formatter the keys are the formatter's of; without one the page offers nothing.
    void SetFormatter(FwNumberFormatter* formatter) { m_formatter = formatter; }
    void Reset(const FwItemSet& set) override;
    BOOL FillItemSet(FwItemSet& set) override;

    Edit& GetDecimalsEdit() { return *m_decimals; }
    Edit& GetLeadingZerosEdit() { return *m_zeros; }
    CheckBox& GetThousandsBox() { return *m_thousands; }
    CheckBox& GetNegativeRedBox() { return *m_red; }
    // The example number as the chosen format shows it.
    String GetPreview() const;
    LONG Changed(void*);

private:
    // The key of the format the controls choose; 0 when they choose none.
    ULONG ChosenKey() const;

    FwNumberFormatter* m_formatter = nullptr;
    FixedText* m_preview = nullptr;
    std::unique_ptr<Edit> m_decimals, m_zeros;
    std::unique_ptr<CheckBox> m_thousands, m_red;
    ULONG m_shownKey = 0;
};
