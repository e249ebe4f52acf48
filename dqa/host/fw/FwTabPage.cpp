#include "dqa/host/fw/FwTabPage.h"

#include "dqa/host/fw/FwTabDialog.h"
#include "gui/controls/FixedCtrl.h"

FwTabPage::FwTabPage(Window* parent, const FwItemSet& set) : TabPage(parent), m_set(set)
{
    // Controls are placed from the top: the page has its size before the first is made.
    if (auto* dialog = dynamic_cast<FwTabDialog*>(parent ? parent->GetParent() : nullptr))
        SetSizePixel(dialog->GetPageArea());
}

FwTabPage::~FwTabPage() = default;

LONG FwTabPage::ControlChanged(void*)
{
    m_modified = TRUE;
    return 0;
}

FixedText& FwTabPage::MakeLabel(const String& text, const Point& pos, LONG width)
{
    m_labels.push_back(std::make_unique<FixedText>(this));
    FixedText& label = *m_labels.back();
    label.SetPosSizePixel(pos, Size(width, 20));
    label.SetText(text);
    label.Show();
    return label;
}
