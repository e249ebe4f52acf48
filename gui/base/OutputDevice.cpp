// OutputDevice state: attributes, the presentation space's life, clipping and the attribute
// stack.
#include "gui/base/OutputDevice.h"

#include "os2/pm/WinDrag.h"

#include "gui/base/DeviceMaps.h"
#include "gui/base/GDIMetaFile.h"
#include "gui/base/LuData.h"
#include "gui/base/PSCache.h"
#include "gui/base/RealizedFont.h"
#include "gui/base/ResourceData.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinDrag.h"
#include "tools/containers/Container.h"

#include <cctype>
#include <cstdlib>
#include <vector>

// Keeps a device's drawing attributes and carries them into the Gpi presentation space (PS) it
// draws through. A setter such as SetPen records its action for the metafile chain, stores the
// value and calls a Select method, which derives device values when told to recompute and writes
// them if a PS is held. AcquirePS gets the PS on demand by device kind and brings pen, fill brush,
// font state and clipping into line with it, so attributes set earlier still take effect.
// ReleasePS gives the PS back but keeps the attributes. Push and Pop save the attributes and put
// them back through the same setters with recording switched off.
struct OutputDevice::SavedState
{
    Pen pen;
    Font font;
    Brush fillBrush;
    Brush backgroundBrush;
    MapMode mapMode;
    RasterOp rasterOp;
    Region region;
    BYTE clip;
};

namespace
{
// SetRasterOp uses fg for both the foreground and the background mix, and keeps blit apart in
// m_blitOp.
struct MixSet
{
    LONG fg;
    LONG blit;
};

// An operation without a case leaves m untouched and gives FALSE, so SetRasterOp returns before it
// changes any mix.
BOOL MixesOf(RasterOp op, MixSet& m)
{
    switch (op)
    {
    case ROP_OVERPAINT:
        m = {FM_OVERPAINT, ROP_SRCCOPY};
        return TRUE;
    case ROP_INVERT:
        m = {FM_INVERT, ROP_DSTINVERT};
        return TRUE;
    case ROP_AND:
        m = {FM_AND, ROP_SRCAND};
        return TRUE;
    case ROP_OR:
        m = {FM_OR, ROP_SRCPAINT};
        return TRUE;
    case ROP_XOR:
        m = {FM_XOR, ROP_SRCINVERT};
        return TRUE;
    case ROP_NOTXOR:
        m = {FM_NOTXORSRC, 0x99};
        return TRUE;
    default:
        return FALSE;
    }
}

// Returns a reference to the owning pointer, so GetDeviceFontList can create the list in place on
// first use, whether or not the global record exists.
std::unique_ptr<DeviceFontList>& GlobalDeviceFonts()
{
    // The list that windows and virtual devices share; lives in the library's global record.
    static auto* fallback = new std::unique_ptr<DeviceFontList>; // kept to the end of the process
    LUDATA* d = GetLUData();
    return d ? d->fonts.deviceFonts : *fallback;
}
} // namespace

// Pen and brush values are not derived here: m_pending starts at 1, which makes the first
// AcquirePS compute them once a PS and its resolution are known.
OutputDevice::OutputDevice()
{
    m_resolution = gfx::GetMapGlobals().screen;
    if (LUDATA* d = GetLUData(); d && d->appFont)
        m_font = *d->appFont;
}

