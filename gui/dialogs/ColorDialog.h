// The colour chooser, built in code and drawn by the library: a model page (RGB or HSB) on the
// left, and on the right the starting, nearest solid and chosen colours, the model choice, Fine
// and OK and Cancel. The last model and Fine are remembered for the process.
#pragma once

#include "gui/base/Color.h"
#include "gui/dialogs/SystemDialog.h"

class CancelButton;
class CheckBox;
class ColorModel;
class ColorPatch;
class GroupBox;
class OKButton;
class RadioButton;

inline constexpr SHORT WINDOW_COLORDIALOG = 322;

inline constexpr USHORT COLORDIALOG_RGB = 0;
inline constexpr USHORT COLORDIALOG_HSB = 1;
// The remembered settings: bits 0-3 the model, this bit Fine.
inline constexpr USHORT COLORDIALOG_FINE = 0x0010;

class ColorDialog : public SystemDialog
{
public:
    ColorDialog(Window* parent, WinBits style = 0);
    ColorDialog(Window* parent, const ResId& id);
    ~ColorDialog() override;

    void SetColor(const Color& color) { m_color = color; }
    Color GetColor() const { return m_color; }

    SHORT Execute() override;

    // For the dialog's own handlers and its tests.
    ColorModel* GetModelPage() const { return m_page; }
    const Color& GetChosenColor() const { return m_chosen; }
    ColorPatch& StartPatch() { return *m_startPatch; }
    ColorPatch& SolidPatch() { return *m_solidPatch; }
    ColorPatch& ChosenPatch() { return *m_chosenPatch; }
    RadioButton& RgbChoice() { return *m_rgb; }
    RadioButton& HsbChoice() { return *m_hsb; }
    CheckBox& FineBox() { return *m_fineBox; }
    OKButton& GetOKButton() { return *m_ok; }
    CancelButton& GetCancelButton() { return *m_cancel; }
    static USHORT GetRememberedSettings();

private:
    void ImplInit();
    void ImplCreatePage(USHORT model);
    void ImplSetChosen(const Color& color, bool updatePage);
    LONG ModelHdl(RadioButton* choice);
    LONG PatchHdl(ColorPatch* patch);
    LONG ColorHdl(ColorModel*);
    LONG FineHdl(CheckBox*);

    ColorPatch* m_startPatch = nullptr;
    ColorPatch* m_solidPatch = nullptr;
    ColorPatch* m_chosenPatch = nullptr;
    RadioButton* m_rgb = nullptr;
    RadioButton* m_hsb = nullptr;
    OKButton* m_ok = nullptr;
    CancelButton* m_cancel = nullptr;
    ColorModel* m_page = nullptr;
    GroupBox* m_modelGroup = nullptr;
    CheckBox* m_fineBox = nullptr;
    Color m_start = Color(0, 0, 0);
    Color m_chosen = Color(0, 0, 0);
    BYTE m_fine = 0;
    Color m_color = Color(0, 0, 0);
};
