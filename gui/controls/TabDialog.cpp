/*
 * Arranges the visible children around a tab control each time the dialog is executed. ImplLayout
 * sorts the children by their place in child order, works out a common button size and collects
 * target positions in a list. Only when the button rows are known is the dialog's height final, so
 * it is sized first and the windows are moved afterwards.
 */
#include "gui/controls/TabDialog.h"

#include "gui/base/System.h"
#include "gui/controls/FixedLine.h"
#include "gui/controls/TabControl.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
constexpr LONG kGap = 7;
// From this system version on the notebook sits inside a margin and one button row is centred.
constexpr USHORT kNewLayoutVersion = 240;
} // namespace

TabDialog::TabDialog(Window* parent, WinBits winBits) : ModalDialog(WINDOW_TABDIALOG, parent, winBits) {}

TabDialog::TabDialog(Window* parent, const ResId& id)
    : ModalDialog(parent, ControlResId(id, WINDOW_TABDIALOG))
{
}

TabDialog::~TabDialog() = default;

SHORT TabDialog::Execute()
{
    ImplLayout();
    const SHORT result = ModalDialog::Execute();
    // The separator belongs to one run only; the next Execute lays out again and creates a new one
    // if there is a header.
    m_line.reset();
    return result;
}

void TabDialog::ImplLayout()
{
    std::vector<Window*> visible;
    for (USHORT i = 0; i < GetChildCount(); ++i)
        if (Window* child = GetChild(i); child && child->IsVisible() && child != m_line.get())
            visible.push_back(child);
    std::size_t tabAt = visible.size();
    // The loop does not stop at a match, so with several tab controls the last one is used and the
    // earlier ones join the header.
    for (std::size_t i = 0; i < visible.size(); ++i)
        if (visible[i]->GetType() == WINDOW_TABCONTROL)
            tabAt = i;
    if (tabAt == visible.size())
        return;
    Window* tab = visible[tabAt];
    // Buttons share one size, at least 30 by 20. Texts 55 and 35 wide make every button 75 wide.
    LONG buttonCx = 30, buttonCy = 20, header = 0;
    for (std::size_t i = 0; i < tabAt; ++i)
        header = std::max(header, visible[i]->GetSmallSizePixel().Height());
    for (std::size_t i = tabAt + 1; i < visible.size(); ++i)
    {
        const Size text = visible[i]->GetCtrlTextSize(visible[i]->GetText());
        buttonCx = std::max(buttonCx, text.Width() + 20);
        buttonCy = std::max(buttonCy, text.Height() + 14);
    }
    if (header)
        header += 13;
    const Size tabSize = tab->GetSizePixel();
    Point tabPos(0, header);
    Size dialog(tabSize.Width() + kGap, tabSize.Height() + header);
    const bool newLayout = System::GetGUIVersion() >= kNewLayoutVersion;
    if (newLayout)
    {
        tabPos.X() = kGap;
        dialog.Width() = tabSize.Width() + 2 * kGap;
        // A header already keeps the notebook off the top edge, so the upper margin is added only
        // without one.
        if (!header)
        {
            tabPos.Y() += kGap;
            dialog.Height() += kGap;
        }
    }
    // Positions count from the top of the dialog's output: size it before placing anything.
    std::vector<std::pair<Window*, Point>> places{{tab, tabPos}};
    LONG x = kGap, y = dialog.Height() + kGap;
    LONG rows = 0;
    bool rowEmpty = true;
    const std::size_t firstButton = places.size();
    for (std::size_t i = tabAt + 1; i < visible.size(); ++i)
    {
        if (!rows)
            rows = 1;
        // The first button of a row is placed however wide it is. With a tab control 200 wide and
        // buttons of 60, x runs 7, 74, 141; at 208 the test gives 261, so the fourth button starts
        // a new row.
        if (!rowEmpty && x + buttonCx - kGap >= tabSize.Width())
        {
            x = kGap;
            y += buttonCy + kGap;
            ++rows;
        }
        places.emplace_back(visible[i], Point(x, y));
        rowEmpty = false;
        x += buttonCx + kGap;
    }
    const LONG buttons = static_cast<LONG>(places.size() - firstButton);
    if (newLayout && rows == 1)
    {
        const LONG total = buttons * buttonCx + (buttons - 1) * kGap;
        // Two buttons of 60 total 127; beside a tab control 200 wide the shift is (200 - 127 + 7)
        // / 2 = 40, which moves the first from 7 to 47.
        const LONG shift = (tabSize.Width() - total + kGap) / 2;
        for (std::size_t i = firstButton; i < places.size(); ++i)
            places[i].second.X() += shift;
    }
    LONG headerX = kGap;
    for (std::size_t i = 0; i < tabAt; ++i)
    {
        const Size size = visible[i]->GetSizePixel();
        // Centres each window in the header height: with a header of 33 and a window 20 high, y is
        // (33 - 20 - 7) / 2 = 3.
        places.emplace_back(visible[i], Point(headerX, (header - size.Height() - kGap) / 2));
        headerX += size.Width() + 2;
    }
    if (rows)
        dialog.Height() += kGap + (buttonCy + kGap) * rows;
    SetOutputSizePixel(dialog);
    for (std::size_t i = 0; i < places.size(); ++i)
    {
        // The list holds the tab control, then the buttons, then the header windows. Only the
        // buttons are resized; the others keep their size.
        if (i >= firstButton && i < firstButton + static_cast<std::size_t>(buttons))
            places[i].first->SetPosSizePixel(places[i].second, Size(buttonCx, buttonCy));
        else
            places[i].first->SetPosPixel(places[i].second);
    }
    if (header)
    {
        m_line = std::make_unique<FixedLine>(this);
        m_line->SetPosSizePixel(Point(0, header - 5), Size(GetOutputSizePixel().Width(), 2));
        m_line->Show();
    }
}