OutputDevice::~OutputDevice()
{
    // Metafiles still recording stop now rather than keep a device that is gone.
    while (GDIMetaFile* head = m_metaFile)
    {
        head->Stop();
        // Stop normally unlinks the metafile. If the head is still the same, it is skipped by
        // hand, so the loop moves on with each pass and ends.
        if (m_metaFile == head)
            m_metaFile = head->ImplGetNext();
    }
    // So do paused ones, which would otherwise resume into it.
    for (const std::shared_ptr<GDIMetaFile*>& slot : std::vector(m_suspendedRecorders))
        if (GDIMetaFile* paused = *slot; paused && paused->ImplIsSuspendedOn(this))
            paused->Stop();
    // The loop above walks a copy of the vector, so a Stop that changes the member cannot disturb
    // the iteration; whatever slots remain are dropped here.
    m_suspendedRecorders.clear();
    // States left by a Push without its Pop go with the device.
    if (m_savedStates)
    {
        // The container holds untyped pointers, so each one is cast back to SavedState before
        // delete; otherwise the pens, fonts and regions inside would not be destroyed.
        while (m_savedStates->Count())
            delete static_cast<SavedState*>(m_savedStates->Remove(m_savedStates->Count() - 1));
        delete m_savedStates;
    }
    FreeDevFontCache();
    // A realized font goes back to the list it came from, so this has to happen before the
    // printer's own list is deleted below.
    if (m_realizedFont)
        GetRealizedFontList()->Release(m_realizedFont);
    m_realizedFont = nullptr;
    delete m_printerRealizedFonts;
    delete m_printerFonts;
}

// Takes over the caller's reference on both paths: the action is released here when nothing
// records, or handed to the chain. A null action is tolerated, and the result still tells the
// caller whether to skip drawing.
BOOL OutputDevice::ImplRecordAction(MetaAction* action) const
{
    if (!m_metaFile)
    {
        if (action)
            action->Release();
        return FALSE;
    }
    // An action that could not be built is left out; the device still only records.
    if (action)
        m_metaFile->AddGDIAction(action);
    return m_recordOnly;
}

void OutputDevice::ImplMapModeChanged()
{
    // The pen width and the clip region are in logic units: bring them over to the new mapping.
    SelectPen(TRUE);
    // The font's match depends on the mapping too, so both state bits are set rather than just the
    // one SelectFont(FALSE) adds.
    m_fontState = 3;
    if (m_clip)
        SelectClipRegion();
}

void OutputDevice::QueryDeviceResolution(HPS ps, DeviceResolution& resolution)
{
    // Without a PS there is no device to ask, so the screen's figures stand in.
    if (!ps)
    {
        resolution = gfx::GetMapGlobals().screen;
        return;
    }
    LONG caps[2] = {};
    const HDC dc = GpiQueryDevice(ps);
    DevQueryCaps(dc, CAPS_VERTICAL_RESOLUTION, 2, caps);
    // The device reports pixels per metre; with 39.37 inches to the metre this gives pixels per
    // inch, rounded down. For example, 3780 * 100 / 3937 gives 96.
    resolution.y = caps[0] * 100 / 3937;
    resolution.x = caps[1] * 100 / 3937;
    DevQueryCaps(dc, CAPS_HORIZONTAL_FONT_RES, 2, caps);
    resolution.fontX = caps[0];
    resolution.fontY = caps[1];
}

BOOL OutputDevice::ImplOpenPrinterDC() const
{
    if (!m_printer)
        return FALSE;
    // These strings must outlive the DevOpenDC calls below, because dop holds bare pointers into
    // them.
    const String queue = m_printer->GetQueueName();
    const String driver = m_printer->GetDriverName();
    const String file = m_printer->GetPrintFileName();
    DEVOPENSTRUC dop{};
    dop.pszLogAddress = queue.GetStr();
    dop.pszDriverName = driver.GetStr();
    dop.pdriv = const_cast<void*>(m_printer->GetDriverData());
    dop.pszDataType = "PM_Q_RAW";
    auto* self = const_cast<OutputDevice*>(this);
    // An information context answers queries but prints nothing. It is used outside a print job,
    // and also during one when pages are queued and this printer is not the one playing them.
    const bool info = !m_printer->IsPrinting() ||
                      (m_printer->GetPageQueueSize() != 0 && !m_printer->IsPlayingQueuedPages());
    if (info)
    {
        // The count 4 tells DevOpenDC to read the first four DEVOPENSTRUC fields, up to
        // pszDataType. The job's call below passes 7, so that the comment and the queue processor
        // parameters are read as well.
        self->m_hdc = DevOpenDC(0, OD_INFO, "*", 4, &dop, 0);
        return self->m_hdc != 0;
    }
    LONG type = OD_QUEUED;
    if (m_printer->IsPrintingToFile())
    {
        // Printing to a file bypasses the spooler queue, and the file name takes the queue's place
        // as the logical address.
        type = OD_DIRECT;
        dop.pszLogAddress = file.GetStr();
    }
    // The comment: the leading run of letters, digits and '-' of the application's title.
    String title;
    char comment[33] = {};
    if (m_printer->GetApplicationTitle(title))
    {
        USHORT n = 0;
        // At most 32 characters are copied into the zeroed 33-byte buffer, so it stays terminated.
        // A title "Report-7 (draft)" gives "Report-7"; one that starts with another character
        // gives an empty comment.
        while (n < title.Len() && n < 32)
        {
            const unsigned char c = static_cast<unsigned char>(title[n]);
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
                break;
            comment[n] = static_cast<char>(c);
            ++n;
        }
        dop.pszComment = comment;
    }
    // The queue processor makes the copies: a count of 3 is passed as "COP=3".
    String params("COP=");
    params += static_cast<USHORT>(m_printer->GetCopyCount());
    dop.pszQueueProcParams = params.GetStr();
    self->m_hdc = DevOpenDC(0, type, "*", 7, &dop, 0);
    return self->m_hdc != 0;
}

