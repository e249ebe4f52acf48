// The font chooser: it runs the system's font dialog under the library's procedure FontDlgProc
// and translates between the library's Font and the system's font dialog record.
#pragma once

#include "gui/base/Font.h"
#include "gui/dialogs/SystemDialog.h"
#include "os2/pm/WinFontDlg.h"

class OutputDevice;

inline constexpr SHORT WINDOW_FONTDIALOG = 323;

// The conversions between the library's font and the system's record: heights in tenths of a
// point and sizes in 16.16 points, and the weights (the library's 1 to 10, the system's 1 to 9).
FIXED FontHeightToPointSize(LONG height);
LONG PointSizeToFontHeight(FIXED size);
USHORT FontWeightToDialogWeight(FontWeight weight);
FontWeight DialogWeightToFontWeight(USHORT weight);

class FontDialog : public SystemDialog
{
public:
    FontDialog(Window* parent, WinBits style = 0);
    FontDialog(Window* parent, const ResId& id);
    ~FontDialog() override;

    void SetDialogFont(const Font& font) { m_font = font; }
    const Font& GetDialogFont() const { return m_font; }
    void SetDevice(OutputDevice* device) { m_device = device; }
    void SetFixedPitchOnly(bool on) { m_fixedPitchOnly = on ? 1 : 0; }

    SHORT Execute() override;

private:
    friend MRESULT FontDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

    HWND m_savedFrame = 0;
    HWND m_savedClient = 0;
    Font m_font;
    OutputDevice* m_device = nullptr;
    BYTE m_fixedPitchOnly = 0;
};

MRESULT FontDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
