/*
 * Shows recorded printer pages in a window, at a given zoom or fitted to it. When Paint has no
 * page it calls SetCurPage, which runs a preview job in which the request handler draws the page.
 * InsertNewPage numbers the recorded page and caches it, SetCurPage finds it there and invalidates
 * the window, and the next Paint plays it. During play PaintActionHdl adapts map modes and clip
 * regions to the window, and turns colours grey for a printer with two colours or fewer.
 */
#include "gui/dialogs/Preview.h"

#include "gui/base/GDIAction.h"
#include "tools/containers/Container.h"
#include "tools/memory/Locks.h"

Color ColorToGray(const Color& c)
{
    // Each share is cut to a whole number by itself: three components of 255 give 76 + 150 + 28 =
    // 254.
    const ULONG g =
        ULONG(c.GetRed()) * 30 / 100 + ULONG(c.GetGreen()) * 59 / 100 + ULONG(c.GetBlue()) * 11 / 100;
    return Color(static_cast<USHORT>(g), static_cast<USHORT>(g), static_cast<USHORT>(g));
}

Preview::Preview(Window* parent, USHORT style) : Window(parent, style), Printer()
{
    // A numerator of 0 stands for fitting the page to the window; FitFactor then supplies the
    // scale.
    m_zoom = Fraction(0, 1);
    m_curPageNumber = 1;
    SetPageQueueSize(1);
    Invalidate();
}

Preview::~Preview()
{
    m_curPage = nullptr;
    PrintQueue::DeleteAll(GetPageQueue());
}

void Preview::SetPageQueueSize(USHORT n)
{
    Printer::SetPageQueueSize(n ? n : 1);
}

void Preview::InsertNewPage(PageMetaFile* page)
{
    if (page == PRINTER_ENDMARKER)
        return;
    // While SetCurPage prints, the page gets the number that was asked for, whatever the job's own
    // counter says; otherwise the counter numbers it.
    page->page = m_requestedPage ? m_requestedPage : GetPageCounter();
    Container* cache = GetPageQueue();
    if (PrintQueue::Count(cache) >= GetPageQueueSize())
    {
        // The oldest page goes, but never the one being shown: a cache of one then holds two.
        PageMetaFile* gone = nullptr;
        LockLU(0);
        for (ULONG i = 0; i < cache->Count() && !gone; ++i)
            if (cache->GetObject(i) != m_curPage)
                gone = static_cast<PageMetaFile*>(cache->Remove(i));
        UnlockLU(0);
        delete gone;
    }
    Printer::InsertNewPage(page);
}

LONG Preview::RequestPage()
{
    return m_requestPageHdl.Call(this);
}

void Preview::SetCurPage(USHORT n)
{
    m_curPageNumber = n;
    // Cleared first, because the job below can push the old page out of the cache and delete it.
    m_curPage = nullptr;
    if (n == 0)
        return;
    Container* cache = GetPageQueue();
    for (ULONG i = 0; PageMetaFile* p = PrintQueue::GetPage(cache, i); ++i)
        if (p->page == n)
        {
            m_curPage = p;
            Invalidate();
        }
    // InsertNewPage reads this during the job; without it the search afterwards could miss the
    // page, which would carry the counter's number. It goes back to 0 once the job is over.
    m_requestedPage = n;
    Printer& printer = *this;
    if (printer.StartJob(String(PRINTER_PREVIEW_JOBNAME)))
    {
        printer.StartPage();
        RequestPage();
        printer.EndPage();
        printer.EndJob();
    }
    m_requestedPage = 0;
    for (ULONG i = 0; PageMetaFile* p = PrintQueue::GetPage(cache, i); ++i)
        if (p->page == n)
        {
            m_curPage = p;
            Invalidate();
        }
}