// Callable from const methods, since getting a PS does not change what the device looks like to
// its user. With a PS already held it returns at once and selects nothing again.
BOOL OutputDevice::AcquirePS() const
{
    if (m_ps)
        return TRUE;
    auto* self = const_cast<OutputDevice*>(this);
    SIZEL size{0, 0};
    switch (m_outDevType)
    {
    case OUTDEV_WINDOW:
        // A PS handed in from outside takes precedence over the cache, and ReleasePS recognises it
        // by comparing the handles.
        if (m_foreignPS)
            m_ps = m_foreignPS;
        else if (PSCache* cache = GetPSCache())
        {
            LUDATA* d = GetLUData();
            // The running-drag flag lets the cache choose the kind of PS; ReleasePS learns from
            // Forget which release call matches it.
            m_ps = cache->GetWindowPS(self, ImplGetWindowHandle(), d && d->drag.dragRunning);
        }
        self->ImplSetResolution(gfx::GetMapGlobals().screen);
        break;
    case OUTDEV_VIRDEV:
        if (m_hdc)
            m_ps = GpiCreatePS(0, m_hdc, &size, GPIA_ASSOC | GPIT_MICRO | PU_PELS);
        break;
    case OUTDEV_PRINTER:
        if (ImplOpenPrinterDC())
        {
            m_ps = GpiCreatePS(0, m_hdc, &size, GPIA_ASSOC | PU_PELS);
            if (!m_ps)
            {
                // The DC is closed again when no PS can be made on it, so the next attempt starts
                // afresh without leaking a context.
                DevCloseDC(m_hdc);
                self->m_hdc = 0;
            }
        }
        break;
    default:
        return FALSE;
    }
    if (!m_ps)
        return FALSE;
    // The resolution has to be in place before the Select calls below, because pen width and
    // clipping are converted through the mapping.
    if (m_outDevType != OUTDEV_WINDOW)
    {
        DeviceResolution res;
        QueryDeviceResolution(m_ps, res);
        self->ImplSetResolution(res);
    }
    // Switches the PS to RGB colour values, which the pen and brush bundles rely on when they
    // store RGB numbers as colours.
    GpiCreateLogColorTable(m_ps, 0, LCOLF_RGB, 0, 0, nullptr);
    // While m_pending is set, on the first PS or after SetForeignPS took one back, device values
    // are derived anew. Otherwise the stored ones are written to the new PS. A font set through
    // SetFont has its colours already, so it is merely marked for selection.
    const BOOL pending = m_pending;
    self->SelectPen(pending);
    self->SelectFillBrush(pending);
    self->SelectFont(pending && !m_fontSet);
    self->SelectClipRegion();
    GpiSetMix(m_ps, m_fgMix);
    m_pending = 0;
    return TRUE;
}

