/*
 * Builds the wait notice and the retry question from their resource records, each released once
 * the last control exists. The notice is driven by its caller and paints itself on demand; the
 * question ends with the code of the button pressed.
 */
#include "setup/ui/WaitDialogs.h"

#include "setup/ui/SetupIds.h"

WaitDialog::WaitDialog(Window* parent)
    : SetupRecord(SRID_DLG_WAIT, WINDOW_MODELESSDIALOG), ModelessDialog(parent, ResId(SRID_DLG_WAIT)),
      m_icon(this, ResId(10)), m_text(this, ResId(11)), m_static(this, ResId(12)), m_parent(parent)
{
    ReleaseRecord();
}

WaitDialog::~WaitDialog()
{
    // Hidden first, so that the parent's update covers the area the notice occupied.
    Hide();
    if (m_parent)
        m_parent->Update();
}

void WaitDialog::SetInfoText(const String& text)
{
    m_text.SetText(text);
    Update();
}

ActionErrorDialog::ActionErrorDialog(Window* parent)
    : SetupRecord(SRID_DLG_ACTIONERROR, WINDOW_MODALDIALOG), ModalDialog(parent, ResId(SRID_DLG_ACTIONERROR)),
      m_icon(this, ResId(10)), m_text(this, ResId(11)), m_retry(this, ResId(15)), m_ignore(this, ResId(14)),
      m_cancel(this, ResId(13))
{
    ReleaseRecord();
    if (parent)
        SetText(parent->GetText());
    // Only these two buttons need handlers; m_cancel is a CancelButton, which ends the dialog by
    // itself.
    m_retry.SetClickHdl(Link::Create<&ActionErrorDialog::RetryHdl>(this));
    m_ignore.SetClickHdl(Link::Create<&ActionErrorDialog::IgnoreHdl>(this));
}

ActionErrorDialog::~ActionErrorDialog() = default;

LONG ActionErrorDialog::RetryHdl(Button*)
{
    EndDialog(ACTIONERROR_RETRY);
    return 0;
}

LONG ActionErrorDialog::IgnoreHdl(Button*)
{
    EndDialog(ACTIONERROR_IGNORE);
    return 0;
}
