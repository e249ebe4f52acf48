// The one top-level window that shows balloon help (a speech balloon with a stem towards the
// mouse, holding a wrapped text) and quick help (a small framed label beside a rectangle). Help
// creates it while balloon or quick help is enabled; the help filter hides it.
#pragma once

#include "gui/app/SysWin.h"
#include "gui/app/Timer.h"
#include "gui/base/Brush.h"
#include "gui/base/Font.h"
#include "gui/base/Pen.h"

class HelpEvent;

class HelpTipWindow : public WorkWindow
{
public:
    HelpTipWindow();
    ~HelpTipWindow() override;

    void Paint(const Rectangle& rect) override;
    // The tip never asks for help itself.
    void RequestHelp(const HelpEvent&) override {}

    // anchor: screen pixels from the top left; preset: 0 automatic, 1-4 a fixed corner + 1.
    void ShowTip(const Point& anchor, const String& text, USHORT flags, BOOL balloon, const Rectangle& rect,
                 USHORT preset);
    void HideTip(BOOL force);
    void PlaceAndShow();
    void SetStatusText(const String& text) { m_statusText = text; }

    // What the tip shows now.
    const String& GetTipText() const { return m_text; }
    USHORT GetCorner() const { return m_corner; }
    USHORT GetLineCount() const { return m_lineCount; }
    BOOL IsBalloon() const { return m_balloon != 0; }
    BOOL IsFollowing() const { return m_follow != 0; }
    BOOL IsTimerRunning() const { return m_timer.IsActive(); }

private:
    LONG Timeout(Timer*);
    void LayoutBalloon(LONG& width, LONG& height);
    void PaintBalloon();
    void PaintQuickHelp();

    Point m_anchor;
    Rectangle m_rect;
    String m_text;
    String m_wrapped;
    String m_statusText;
    Pen m_textPen, m_lightPen, m_darkPen, m_blackPen, m_nullPen;
    Brush m_backBrush, m_cyanBrush, m_nullBrush;
    Font m_balloonFont, m_quickFont, m_whiteFont;
    Timer m_timer;
    USHORT m_lineStarts[50] = {};
    USHORT m_lineCount = 0;
    USHORT m_corner = 0;
    USHORT m_flags = 0;
    USHORT m_preset = 0;
    BYTE m_balloon = 0;
    BYTE m_statusFlag = 0;
    BYTE m_follow = 0;
};