// A foreign PS belongs to its giver, so it is neither released nor dropped here.
void OutputDevice::ReleasePS()
{
    if (m_foreignPS && m_ps == m_foreignPS)
        return;
    if (m_ps)
    {
        switch (m_outDevType)
        {
        case OUTDEV_WINDOW:
        {
            PSCache* cache = GetPSCache();
            // A PS obtained for dragging must go back through DrgReleasePS, an ordinary window PS
            // through WinReleasePS.
            if (cache && cache->Forget(this))
                DrgReleasePS(m_ps);
            else
                WinReleasePS(m_ps);
            break;
        }
        case OUTDEV_PRINTER:
            // The PS is detached and destroyed before its DC is closed, as the DC must not go
            // while a PS is still associated with it.
            GpiAssociate(m_ps, 0);
            GpiDestroyPS(m_ps);
            DevCloseDC(m_hdc);
            m_hdc = 0;
            delete m_printerFonts;
            m_printerFonts = nullptr;
            delete m_printerRealizedFonts;
            m_printerRealizedFonts = nullptr;
            m_fontState = 3;
            // The realized font lived in the printer's list deleted just above, so the pointer is
            // cleared and the state asks for a new match.
            m_realizedFont = nullptr;
            if (m_printerPattern)
            {
                GpiDeleteBitmap(m_printerPattern);
                m_printerPattern = 0;
            }
            break;
        case OUTDEV_VIRDEV:
            // The bitmap is taken out of the PS first, leaving it free for use elsewhere. The DC
            // stays open, so AcquirePS can create another PS on it.
            GpiSetBitmap(m_ps, 0);
            GpiAssociate(m_ps, 0);
            GpiDestroyPS(m_ps);
            break;
        default:
            break;
        }
        // Clip region and path went with the PS; without this reset the next SelectClipRegion
        // would try to remove them from a PS that has none.
        m_regionInPS = m_pathInPS = 0;
    }
    m_ps = 0;
    FreeDevFontCache();
}

// Printers have their own list, which ReleasePS deletes with the PS; other devices share one. Fill
// needs a PS, so null comes back when none can be had.
DeviceFontList* OutputDevice::GetDeviceFontList()
{
    if (!AcquirePS())
        return nullptr;
    DeviceFontList* list = nullptr;
    if (m_outDevType == OUTDEV_PRINTER)
    {
        if (!m_printerFonts)
            m_printerFonts = new DeviceFontList;
        list = m_printerFonts;
    }
    else
    {
        std::unique_ptr<DeviceFontList>& shared = GlobalDeviceFonts();
        if (!shared)
            shared.reset(new DeviceFontList);
        list = shared.get();
    }
    list->Fill(m_ps, m_outDevType);
    return list;
}

void OutputDevice::SelectPen(BOOL recompute)
{
    if (recompute)
    {
        // The width is converted by the horizontal factor alone, and the sign is dropped because a
        // mirrored mapping can make it negative.
        m_penWidth = std::abs(LogicToPixel(Size(static_cast<LONG>(m_pen.GetWidth()), 0)).Width());
        m_penColor = ColorToRGB(m_pen.GetColor());
        m_penNull = 0;
        switch (m_pen.GetStyle())
        {
        case PEN_NULL:
            m_lineType = LINETYPE_INVISIBLE;
            m_penNull = 1;
            break;
        case PEN_DOT:
            m_lineType = LINETYPE_DOT;
            break;
        case PEN_DASH:
            m_lineType = LINETYPE_SHORTDASH;
            break;
        case PEN_DASHDOT:
            m_lineType = LINETYPE_DASHDOT;
            break;
        default:
            m_lineType = LINETYPE_SOLID;
            break;
        }
    }
    if (!m_ps)
        return;
    LINEBUNDLE lb{};
    lb.lColor = static_cast<LONG>(m_penColor);
    // The geometric width is one less than the pixel width: 5 pixels give 4, and both 1 and 0 give
    // 0.
    lb.lGeomWidth = m_penWidth > 0 ? m_penWidth - 1 : 0;
    lb.usType = static_cast<USHORT>(m_lineType);
    const bool wide = m_penWidth > 1;
    lb.usEnd = wide ? LINEEND_ROUND : LINEEND_FLAT;
    lb.usJoin = wide ? LINEJOIN_ROUND : LINEJOIN_BEVEL;
    GpiSetAttrs(m_ps, PRIM_LINE, LBB_COLOR | LBB_GEOM_WIDTH | LBB_TYPE | LBB_END | LBB_JOIN, 0, &lb);
}

