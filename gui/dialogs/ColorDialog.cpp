/*
 * Runs the modal colour dialog: three patches for the start, solid and chosen colour, and one
 * exchangeable page that edits the colour in RGB or HSB. Changes from the page arrive in ColorHdl
 * and clicks on a patch in PatchHdl; both go through ImplSetChosen, which keeps m_chosen and the
 * patches in step. Execute copies m_color into the working colours and writes it back only when
 * the dialog ends with 1. The model and the Fine setting live in a variable shared by the process,
 * so the next dialog opens with them.
 */
#include "gui/dialogs/ColorDialog.h"

#include "gui/app/WindowImpl.h"
#include "gui/base/Brush.h"
#include "gui/base/MapMode.h"
#include "gui/controls/Button.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/dialogs/ColorBar.h"
#include "gui/dialogs/ColorModel.h"
#include "gui/dialogs/ColorWheel.h"
#include "gui/dialogs/HsbColorModel.h"

namespace
{
// The last model and Fine, for every colour dialog of the process.
USHORT g_remembered = 0;

constexpr USHORT kTitleText = 40;
constexpr USHORT kRgbText = 38;
constexpr USHORT kHsbText = 39;
constexpr USHORT kFineText = 47;
constexpr USHORT kModelText = 48;
} // namespace

USHORT ColorDialog::GetRememberedSettings()
{
    return g_remembered;
}

// Of the caller's style only WB_3DLOOK is kept.
ColorDialog::ColorDialog(Window* parent, WinBits style)
    : SystemDialog(WINDOW_COLORDIALOG, parent, static_cast<WinBits>((style & WB_3DLOOK) | 0x0020))
{
    ImplInit();
}

ColorDialog::ColorDialog(Window* parent, const ResId& id)
    : SystemDialog(parent, WithClassType(id, WINDOW_COLORDIALOG))
{
    ImplInit();
}

ColorDialog::~ColorDialog()
{
    // The controls are deleted here, while the dialog they were created in still exists as a
    // window. The page may be null, which delete ignores.
    delete m_page;
    delete m_modelGroup;
    delete m_fineBox;
    delete m_hsb;
    delete m_rgb;
    delete m_cancel;
    delete m_ok;
    delete m_chosenPatch;
    delete m_solidPatch;
    delete m_startPatch;
}

void ColorDialog::ImplInit()
{
    SetOutputSizePixel(LogicToPixel(Size(264, 174), MapMode(MAP_APPFONT)));
    SetText(String(GetLanguageText(kTitleText)));
    {
        const ColorNoChildList guard(*this);
        m_startPatch = new ColorPatch(this);
        m_solidPatch = new ColorPatch(this);
        m_chosenPatch = new ColorPatch(this);
        m_rgb = new RadioButton(this, 0x0030);
        m_hsb = new RadioButton(this, 0);
        m_fineBox = new CheckBox(this, 0);
        m_modelGroup = new GroupBox(this);
        m_ok = new OKButton(this, 0x0130);
        m_cancel = new CancelButton(this, 0);
    }
    ColorPlace(*this, *m_ok, 216, 6, 42, 14);
    ColorPlace(*this, *m_cancel, 216, 24, 42, 14);
    ColorPlace(*this, *m_modelGroup, 216, 45, 42, 36);
    ColorPlace(*this, *m_rgb, 222, 54, 29, 10);
    ColorPlace(*this, *m_hsb, 222, 67, 29, 10);
    ColorPlace(*this, *m_fineBox, 219, 87, 36, 10);
    ColorPlace(*this, *m_startPatch, 216, 103, 42, 14);
    ColorPlace(*this, *m_solidPatch, 216, 119, 42, 14);
    ColorPlace(*this, *m_chosenPatch, 216, 135, 42, 33);
    m_modelGroup->SetText(String(GetLanguageText(kModelText)));
    m_rgb->SetText(String(GetLanguageText(kRgbText)));
    m_hsb->SetText(String(GetLanguageText(kHsbText)));
    m_fineBox->SetText(String(GetLanguageText(kFineText)));

    // ImplCreatePage passes m_fine to the new page, so it has to be set before the page is made.
    m_fine = (g_remembered & COLORDIALOG_FINE) ? 1 : 0;
    m_fineBox->Check(m_fine);
    // Only the low four bits hold the model, and anything in them other than COLORDIALOG_HSB opens
    // the RGB page.
    const USHORT model = (g_remembered & 0x000F) == COLORDIALOG_HSB ? COLORDIALOG_HSB : COLORDIALOG_RGB;
    ImplCreatePage(model);
    (model == COLORDIALOG_HSB ? m_hsb : m_rgb)->Check(TRUE);

    // The handlers are attached after the initial Check calls, so setting up the buttons cannot
    // reach ModelHdl or FineHdl and rebuild the page.
    m_rgb->SetClickHdl(Link::Create<&ColorDialog::ModelHdl>(this));
    m_hsb->SetClickHdl(Link::Create<&ColorDialog::ModelHdl>(this));
    for (ColorPatch* patch : {m_startPatch, m_solidPatch, m_chosenPatch})
        patch->SetClickHdl(Link::Create<&ColorDialog::PatchHdl>(this));
    m_fineBox->SetClickHdl(Link::Create<&ColorDialog::FineHdl>(this));
    for (Window* w :
         {static_cast<Window*>(m_startPatch), static_cast<Window*>(m_solidPatch),
          static_cast<Window*>(m_chosenPatch), static_cast<Window*>(m_rgb), static_cast<Window*>(m_hsb),
          static_cast<Window*>(m_fineBox), static_cast<Window*>(m_modelGroup), static_cast<Window*>(m_ok),
          static_cast<Window*>(m_cancel)})
        w->Show();
    m_page->Show();
}

