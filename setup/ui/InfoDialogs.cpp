/*
 * Shows the installer's information pages: the welcome, the readme and the module information.
 * Each constructor builds its controls from the resource, releases the record and sets the title.
 * The readme dialog takes its text from ReadReadmeText() and falls back to a resource string when
 * that fails.
 */
#include "setup/ui/InfoDialogs.h"

#include "gui/app/MessBox.h"
#include "gui/base/Font.h"
#include "gui/base/ResReaders.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/ui/SetupIds.h"
#include "tools/fs/DirEntry.h"
#include "tools/stream/LuFileStream.h"

#include <vector>

BOOL ReadReadmeText(const String& path, String& text)
{
    // Emptied first, so a file that does not open leaves no old text behind.
    text = String();
    LuFileStream file(DirEntry(path).GetFull(), StreamRead);
    if (!file.IsOpen())
        return FALSE;
    // Never more than a String holds, whatever the file's size.
    const ULONG size = file.Seek(STREAM_SEEK_TO_END);
    file.Seek(0);
    const ULONG wanted = size < STRING_MAXLEN ? size : STRING_MAXLEN;
    // One byte more than is read, so the closing zero fits even when the buffer is filled.
    std::vector<char> buffer(wanted + 1, '\0');
    const ULONG got = file.Read(buffer.data(), wanted);
    // Ends the text where the read did, which may be short of the size asked for. The String is
    // built up to the first zero byte, so a zero within the file ends the text there.
    buffer[got] = 0;
    text = String(buffer.data());
    text.EraseAllChars('\f');
    return TRUE;
}

WelcomeDialog::WelcomeDialog(Window* parent, const String& title, const Point& pageOrigin,
                             const Point& mainPos, const Size& mainSize)
    : SetupRecord(SRID_DLG_WELCOME, WINDOW_MODALDIALOG), ModalDialog(parent, ResId(SRID_DLG_WELCOME)),
      m_icon(this, ResId(10)), m_text11(this, ResId(11)), m_title(this, ResId(12)), m_text13(this, ResId(13)),
      m_text14(this, ResId(14)), m_text15(this, ResId(15)), m_text16(this, ResId(16)),
      m_text17(this, ResId(17)), m_text18(this, ResId(18)), m_ok(this, ResId(20)), m_cancel(this, ResId(21)),
      m_hidden(this, ResId(19))
{
    ReleaseRecord();
    const LONG width = GetOutputSizePixel().Width();
    // Centred across the main window: at x 100 with width 800, a dialog 600 wide goes to 100 +
    // (800 - 600) / 2 = 200.
    SetPosPixel(Point(mainPos.X() + (mainSize.Width() - width) / 2, mainPos.Y() + pageOrigin.Y()));
    SetText(title + ResString(ResId(SRID_TITLESUFFIX)));
    m_title.SetText(title);
    String text = m_text14.GetText();
    text.SearchAndReplace(String("%s"), title, 0);
    m_text14.SetText(text);
    for (Button* b :
         {static_cast<Button*>(&m_ok), static_cast<Button*>(&m_cancel), static_cast<Button*>(&m_hidden)})
        b->SetClickHdl(Link::Create<&WelcomeDialog::EndHdl>(this));
    m_hidden.Hide();
    m_ok.GrabFocus();
}

WelcomeDialog::~WelcomeDialog() = default;

LONG WelcomeDialog::EndHdl(Button* button)
{
    // One handler serves three buttons; the hidden one counts as OK.
    EndDialog(button == &m_cancel ? 0 : 1);
    return 0;
}

ReadmeDialog::ReadmeDialog(Window* parent, const String& title, const String& directory)
    : SetupRecord(SRID_DLG_README, WINDOW_MODALDIALOG), ModalDialog(parent, ResId(SRID_DLG_README)),
      m_text(this, ResId(109)), m_ok(this, ResId(1)), m_info(this, ResId(1)), m_icon(this, ResId(2)),
      m_label(this, ResId(3))
{
    m_info.SetClickHdl(Link::Create<&ReadmeDialog::InfoHdl>(this));
    // Only the face comes from the resource; the size stays that of the dialog's font.
    m_text.SetFont(Font(ResString(ResId(SRID_README_FONT)), GetFont().GetSize()));
    const String name("readme.txt");
    String text;
    if (!ReadReadmeText(KoJoinPath(directory, name), text))
    {
        // A missing file does not stop the dialog: it opens with a message in which "%" has become
        // the file's name.
        text = ResString(ResId(SRID_README_MISSING));
        text.SearchAndReplace(String("%"), name);
    }
    m_text.SetText(text);
    SetText(title + ResString(ResId(SRID_TITLESUFFIX)));
    ReleaseRecord();
}

ReadmeDialog::~ReadmeDialog() = default;

LONG ReadmeDialog::InfoHdl(Button*)
{
    InfoBox(this, ResString(ResId(SRID_README_INFO))).Execute();
    return 0;
}

ModuleInfoDialog::ModuleInfoDialog(Window* parent, const String& title)
    : SetupRecord(SRID_DLG_MODULEINFO, WINDOW_MODALDIALOG), ModalDialog(parent, ResId(SRID_DLG_MODULEINFO)),
      m_icon(this, ResId(1)), m_text(this, ResId(2)), m_ok(this, ResId(1))
{
    ReleaseRecord();
    SetText(title + ResString(ResId(SRID_TITLESUFFIX)));
}

ModuleInfoDialog::~ModuleInfoDialog() = default;