// The brush bitmap is tagged in the PS with the local set id 13. Gpi does not let a set id go
// while it is selected, nor a bitmap while it is tagged, so the order is: select set 0, delete the
// id, then delete the bitmap.
void OutputDevice::SelectFillBrush(BOOL recompute)
{
    const bool bitmapBrush = m_fillBrush.GetStyle() == BRUSH_BITMAP && !(!m_fillBrush.GetBitmap());
    if (recompute)
    {
        m_pattern = BrushStyleToPattern(m_fillBrush);
        GetBrushRGB(m_fillBrush, m_brushColor, m_brushFillColor);
        m_brushTransparent = m_fillBrush.IsTransparent() ? 1 : 0;
        if (m_outDevType == OUTDEV_PRINTER && m_printerPattern)
        {
            if (m_ps && GpiQueryPatternSet(m_ps) == 13)
            {
                GpiSetPatternSet(m_ps, 0);
                GpiDeleteSetId(m_ps, 13);
            }
            GpiDeleteBitmap(m_printerPattern);
            m_printerPattern = 0;
        }
        // A printer needs a copy of the brush bitmap made for its own device context, so this can
        // be done while a PS is held. The device owns the copy and deletes it on the next
        // recompute or in ReleasePS.
        if (m_outDevType == OUTDEV_PRINTER && m_ps && m_fillBrush.GetStyle() == BRUSH_BITMAP &&
            !!m_fillBrush.GetBitmap())
            m_printerPattern =
                Bitmap::GetDeviceBitmap(m_fillBrush.GetBitmap().ImplGetData()->handle, GpiQueryDevice(m_ps));
    }
    if (!m_ps)
        return;
    if (GpiQueryPatternSet(m_ps) == 13)
    {
        GpiSetPatternSet(m_ps, 0);
        GpiDeleteSetId(m_ps, 13);
    }
    ULONG mask = ABB_COLOR | ABB_BACK_MIX_MODE | ABB_SYMBOL;
    AREABUNDLE ab{};
    ab.lColor = static_cast<LONG>(m_brushColor);
    ab.usSymbol = m_pattern;
    if (bitmapBrush)
    {
        const BitmapData* data = m_fillBrush.GetBitmap().ImplGetData();
        const HBITMAP hbm = m_printerPattern ? m_printerPattern : data->handle;
        // ABB_SET joins the mask when tagging succeeds. On failure the PS stays on set 0 and the
        // area is filled with the plain pattern symbol.
        if (GpiSetBitmapId(m_ps, hbm, 13))
        {
            ab.usSet = 13;
            mask |= ABB_SET;
        }
    }
    // A transparent brush leaves the pixels between the pattern's dots alone, so no background
    // colour is sent.
    if (m_brushTransparent)
        ab.usBackMixMode = BM_LEAVEALONE;
    else
    {
        ab.usBackMixMode = static_cast<USHORT>(m_bgMix);
        ab.lBackColor = static_cast<LONG>(m_brushFillColor);
        mask |= ABB_BACK_COLOR;
    }
    GpiSetAttrs(m_ps, PRIM_AREA, mask, 0, &ab);
}

// Nothing is written to the PS here. The state bits leave work for RealizeFont: recomputing sets
// both, while a mere change of PS adds the lowest bit and keeps the other.
void OutputDevice::SelectFont(BOOL recompute)
{
    if (recompute)
    {
        m_fontState = 3;
        m_fontColor = ColorToRGB(m_font.GetColor());
        m_fontFillColor = ColorToRGB(m_font.GetFillColor());
        // Presentation parameters of control windows come with the window system.
        (void)ImplIsControlWindow();
    }
    else
        m_fontState |= 1;
}

