// The installer's full-screen main window: a blue gradient of 64 bands, the package's logo and
// a fixed picture at the top left, the exit button at the lower right; pages are placed at its
// page origin. And the window that shows the slides beside the progress page.
#pragma once

#include "gui/app/SysWin.h"
#include "gui/base/Bitmap.h"
#include "gui/base/Image.h"
#include "gui/base/Pen.h"
#include "gui/base/VirtualDevice.h"
#include "tools/containers/Rectangle.h"
#include "tools/text/String.h"

#include <memory>

class SetupMainWindow : public WorkWindow
{
public:
    explicit SetupMainWindow(const String& setupDir);
    ~SetupMainWindow() override;

    void Paint(const Rectangle& rect) override;
    void Resize() override;
    BOOL Close() override;

    const Point& GetPageOrigin() const { return m_pageOrigin; }
    void SetSavedTitle(const String& title) { m_savedTitle = title; }
    const String& GetSavedTitle() const { return m_savedTitle; }
    BOOL HasLogo() const { return m_logo != nullptr; }

    // The height of each of the 64 bands for an output height: rounded up.
    static LONG BandHeight(LONG outputHeight) { return (outputHeight + 63) / 64; }
    // The blue of band i (0 to 63), as a 16-bit colour component.
    static USHORT BandBlue(LONG band) { return static_cast<USHORT>(0xFFFF - band * 0x0410); }

private:
    // The bands of the given height under the logo with the logo drawn over them, composed once
    // for the window's size and pen: a repaint there copies it instead of drawing the masked logo.
    void DrawLogoOverBands(const Point& at, LONG band);

    Point m_pageOrigin;
    Image m_picture;
    std::unique_ptr<Image> m_logo;
    std::unique_ptr<VirtualDevice> m_logoArea;
    Size m_logoAreaFor;
    Pen m_logoAreaPen;
    String m_savedTitle;
};

class SlideShowWindow : public Window
{
public:
    SlideShowWindow(Window* parent, const Point& pos);
    ~SlideShowWindow() override;

    // Shows the bitmap file at its own size; FALSE when it cannot be read.
    BOOL SetPicture(const String& path);
    void Paint(const Rectangle& rect) override;

private:
    Bitmap m_bitmap;
    Point m_pos;
};