Fraction Preview::FitFactor() const
{
    const Printer& printer = *this;
    const Size paper = printer.PixelToLogic(printer.GetPaperSizePixel(), MapMode(MAP_10TH_MM));
    const Size window = Window::PixelToLogic(Window::GetOutputSizePixel(), MapMode(MAP_10TH_MM));
    if (paper.Width() <= 0 || paper.Height() <= 0)
        return Fraction(1, 1);
    // The smaller ratio lets both sides fit: paper of 2100 by 2970 in a window of 1050 by 990
    // gives 1/2 and 1/3, so 1/3 is used.
    const Fraction x(window.Width(), paper.Width()), y(window.Height(), paper.Height());
    return static_cast<double>(x.GetNumerator()) / x.GetDenominator() <
                   static_cast<double>(y.GetNumerator()) / y.GetDenominator()
               ? x
               : y;
}

Size Preview::PrinterToWindow(const Size& printerPixels, const Fraction& z) const
{
    // Tenths of a millimetre link the two devices. The result is in the window's map mode of the
    // moment, so a caller must have set that first.
    const Printer& printer = *this;
    const Size mm10 = printer.PixelToLogic(printerPixels, MapMode(MAP_10TH_MM));
    const MapMode scaled(MAP_10TH_MM, Point(0, 0), z, z);
    return Window::PixelToLogic(Window::LogicToPixel(mm10, scaled));
}

Size Preview::GetVisibleSize() const
{
    const Printer& printer = *this;
    if (m_zoom.GetNumerator() == 0)
        return printer.PixelToLogic(printer.GetPaperSizePixel());
    const MapMode scaled(MAP_10TH_MM, Point(0, 0), m_zoom, m_zoom);
    const Size mm10 = Window::PixelToLogic(Window::GetOutputSizePixel(), scaled);
    // Goes back through printer pixels into the printer's own logical units, the ones
    // m_visibleStart is given in.
    return printer.PixelToLogic(printer.LogicToPixel(mm10, MapMode(MAP_10TH_MM)));
}

Size Preview::CalcWindowSizePixel(const Size& maximum) const
{
    const Printer& printer = *this;
    const Size paper = printer.PixelToLogic(printer.GetPaperSizePixel(), MapMode(MAP_10TH_MM));
    if (m_zoom.GetNumerator() == 0)
    {
        const Size real = Window::LogicToPixel(paper, MapMode(MAP_10TH_MM));
        if (real.Width() <= 0 || real.Height() <= 0)
            return Size(0, 0);
        const Fraction x(maximum.Width(), real.Width()), y(maximum.Height(), real.Height());
        // Compares by cross-multiplying in 64 bits. A real size of 800 by 1200 and a maximum of
        // 400 by 400 give 1/2 and 1/3; the smaller one yields 266 by 400.
        const bool useX = static_cast<long long>(x.GetNumerator()) * y.GetDenominator() <
                          static_cast<long long>(y.GetNumerator()) * x.GetDenominator();
        const Fraction r = useX ? x : y;
        return Size(
            static_cast<LONG>(static_cast<long long>(real.Width()) * r.GetNumerator() / r.GetDenominator()),
            static_cast<LONG>(static_cast<long long>(real.Height()) * r.GetNumerator() / r.GetDenominator()));
    }
    const Size zoomed = Window::LogicToPixel(paper, MapMode(MAP_10TH_MM, Point(0, 0), m_zoom, m_zoom));
    return Size(std::min(zoomed.Width(), maximum.Width()), std::min(zoomed.Height(), maximum.Height()));
}

void Preview::Paint(const Rectangle&)
{
    if (!m_curPage)
    {
        SetCurPage(m_curPageNumber);
        return;
    }
    GDIMetaFile& meta = m_curPage->metaFile;
    meta.WindStart();
    meta.SetHookHdl(Link::Create<&Preview::PaintActionHdl>(this));
    // Makes the first hook call act as if a map mode had just been set, so that scale and clip are
    // in place before the page's first action.
    m_lastAction = GDI_MAPMODE_ACTION;
    m_pageClipOn = FALSE;
    Window::Push();
    meta.Play(static_cast<Window*>(this));
    Window::Pop();
    meta.SetHookHdl(Link());
    meta.WindStart();
}

