// What a run shows while the engine executes: the kind of run, the current action, a bar
// with the percentage and, once the pace has settled, the time left.
#pragma once

#include "gui/app/Dialog.h"
#include "gui/base/Brush.h"
#include "gui/base/Font.h"
#include "gui/controls/Control.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/FixedImage.h"
#include "setup/ui/SetupRecord.h"
#include "tools/text/String.h"

class ProgressBar : public Control
{
public:
    ProgressBar(Window* parent, const ResId& id);

    // Shows the value at once: the engine keeps the message thread busy between its steps.
    void SetValue(USHORT percent);
    USHORT GetValue() const { return m_percent; }
    BOOL IsMonochrome() const { return m_mono != 0; }
    void Paint(const Rectangle& rect) override;

private:
    // The bar, its text and, with `withBackground`, the empty part in the background brush;
    // over a bar drawn before with the same size, brushes and font, and without a pen (an
    // outline of a part would show inside the bar), only the columns the new value changes.
    void DrawBar(BOOL withBackground);

    USHORT m_percent = 0;
    BYTE m_mono = 0;
    // What the last draw left: the bar's last column and the columns its text may touch.
    BYTE m_drawn = 0;
    Size m_drawnSize;
    LONG m_drawnRight = 0;
    LONG m_drawnTextLeft = 0;
    LONG m_drawnTextRight = 0;
    Brush m_drawnFill;
    Brush m_drawnBackground;
    Font m_drawnFont;
};

// Kinds of run, each with its own text in the mode line.
enum : USHORT
{
    PROGRESS_MODE_INSTALL = 0,
    PROGRESS_MODE_MODIFY = 1,
    PROGRESS_MODE_REPAIR = 2,
    PROGRESS_MODE_REMOVE = 3,
    PROGRESS_MODE_SERVER = 4,
    PROGRESS_MODE_PRODUCT = 5
};

class ProgressDialog : private SetupRecord, public ModelessDialog
{
public:
    ProgressDialog(Window* parent, const String& productTitle, const Point& pos);

    void SetMode(USHORT mode);
    // A tilde is shown as one, not taken as a mnemonic mark.
    void SetStatus(const String& text);
    void SetPercent(USHORT percent);
    // SetPercent with the time since the dialog was made given, in milliseconds.
    void SetPercentAt(USHORT percent, ULONG elapsedMs);
    LONG GetPreviousEstimate() const { return m_previousEstimate; }

    FixedIcon m_icon;
    FixedText m_mode;
    ProgressBar m_bar;
    FixedText m_status;

private:
    String m_productTitle;

public:
    FixedText m_timeLabel, m_timeLeft;

private:
    ULONG m_startTicks;
    // The total duration in seconds the run would take at the last pace seen.
    LONG m_previousEstimate = 9999999;
};
