/*
 * Paints the installer's background and works out where its pages go. Paint draws the bands first,
 * then the logo and the picture over them, and sets the page origin on the way, so GetPageOrigin
 * follows the last paint. The bands under the logo are kept, with the logo, in an off-screen
 * device until the window's size or pen changes. A second window shows slide bitmaps, read by the
 * same function as the logo.
 */
#include "setup/ui/SetupMainWindow.h"

#include "gui/app/Application.h"
#include "gui/base/Brush.h"
#include "gui/base/Color.h"
#include "gui/base/Icon.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/ui/SetupApp.h"
#include "setup/ui/SetupIds.h"
#include "tools/fs/DirEntry.h"
#include "tools/stream/LuFileStream.h"

namespace
{
// The bitmap file read into a bitmap; FALSE when it cannot be opened.
BOOL ReadBitmapFile(const String& path, Bitmap& bitmap)
{
    LuFileStream file(DirEntry(path).GetFull(), StreamRead);
    if (!file.IsOpen())
        return FALSE;
    file >> bitmap;
    // A file that opens but fails while being read gives FALSE too.
    return file.GetError() == 0;
}

// The bands of a window `width` wide that reach into `part` of the device, whose origin shows the
// window's point `shift`.
void DrawBands(OutputDevice& device, LONG width, LONG band, const Point& shift, const Rectangle& part)
{
    for (LONG i = 0; i < 64; ++i)
    {
        // The rectangle's ends are inclusive, hence the -1. For a window height of 1080 the band
        // is (1080 + 63) / 64 = 17, so band 2 spans 34 to 50, or -6 to 10 in a device shifted by
        // 40.
        const Rectangle r(-shift.X(), i * band - shift.Y(), width - 1 - shift.X(),
                          (i + 1) * band - 1 - shift.Y());
        if (!r.IsOver(part))
            continue;
        device.SetFillInBrush(Brush(Color(0, 0, SetupMainWindow::BandBlue(i))));
        device.DrawRect(r);
    }
}
} // namespace

SetupMainWindow::SetupMainWindow(const String& setupDir)
    : WorkWindow(nullptr, 0x05F0), m_picture(ResId(SRID_PICTURE))
{
    const String logoPath = KoJoinPath(setupDir, String("logo.bmp"));
    Bitmap logo;
    // A missing or unreadable logo is no error: m_logo stays null and Paint lays the window out
    // without it.
    if (KoPathExists(logoPath) && ReadBitmapFile(logoPath, logo))
        m_logo = std::make_unique<Image>(logo, Color(0, 0, 0xFF00));
    m_savedTitle = GetText();
    SetText(m_savedTitle);
    SetIcon(Icon(ResId(SRID_MAINICON)));
    // The bands cover the whole window: an erase first would fill the screen twice more.
    SetBackgroundBrush(Brush(BRUSH_NULL));
}

SetupMainWindow::~SetupMainWindow() = default;

void SetupMainWindow::Paint(const Rectangle& rect)
{
    SetText(m_savedTitle);
    m_pageOrigin = Point(20, 0);
    const Size out = GetOutputSizePixel();
    const LONG band = BandHeight(out.Height());
    DrawBands(*this, out.Width(), band, Point(0, 0), rect);
    if (m_logo)
    {
        const Point at(120, 40);
        if (Rectangle(at, m_logo->GetSizePixel()).IsOver(rect))
            DrawLogoOverBands(at, band);
        // Set outside the overlap test, since the origin must be right even when the logo is not
        // repainted.
        m_pageOrigin.Y() = PixelToLogic(m_logo->GetSizePixel()).Height() + 60;
    }
    if (m_pageOrigin.Y() == 0)
        m_pageOrigin.Y() = PixelToLogic(out).Height() / 4;
    const Point pictureAt(20, 30);
    if (Rectangle(pictureAt, m_picture.GetSizePixel()).IsOver(rect))
        LuDrawImage(this, pictureAt, m_picture, 0);
    if (SetupApp* app = SetupApp::Get())
        app->PlaceExitButton(*this);
}

void SetupMainWindow::DrawLogoOverBands(const Point& at, LONG band)
{
    const Size out = GetOutputSizePixel();
    const Size size = m_logo->GetSizePixel();
    // The window's size fixes the bands and the pen their outlines, so a change in either makes
    // the stored area stale.
    if (!m_logoArea || m_logoAreaFor != out || m_logoAreaPen != GetPen())
    {
        auto area = std::make_unique<VirtualDevice>(*this);
        // Without an off-screen device the logo goes straight onto the bands Paint has just drawn,
        // and nothing is stored.
        if (!area->SetOutputSizePixel(size, FALSE))
        {
            LuDrawImage(this, at, *m_logo, 0);
            return;
        }
        area->SetPen(GetPen());
        DrawBands(*area, out.Width(), band, at, Rectangle(Point(0, 0), size));
        LuDrawImage(area.get(), Point(0, 0), *m_logo, 0);
        m_logoArea = std::move(area);
        m_logoAreaFor = out;
        m_logoAreaPen = GetPen();
    }
    DrawOutDev(at, size, Point(0, 0), size, *m_logoArea);
}

void SetupMainWindow::Resize()
{
    // The band height depends on the window height, so a partial repaint would leave old bands
    // beside new ones.
    Invalidate();
}

BOOL SetupMainWindow::Close()
{
    if (SetupApp* app = SetupApp::Get())
        app->QueryCancel();
    return FALSE;
}

SlideShowWindow::SlideShowWindow(Window* parent, const Point& pos) : Window(parent, 0), m_pos(pos)
{
    SetPosPixel(pos);
    SetBackgroundBrush(Brush(Color(ColorName(15))));
}

SlideShowWindow::~SlideShowWindow() = default;

BOOL SlideShowWindow::SetPicture(const String& path)
{
    if (!ReadBitmapFile(path, m_bitmap))
        return FALSE;
    // The window is the picture's size and the picture covers it: an erase first would only be
    // painted over.
    SetBackgroundBrush(Brush(BRUSH_NULL));
    SetSizePixel(m_bitmap.GetSizePixel());
    Invalidate();
    // Handles waiting events, so the slide can be painted while the caller is busy; other handlers
    // may run before this returns.
    Application::Reschedule();
    return TRUE;
}

void SlideShowWindow::Paint(const Rectangle&)
{
    Window* app = Application::GetAppWindow();
    if (app && static_cast<WorkWindow*>(app)->IsMinimized())
        return;
    DrawBitmap(Point(0, 0), GetOutputSizePixel(), m_bitmap);
}