// Rebuilds the PS clipping from m_clipRegion: the old region and path are removed first, then a
// rectangle becomes a Gpi region and a polygon a clip path. Without a PS nothing happens, and
// AcquirePS calls it later.
void OutputDevice::SelectClipRegion()
{
    if (!m_ps)
        return;
    if (m_regionInPS)
    {
        // Selecting region 0 hands back the previous handle, which must be deselected before it
        // can be destroyed.
        HRGN old = 0;
        GpiSetClipRegion(m_ps, 0, &old);
        if (old)
            GpiDestroyRegion(m_ps, old);
        m_regionInPS = 0;
    }
    if (m_pathInPS)
    {
        GpiSetClipPath(m_ps, 0, SCP_RESET);
        m_pathInPS = 0;
    }
    if (!m_clip)
        return;
    const Rectangle* limit = m_clipRegion.GetClipRect();
    Rectangle limitPx;
    bool emptyLimit = false;
    if (limit)
    {
        if (limit->IsEmpty())
            emptyLimit = true;
        else
        {
            limitPx = m_mapping ? LogicToPixel(*limit) : *limit;
            // A mirrored mapping can swap the edges, so they are put in order before being used as
            // limits.
            limitPx.Justify();
        }
    }
    auto selectRegion = [&](const RECTL& r)
    {
        const HRGN rgn = GpiCreateRegion(m_ps, 1, &r);
        HRGN old = 0;
        GpiSetClipRegion(m_ps, rgn, &old);
        m_regionInPS = 1;
    };
    auto pathOf = [&](const Polygon& poly)
    {
        const USHORT n = poly.GetSize();
        // An empty polygon has no first point to move to, so it adds nothing to the path.
        if (n == 0)
            return;
        POINTL first{poly.GetPoint(0).X(), PmY(poly.GetPoint(0).Y())};
        // Each polygon starts with a move of its own, which makes it a separate figure instead of
        // joining it to the previous one.
        GpiMove(m_ps, &first);
        std::vector<POINTL> pts;
        for (USHORT i = 0; i < n; ++i)
            pts.push_back({poly.GetPoint(i).X(), PmY(poly.GetPoint(i).Y())});
        GpiPolyLine(m_ps, static_cast<LONG>(pts.size()), pts.data());
    };
    const RegionType type = m_clipRegion.GetType();
    if (type == REGION_NULL || emptyLimit)
    {
        // An empty rectangle clips everything away. Selecting no region would do the opposite and
        // let all drawing through.
        selectRegion(RECTL{0, 0, 0, 0});
        return;
    }
    if (type == REGION_RECTANGLE)
    {
        Rectangle r = m_mapping ? LogicToPixel(*m_clipRegion.GetRectangle()) : *m_clipRegion.GetRectangle();
        r.Justify();
        if (limit)
            r.Intersection(limitPx);
        if (r.IsEmpty())
        {
            selectRegion(RECTL{0, 0, 0, 0});
            return;
        }
        // PM counts y upwards and leaves out the right and top edges, while Rectangle includes all
        // four. With a height of 100, (10,20)-(19,29) becomes left 10, bottom 70, right 20, top
        // 80, which is again 10 by 10 pixels.
        selectRegion(RECTL{r.Left(), m_height - r.Bottom() - 1, r.Right() + 1, m_height - r.Top()});
        return;
    }
    GpiBeginPath(m_ps, 1);
    if (type == REGION_POLYGON)
    {
        Polygon poly = m_mapping ? LogicToPixel(*m_clipRegion.GetPolygon()) : *m_clipRegion.GetPolygon();
        if (limit)
            poly.Clip(limitPx, TRUE);
        pathOf(poly);
    }
    else
    {
        PolyPolygon pp =
            m_mapping ? LogicToPixel(*m_clipRegion.GetPolyPolygon()) : *m_clipRegion.GetPolyPolygon();
        if (limit)
            pp.Clip(limitPx);
        for (USHORT i = 0; i < pp.Count(); ++i)
            pathOf(pp[i]);
    }
    GpiEndPath(m_ps);
    // SCP_AND intersects with the current clip path, hence the reset at the start. With the
    // alternate rule an area covered by two of the polygons is left out, so inner polygons make
    // holes.
    GpiSetClipPath(m_ps, 1, SCP_AND | SCP_ALTERNATE);
    m_pathInPS = 1;
}

