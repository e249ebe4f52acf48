// A window that shows one page of a document as it will print. The application draws the page
// on the preview's printer half as it draws on a printer; the preview records it through a
// one-page job named PRINTER_PREVIEW_JOBNAME into its page cache (the printer half's page queue)
// and plays it scaled into the window.
#pragma once

#include "gui/app/Window.h"
#include "gui/dialogs/Printer.h"
#include "tools/containers/Fraction.h"

// The grey of a colour for a two-colour printer: each product divided on its own.
Color ColorToGray(const Color& color);

class Preview : public Window, public Printer
{
public:
    Preview(Window* parent, USHORT style = 0);
    ~Preview() override;

    void Paint(const Rectangle& rect) override;
    void InsertNewPage(PageMetaFile* page) override;
    virtual LONG RequestPage();
    void SetPageQueueSize(USHORT n) override;

    void SetCurPage(USHORT n);
    USHORT GetCurPage() const { return m_curPageNumber; }
    // The number of the page being requested, 0 outside a request.
    USHORT GetRequestedPage() const { return m_requestedPage; }
    Printer& GetPrinter() { return *this; }
    void SetZoom(const Fraction& zoom) { m_zoom = zoom; }
    const Fraction& GetZoom() const { return m_zoom; }
    void SetVisibleStart(const Point& start) { m_visibleStart = start; }
    const Point& GetVisibleStart() const { return m_visibleStart; }
    void SetRequestPageHdl(const Link& link) { m_requestPageHdl = link; }
    Size GetVisibleSize() const;
    Size CalcWindowSizePixel(const Size& maximum) const;
    const PageMetaFile* GetShownPage() const { return m_curPage; }

private:
    LONG PaintActionHdl(GDIMetaFile* metaFile);
    Fraction FitFactor() const;
    // Printer pixels to window logical units through tenths of a millimetre at scale z.
    Size PrinterToWindow(const Size& printerPixels, const Fraction& z) const;
    void ApplyMapMode();
    void ApplyClip();

    PageMetaFile* m_curPage = nullptr;
    Point m_visibleStart;
    Size m_paperSize;
    Size m_pageOffset;
    Size m_printableSize;
    Region m_pageClip;
    Fraction m_zoom = Fraction(0, 1);
    Fraction m_factor = Fraction(1, 1);
    USHORT m_requestedPage = 0;
    USHORT m_curPageNumber = 1;
    USHORT m_lastAction = 0;
    BYTE m_pageClipOn = FALSE;
    Link m_requestPageHdl;
};
