/*
 * Asks for a path, typed or picked in a directory chooser. OnOK leaves the text in m_result and
 * ends the dialog; SkipHdl ends it with a code of its own. The dialog starts without the skip
 * button; ShowSkip brings it in together with the line that SetMissingFile fills.
 */
#include "setup/ui/PathEntryDialog.h"

#include "gui/base/ResReaders.h"
#include "gui/dialogs/PathDialog.h"
#include "setup/ui/SetupIds.h"

#include <memory>

namespace
{
inline constexpr USHORT SRID_DLG_PATHENTRY = 2014;
// The directory dialog's style that the installer asks for.
inline constexpr WinBits PATHENTRY_BROWSE_STYLE = 4;
} // namespace

PathEntryDialog::PathEntryDialog(Window* parent, const Point& pos, const String& title, const String& prompt,
                                 const String& path)
    : SetupRecord(SRID_DLG_PATHENTRY, WINDOW_MODALDIALOG), ModalDialog(parent, ResId(SRID_DLG_PATHENTRY)),
      m_path(this, ResId(108)), m_browse(this, ResId(1)), m_ok(this, ResId(1)), m_cancel(this, ResId(2)),
      m_skip(this, ResId(110)), m_icon(this, ResId(2)), m_missing(this, ResId(109)), m_text(this, ResId(2)),
      m_prompt(this, ResId(107))
{
    ReleaseRecord();
    m_browse.SetClickHdl(Link::Create<&PathEntryDialog::Browse>(this));
    m_ok.SetClickHdl(Link::Create<&PathEntryDialog::OnOK>(this));
    m_skip.SetClickHdl(Link::Create<&PathEntryDialog::SkipHdl>(this));
    const LONG parentWidth = parent ? parent->GetOutputSizePixel().Width() : 0;
    // Centred across the parent, with only the height taken from pos: a dialog 400 wide in 600
    // gets x = 100.
    SetPosPixel(Point((parentWidth - GetOutputSizePixel().Width()) / 2, pos.Y()));
    m_prompt.SetText(prompt);
    m_path.SetText(path);
    SetText(title + ResString(ResId(SRID_TITLESUFFIX)));
    // Keeps the "%1" that SetMissingFile replaces, so that it can be called again with another
    // name.
    m_missingTemplate = m_missing.GetText();
    // Saved before the buttons move, for ShowSkip to put OK back.
    m_okHome = m_ok.GetPosPixel();
    m_missing.Hide();
    m_skip.Hide();
    // Without the skip button the other two close up to the right.
    m_ok.SetPosPixel(m_cancel.GetPosPixel());
    m_cancel.SetPosPixel(m_skip.GetPosPixel());
}

PathEntryDialog::~PathEntryDialog() = default;

// Works from the places the constructor left, so it may run only once per dialog; each position is
// read before the button there moves.
void PathEntryDialog::ShowSkip()
{
    m_missing.Show();
    m_skip.Show();
    m_skip.SetPosPixel(m_cancel.GetPosPixel());
    m_cancel.SetPosPixel(m_ok.GetPosPixel());
    m_ok.SetPosPixel(m_okHome);
}

void PathEntryDialog::SetMissingFile(const String& fileName)
{
    String text = m_missingTemplate;
    text.SearchAndReplace(String("%1"), fileName);
    m_missing.SetText(text);
}

LONG PathEntryDialog::OnOK(Button*)
{
    // Not checked here: the callers know what the path must hold.
    m_result = m_path.GetText();
    EndDialog(PATHENTRY_OK);
    return 0;
}

LONG PathEntryDialog::Browse(Button*)
{
    std::unique_ptr<PathDialog> dialog(new PathDialog(this, PATHENTRY_BROWSE_STYLE));
    // A start on A: or B: would make the chooser read the floppy drives.
    const String text = m_path.GetText().Upper();
    // Only the first letter is tested, in capitals; the path itself is passed on in its original
    // case.
    if (text.Len() == 0 || (text[0] != 'A' && text[0] != 'B'))
        dialog->SetPath(m_path.GetText());
    if (dialog->Execute() == 1)
        m_path.SetText(dialog->GetPath());
    m_ok.GrabFocus();
    return 0;
}

LONG PathEntryDialog::SkipHdl(Button*)
{
    EndDialog(PATHENTRY_SKIP);
    return 0;
}
