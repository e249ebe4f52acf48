/*
 * Keeps an off-screen image in a bitmap selected into a presentation space on a memory device
 * context. InitDevice ends either with an erased 1 x 1 bitmap or with both handles at 0, and later
 * calls test GetPS to tell which. A resize swaps in a new bitmap while the context and space stay.
 * PM refuses to delete a bitmap that is still selected, so the order of selecting and deleting
 * matters.
 */
#include "gui/base/VirtualDevice.h"

#include "gui/base/DeviceMaps.h"
#include "os2/gpi/Gpi.h"

#include <algorithm>

namespace
{
HDC OpenMemoryDC()
{
    DEVOPENSTRUC dop{};
    dop.pszDriverName = "DISPLAY";
    return DevOpenDC(0, OD_MEMORY, "*", 2, &dop, 0);
}
} // namespace

VirtualDevice::VirtualDevice()
{
    InitDevice();
}

VirtualDevice::VirtualDevice(const OutputDevice&)
{
    InitDevice();
}

VirtualDevice::~VirtualDevice()
{
    // The space is associated with the context, so it goes first; closing the context then
    // releases the bitmap for deletion.
    ReleasePS();
    if (m_hdc)
        DevCloseDC(m_hdc);
    if (m_bitmap)
        GpiDeleteBitmap(m_bitmap);
}

HBITMAP VirtualDevice::CreateCompatibleBitmap(LONG width, LONG height) const
{
    // The defaults stand if the query fails. No initial data is passed, so the pixels are
    // undefined until drawn.
    LONG caps[2] = {1, 24};
    DevQueryCaps(m_hdc, CAPS_COLOR_PLANES, 2, caps);
    BITMAPINFOHEADER2 h{};
    h.cbFix = sizeof h;
    h.cx = static_cast<ULONG>(width);
    h.cy = static_cast<ULONG>(height);
    h.cPlanes = static_cast<USHORT>(caps[0]);
    h.cBitCount = static_cast<USHORT>(caps[1]);
    return GpiCreateBitmap(GetPS(), &h, 0, nullptr, nullptr);
}

void VirtualDevice::InitDevice()
{
    m_outDevType = OUTDEV_VIRDEV;
    m_width = m_height = 1;
    m_hdc = OpenMemoryDC();
    if (m_hdc && AcquirePS())
    {
        m_bitmap = CreateCompatibleBitmap(1, 1);
        if (m_bitmap && GpiSetBitmap(GetPS(), m_bitmap) != HBM_ERROR)
        {
            EraseArea(1, 1);
            return;
        }
    }
    // No PS: every later drawing call finds none.
    ReleasePS();
    if (m_bitmap)
        GpiDeleteBitmap(m_bitmap);
    if (m_hdc)
        DevCloseDC(m_hdc);
    m_hdc = 0;
    m_bitmap = 0;
}

void VirtualDevice::EraseArea(LONG width, LONG height)
{
    const Brush& brush = GetBackgroundBrush();
    if (brush.GetStyle() == BRUSH_NULL || !GetPS())
        return;
    const HPS ps = GetPS();
    ULONG color = 0, fill = 0;
    GetBrushRGB(brush, color, fill);
    const ULONG mask = ABB_COLOR | ABB_BACK_COLOR | ABB_BACK_MIX_MODE | ABB_SYMBOL;
    // The attributes named in the mask are put back at the end, so an erase does not disturb the
    // area settings in use.
    AREABUNDLE saved{};
    GpiQueryAttrs(ps, PRIM_AREA, mask, &saved);
    AREABUNDLE ab{};
    ab.lColor = static_cast<LONG>(color);
    ab.lBackColor = static_cast<LONG>(fill);
    ab.usBackMixMode = BM_OVERPAINT;
    ab.usSymbol = BrushStyleToPattern(brush);
    GpiSetAttrs(ps, PRIM_AREA, mask, 0, &ab);
    POINTL origin{0, 0};
    GpiMove(ps, &origin);
    POINTL corner{width, height};
    GpiBox(ps, DRO_FILL, &corner, 0, 0);
    GpiSetAttrs(ps, PRIM_AREA, mask, 0, &saved);
}

void VirtualDevice::Erase()
{
    EraseArea(m_width, m_height);
}

BOOL VirtualDevice::SetOutputSizePixel(const Size& size, BOOL erase)
{
    if (!GetPS())
        return FALSE;
    LONG w = size.Width(), h = size.Height();
    // One bad dimension resets both: 0 x 50 gives 1 x 1.
    if (w <= 0 || h <= 0)
        w = h = 1;
    if (w != m_width || h != m_height || !m_bitmap)
    {
        // Made before the old bitmap is touched, so a failure leaves image and size as they were.
        const HBITMAP fresh = CreateCompatibleBitmap(w, h);
        if (!fresh)
            return FALSE;
        if (!m_bitmap)
            erase = TRUE;
        if (erase)
            GpiSetBitmap(GetPS(), fresh);
        else
        {
            const HDC dc2 = OpenMemoryDC();
            SIZEL zero{0, 0};
            const HPS ps2 = dc2 ? GpiCreatePS(0, dc2, &zero, GPIA_ASSOC | GPIT_MICRO | PU_PELS) : 0;
            if (!ps2)
            {
                if (dc2)
                    DevCloseDC(dc2);
                GpiDeleteBitmap(fresh);
                return FALSE;
            }
            // A bitmap can be selected into one context at a time: selecting the new one here
            // frees the old one for ps2.
            GpiSetBitmap(GetPS(), fresh);
            GpiSetBitmap(ps2, m_bitmap);
            EraseArea(w, h);
            // PM rows count from the bottom: the old top rows go to the new top rows.
            const LONG cw = std::min(w, m_width), ch = std::min(h, m_height);
            // Growing 100 x 80 to 120 x 100 copies to (0,20)-(100,100) from (0,0); shrinking the
            // height to 50 copies from row 30 up.
            POINTL pts[3] = {{0, h - ch}, {cw, h}, {0, m_height - ch}};
            GpiBitBlt(GetPS(), ps2, 3, pts, ROP_SRCCOPY, BBO_IGNORE);
            GpiSetBitmap(ps2, 0);
            GpiAssociate(ps2, 0);
            GpiDestroyPS(ps2);
            DevCloseDC(dc2);
        }
        if (m_bitmap)
            GpiDeleteBitmap(m_bitmap);
        m_bitmap = fresh;
        m_width = w;
        m_height = h;
    }
    if (erase)
        EraseArea(m_width, m_height);
    return TRUE;
}