void OutputDevice::SetPen(const Pen& pen)
{
    // The result of recording is ignored on purpose of the state: even a device that only records
    // keeps its current pen, so later queries and Push see the right one.
    ImplRecord<GDIPenAct>(pen);
    m_pen = pen;
    SelectPen(TRUE);
}

void OutputDevice::SetFont(const Font& font)
{
    ImplRecord<GDIFontAct>(font);
    // An equal font is recorded but not applied, which saves a new match; the mark of a font set
    // by the program then stays as it was.
    if (m_font == font)
        return;
    m_font = font;
    SelectFont(TRUE);
    m_fontSet = 1;
}

void OutputDevice::SetFillInBrush(const Brush& brush)
{
    ImplRecord<GDIFillBrAct>(brush);
    m_fillBrush = brush;
    SelectFillBrush(TRUE);
}

void OutputDevice::SetBackgroundBrush(const Brush& brush)
{
    ImplRecord<GDIBackBrushAct>(brush);
    m_backgroundBrush = brush;
    // Presentation parameters of control windows come with the window system.
    m_backgroundSet = 1;
}

void OutputDevice::SetRasterOp(RasterOp rasterOp)
{
    // The operation is recorded before it is checked, so an unknown one reaches the metafile
    // although the device ignores it.
    ImplRecord<GDIRasterOpAct>(rasterOp);
    MixSet m;
    if (!MixesOf(rasterOp, m))
        return;
    m_rasterOp = rasterOp;
    m_fgMix = m.fg;
    m_bgMix = m.fg;
    m_blitOp = m.blit;
    if (!m_ps)
        return;
    GpiSetMix(m_ps, m_fgMix);
    // Transparent brushes and fonts keep their background mix, because overwriting it would make
    // their background visible.
    if (!m_brushTransparent)
    {
        AREABUNDLE ab{};
        ab.usBackMixMode = static_cast<USHORT>(m_bgMix);
        GpiSetAttrs(m_ps, PRIM_AREA, ABB_BACK_MIX_MODE, 0, &ab);
    }
    if (!m_font.IsTransparent())
    {
        CHARBUNDLE cb{};
        cb.usBackMixMode = static_cast<USHORT>(m_bgMix);
        GpiSetAttrs(m_ps, PRIM_CHAR, CBB_BACK_MIX_MODE, 0, &cb);
    }
}

void OutputDevice::SetClipRegion()
{
    ImplRecord<GDIClipRegionAct>();
    m_clip = 0;
    m_clipRegion = Region();
    SelectClipRegion();
}

void OutputDevice::SetClipRegion(const Region& region)
{
    ImplRecord<GDIClipRegionAct>(region);
    m_clipRegion = region;
    m_clip = 1;
    SelectClipRegion();
}

void OutputDevice::MoveClipRegion(LONG dx, LONG dy)
{
    ImplRecord<GDIMoveClipRegionAct>(dx, dy);
    // Without clipping there is nothing to move, though the action has been recorded.
    if (!m_clip)
        return;
    m_clipRegion.Move(dx, dy);
    SelectClipRegion();
}

void OutputDevice::IntersectClipRegion(const Rectangle& rect)
{
    ImplRecord<GDIIntersectClipRegionAct>(rect);
    if (m_clip)
        m_clipRegion.Intersect(rect);
    else
    {
        // An unclipped device counts as unbounded here, so the intersection is the rectangle
        // itself.
        m_clipRegion = Region(rect);
        m_clip = 1;
    }
    SelectClipRegion();
}

// Without clipping the answer is the whole output area in logic units. With pixel mapping, 640 by
// 480 gives (0,0)-(639,479); a zero extent gives RECT_EMPTY instead of an edge before the start.
Region OutputDevice::GetClipRegion() const
{
    if (m_clip)
        return m_clipRegion;
    const Point topLeft = PixelToLogic(Point(0, 0));
    const Size size = PixelToLogic(GetOutputSizePixel());
    Rectangle r(topLeft.X(), topLeft.Y(), size.Width() ? topLeft.X() + size.Width() - 1 : RECT_EMPTY,
                size.Height() ? topLeft.Y() + size.Height() - 1 : RECT_EMPTY);
    return Region(r);
}