void Preview::ApplyMapMode()
{
    m_factor = m_zoom.GetNumerator() ? m_zoom : FitFactor();
    MapMode map = Window::GetMapMode();
    // Multiplies the map mode the window has now, so this may run only once for each map mode set;
    // a second run would apply the zoom twice.
    map.SetScaleX(map.GetScaleX() * m_factor);
    map.SetScaleY(map.GetScaleY() * m_factor);
    // Set before the origin is worked out, because PrinterToWindow measures in the scaled map
    // mode.
    Window::SetMapMode(map);
    const Printer& printer = *this;
    const Point offsetPx = printer.GetPageOffsetPixel();
    m_pageOffset = PrinterToWindow(Size(offsetPx.X(), offsetPx.Y()), m_factor);
    m_printableSize = PrinterToWindow(printer.GetOutputSizePixel(), m_factor);
    const Point startPx = printer.LogicToPixel(m_visibleStart);
    const Size start = PrinterToWindow(Size(startPx.X(), startPx.Y()), m_factor);
    map.SetOrigin(map.GetOrigin() +
                  Point(m_pageOffset.Width() - start.Width(), m_pageOffset.Height() - start.Height()));
    Window::SetMapMode(map);
}

void Preview::ApplyClip()
{
    const Printer& printer = *this;
    const Point startPx = printer.LogicToPixel(m_visibleStart);
    const Size start = PrinterToWindow(Size(startPx.X(), startPx.Y()), m_factor);
    const Point origin = Window::PixelToLogic(Point(0, 0));
    const Point topLeft(origin.X() + m_pageOffset.Width() - start.Width(),
                        origin.Y() + m_pageOffset.Height() - start.Height());
    Rectangle visible;
    if (m_printableSize.Width() > 0 && m_printableSize.Height() > 0)
        visible = Rectangle(topLeft, m_printableSize);
    Region clip(visible);
    if (m_pageClipOn)
        clip.Intersect(m_pageClip.GetBoundRect());
    Window::SetClipRegion(clip);
}

LONG Preview::PaintActionHdl(GDIMetaFile* metaFile)
{
    // The hook works one step behind: m_lastAction is the action already played, whose effect on
    // the window can now be read and changed, while next is the one about to play.
    MetaAction* next = metaFile->GetCurAction();
    if (m_lastAction == GDI_MAPMODE_ACTION)
    {
        ApplyMapMode();
        ApplyClip();
    }
    else if (m_lastAction == GDI_CLIPREG_ACTION)
    {
        // The page's action has replaced the window's clip. It is kept so that ApplyClip can
        // combine it with the printable area, now and after later map modes.
        m_pageClip = Window::GetClipRegion();
        m_pageClipOn = Window::IsClipRegion();
        ApplyClip();
    }
    const Printer& printer = *this;
    if (printer.GetColorCount() <= 2)
    {
        if (m_lastAction == GDI_PEN_ACTION)
        {
            Pen pen = Window::GetPen();
            pen.SetColor(ColorToGray(pen.GetColor()));
            Window::SetPen(pen);
        }
        else if (m_lastAction == GDI_FILLBRUSH_ACTION)
        {
            Brush brush = Window::GetFillInBrush();
            brush.SetColor(ColorToGray(brush.GetColor()));
            brush.SetFillColor(ColorToGray(brush.GetFillColor()));
            Window::SetFillInBrush(brush);
        }
        else if (m_lastAction == GDI_FONT_ACTION)
        {
            Font font = Window::GetFont();
            font.SetColor(ColorToGray(font.GetColor()));
            font.SetFillColor(ColorToGray(font.GetFillColor()));
            Window::SetFont(font);
        }
    }
    m_lastAction = next ? next->GetType() : 0;
    return 0;
}