// Overwrites m_page without deleting the old page, so the caller must have done that. The change
// handler is set here because each new page needs its own.
void ColorDialog::ImplCreatePage(USHORT model)
{
    if (model == COLORDIALOG_HSB)
        m_page = new HsbColorModel(*this, m_fine != 0, GetLanguage());
    else
        m_page = new RgbColorModel(*this, m_fine != 0, GetLanguage());
    m_page->SetChangeHdl(Link::Create<&ColorDialog::ColorHdl>(this));
}

// updatePage is false when the page itself reported the change, so the colour is not sent back to
// where it came from.
void ColorDialog::ImplSetChosen(const Color& color, bool updatePage)
{
    m_chosen = color;
    if (updatePage)
        m_page->SetColor(color);
    m_chosenPatch->SetBackgroundBrush(Brush(color));
    m_solidPatch->SetBackgroundBrush(Brush(GetSolidColor(color)));
    m_chosenPatch->Invalidate();
    m_solidPatch->Invalidate();
}

SHORT ColorDialog::Execute()
{
    m_chosen = m_color;
    m_start = m_color;
    m_startPatch->SetBackgroundBrush(Brush(m_start));
    m_startPatch->Invalidate();
    ImplSetChosen(m_chosen, true);
    // Only the HSB page has a wheel; for the RGB page the cast gives null and nothing is started.
    if (auto* hsb = dynamic_cast<HsbColorModel*>(m_page))
        hsb->Wheel().StartDrawing();
    // ModelHdl can replace the page while the dialog runs, so the wheel is looked up again
    // afterwards; a pointer kept from before could refer to a deleted page.
    const SHORT result = ModalDialog::Execute();
    // A wheel left drawing would paint into a dialog nobody sees.
    if (auto* hsb = dynamic_cast<HsbColorModel*>(m_page))
        hsb->Wheel().StopDrawing();
    // With another result m_color keeps the value it had before Execute, and m_chosen is simply
    // overwritten at the next start.
    if (result == 1)
        m_color = m_chosen;
    return result;
}

// Builds a fresh page for the chosen model and hands it m_chosen, so the colour survives the
// switch. The old page goes first because ImplCreatePage replaces the pointer.
LONG ColorDialog::ModelHdl(RadioButton* choice)
{
    const USHORT model = choice == m_hsb ? COLORDIALOG_HSB : COLORDIALOG_RGB;
    m_page->Hide();
    delete m_page;
    m_page = nullptr;
    ImplCreatePage(model);
    // Clears the model bits before setting the new ones and leaves the rest, such as Fine, as they
    // are. This takes effect at once, even if the dialog is then cancelled.
    g_remembered = static_cast<USHORT>((g_remembered & ~0x000F) | model);
    m_page->SetColor(m_chosen);
    m_page->Show();
    return 0;
}

// The start patch brings back the colour from the opening of the dialog, the solid patch adopts
// the solid form of the current one. The chosen patch also reports here, but its colour is already
// current and nothing happens.
LONG ColorDialog::PatchHdl(ColorPatch* patch)
{
    if (patch == m_startPatch)
        ImplSetChosen(m_start, true);
    else if (patch == m_solidPatch)
        ImplSetChosen(GetSolidColor(m_chosen), true);
    return 0;
}

LONG ColorDialog::ColorHdl(ColorModel*)
{
    ImplSetChosen(m_page->GetColor(), false);
    return 0;
}

LONG ColorDialog::FineHdl(CheckBox*)
{
    m_fine = m_fineBox->IsChecked() ? 1 : 0;
    g_remembered =
        static_cast<USHORT>(m_fine ? (g_remembered | COLORDIALOG_FINE) : (g_remembered & ~COLORDIALOG_FINE));
    // The existing page is switched in place, so unlike a change of model this does not rebuild
    // it.
    m_page->SetFine(m_fine != 0);
    return 0;
}