void OutputDevice::Push()
{
    ImplRecord<GDIPushAct>();
    // In metafile PS mode Gpi keeps the stack itself, and Pop takes the same branch, so the mode
    // must not change between a Push and its Pop.
    if (m_metaFilePS)
    {
        if (m_ps)
            GpiSavePS(m_ps);
        return;
    }
    if (!m_savedStates)
        m_savedStates = new Container(0x3FF0, 16, 16);
    m_savedStates->Insert(new SavedState{m_pen, m_font, m_fillBrush, m_backgroundBrush, GetMapMode(),
                                         m_rasterOp, m_clipRegion, m_clip},
                          m_savedStates->Count());
}

void OutputDevice::Pop()
{
    ImplRecord<GDIPopAct>();
    if (m_metaFilePS)
    {
        if (m_ps)
            GpiRestorePS(m_ps, -1);
        return;
    }
    if (!m_savedStates || m_savedStates->Count() == 0)
        return;
    auto* s = static_cast<SavedState*>(m_savedStates->Remove(m_savedStates->Count() - 1));
    GDIMetaFile* recording = m_metaFile;
    // The pop action is already recorded and a replay restores the state by itself, so the setters
    // below must not record their changes as well.
    m_metaFile = nullptr;
    // Objects are set again unless they are the very same shared data.
    if (s->pen.ImplGetData() != m_pen.ImplGetData())
        SetPen(s->pen);
    if (s->font.ImplGetData() != m_font.ImplGetData())
        SetFont(s->font);
    if (s->fillBrush.ImplGetData() != m_fillBrush.ImplGetData())
        SetFillInBrush(s->fillBrush);
    if (s->backgroundBrush.ImplGetData() != m_backgroundBrush.ImplGetData())
        SetBackgroundBrush(s->backgroundBrush);
    // The map mode comes back before the clip region, whose logic coordinates have to be converted
    // with the restored mapping.
    if (!(s->mapMode == GetMapMode()))
        SetMapMode(s->mapMode);
    if (s->rasterOp != m_rasterOp)
        SetRasterOp(s->rasterOp);
    // A saved region is set without comparing. If the saved state had no clipping, the current one
    // is removed where present.
    if (s->clip)
        SetClipRegion(s->region);
    else if (m_clip)
        SetClipRegion();
    m_metaFile = recording;
    delete s;
    if (m_savedStates->Count() == 0)
    {
        delete m_savedStates;
        m_savedStates = nullptr;
    }
}

// Records follow each other in the order of the flag bits, so each one must be read before the
// next can be found. Flags of 0x12, for example, mean a background brush followed by a map mode.
BOOL OutputDevice::ReadResourceData(const BYTE* data, ULONG size)
{
    gfx::ResourceReader reader(data, size);
    USHORT flags = 0;
    if (!reader.Word(flags))
        return FALSE;
    Pen pen;
    Brush background, fill;
    Font font;
    MapMode mapMode;
    // Everything is read before anything is applied.
    auto embedded = [&](auto& object)
    {
        gfx::ResourceHeader header;
        const BYTE* own = nullptr;
        ULONG ownSize = 0;
        return reader.Embedded(header, own, ownSize) &&
               object.ReadResourceData(own, header.totalSize - gfx::kResourceHeaderSize);
    };
    if ((flags & 0x01) && !embedded(pen))
        return FALSE;
    if ((flags & 0x02) && !embedded(background))
        return FALSE;
    if ((flags & 0x04) && !embedded(fill))
        return FALSE;
    if ((flags & 0x08) && !embedded(font))
        return FALSE;
    if ((flags & 0x10) && !embedded(mapMode))
        return FALSE;
    if (flags & 0x01)
        SetPen(pen);
    if (flags & 0x02)
        SetBackgroundBrush(background);
    if (flags & 0x04)
        SetFillInBrush(fill);
    if (flags & 0x08)
        SetFont(font);
    if (flags & 0x10)
        SetMapMode(mapMode);
    return TRUE;
}
