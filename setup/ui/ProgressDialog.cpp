#include "setup/ui/ProgressDialog.h"

#include "gui/base/Brush.h"
#include "gui/base/Font.h"
#include "gui/base/Pen.h"
#include "gui/base/ResReaders.h"
#include "os2/pm/WinWindows.h"
#include "setup/ui/SetupIds.h"
#include "tools/intl/International.h"
#include "tools/intl/Time.h"

#include <algorithm>

ProgressBar::ProgressBar(Window* parent, const ResId& id) : Control(parent, id)
{
    m_mono = GetColorCount() == 2 ? 1 : 0;
    SetPen(Pen(PEN_NULL));
    if (m_mono)
    {
        SetFillInBrush(Brush(Color(ColorName(15))));
        SetBackgroundBrush(Brush(Color(ColorName(0))));
    }
    else
        SetFillInBrush(Brush(Color(ColorName(9))));
    Font font = GetFont();
    font.SetColor(Color(ColorName(15)));
    font.SetTransparent(TRUE);
    font.SetWeight(WEIGHT_BOLD);
    SetFont(font);
}

void ProgressBar::SetValue(USHORT percent)
{
    if (percent == m_percent)
        return;
    m_percent = percent;
    // A solid background is painted here as the erase would paint it, so the new value is
    // drawn straight over the old one, without a paint message and an erase for each percent.
    const Brush& back = GetBackgroundBrush();
    if (back.GetStyle() == BRUSH_SOLID && !back.IsTransparent() && WinIsWindowVisible(ImplGetWindowHandle()))
    {
        DrawBar(TRUE);
        return;
    }
    Invalidate();
    Update();
}

void ProgressBar::Paint(const Rectangle&)
{
    DrawBar(FALSE);
}

void ProgressBar::DrawBar(BOOL withBackground)
{
    const Size out = GetOutputSizePixel();
    const LONG lastColumn = out.Width() - 1;
    const LONG right = lastColumn * LONG(m_percent) / 100;
    const Point centre(lastColumn / 2, (out.Height() - 1) / 2);
    const String text = String(LONG(m_percent)) + String("%");
    const Size size = GetTextSize(text);
    const Point at(centre.X() - (size.Width() >> 1), centre.Y() - (size.Height() >> 1));
    // A glyph may reach beyond its advance, and the shadow lies one pel further right.
    const LONG overhang = size.Height();
    const LONG textLeft = at.X() - overhang, textRight = at.X() + size.Width() + overhang;
    const Font font = GetFont();
    LONG from = 0, to = lastColumn;
    if (withBackground && m_drawn && m_drawnSize == out && m_drawnFill == GetFillInBrush() &&
        m_drawnBackground == GetBackgroundBrush() && m_drawnFont == font && GetPen().GetStyle() == PEN_NULL)
    {
        // Only the columns between the old and the new end of the bar and under either text.
        from = std::max<LONG>(0, std::min({textLeft, m_drawnTextLeft, std::min(right, m_drawnRight) + 1}));
        to = std::min(lastColumn, std::max({textRight, m_drawnTextRight, std::max(right, m_drawnRight)}));
    }
    if (from <= std::min(to, right))
        DrawRect(Rectangle(from, 0, std::min(to, right), out.Height() - 1));
    if (withBackground && std::max(from, right + 1) <= to)
    {
        const Brush fill = GetFillInBrush();
        SetFillInBrush(GetBackgroundBrush());
        DrawRect(Rectangle(std::max(from, right + 1), 0, to, out.Height() - 1));
        SetFillInBrush(fill);
    }
    DrawText(at, text);
    if (m_mono)
    {
        // A shadow keeps the white digits readable where the bar is white.
        Font shadow = font;
        shadow.SetColor(Color(ColorName(0)));
        SetFont(shadow);
        DrawText(Point(at.X() + 1, at.Y() + 1), text);
        shadow.SetColor(Color(ColorName(15)));
        SetFont(shadow);
    }
    m_drawn = 1;
    m_drawnSize = out;
    m_drawnRight = right;
    m_drawnTextLeft = textLeft;
    m_drawnTextRight = textRight;
    m_drawnFill = GetFillInBrush();
    m_drawnBackground = GetBackgroundBrush();
    m_drawnFont = GetFont();
}

ProgressDialog::ProgressDialog(Window* parent, const String& productTitle, const Point& pos)
    : SetupRecord(SRID_DLG_PROGRESS, WINDOW_MODELESSDIALOG), ModelessDialog(parent, ResId(SRID_DLG_PROGRESS)),
      m_icon(this, ResId(10)), m_mode(this, ResId(11)), m_bar(this, ResId(13)), m_status(this, ResId(12)),
      m_productTitle(productTitle), m_timeLabel(this, ResId(15)), m_timeLeft(this, ResId(16)),
      m_startTicks(Time::GetSystemTicks())
{
    ReleaseRecord();
    // The time left shows once the pace has settled.
    m_timeLabel.Hide();
    m_timeLeft.Hide();
    SetPosPixel(pos);
    SetText(productTitle + ResString(ResId(SRID_TITLESUFFIX)));
}

void ProgressDialog::SetMode(USHORT mode)
{
    if (mode > PROGRESS_MODE_PRODUCT)
        return;
    String text = ResString(ResId(USHORT(2045 + mode)));
    if (mode == PROGRESS_MODE_PRODUCT)
        text.SearchAndReplace(String("%1"), m_productTitle);
    m_mode.SetText(text);
}

void ProgressDialog::SetStatus(const String& text)
{
    String shown = text;
    shown.SearchAndReplace(String("~"), String("~~"));
    // The same text again (the engine reports some actions twice) would only paint the line anew.
    if (shown != m_status.GetText())
        m_status.SetText(shown);
}

void ProgressDialog::SetPercent(USHORT percent)
{
    SetPercentAt(percent, Time::GetSystemTicks() - m_startTicks);
}

void ProgressDialog::SetPercentAt(USHORT percent, ULONG elapsedMs)
{
    m_bar.SetValue(percent > 100 ? 100 : percent);
    if (percent == 0)
        return;
    const LONG estimate = LONG(elapsedMs / 1000 * 100 / percent);
    // A first percentage within the first second estimates 0 s; kept, it would stop every
    // later estimate, so the last real one stays.
    if (estimate == 0)
        return;
    const double ratio = double(estimate) / double(m_previousEstimate);
    m_previousEstimate = estimate;
    if (!(ratio > 0.9 && ratio < 1.0))
        return;
    const LONG remainingMs = estimate * 1000 - LONG(elapsedMs);
    if (remainingMs / 1000 <= 0)
    {
        m_timeLabel.Hide();
        m_timeLeft.Hide();
        return;
    }
    Time remaining(0);
    remaining.MakeTimeFromMS(remainingMs);
    const String text = International().GetDuration(remaining, TRUE, FALSE);
    if (!(text == m_timeLeft.GetText()))
    {
        m_timeLabel.Show();
        m_timeLeft.Show();
        m_timeLeft.SetText(text);
    }
}
