/*
 * Lends window presentation spaces to at most two devices at a time and keeps three memory
 * presentation spaces, each created on first use. When both window slots are taken, a device that
 * is not protected has to give its PS up: its ReleasePS leads to Forget, which updates slot, drag
 * flag and count together. Memory slots keep their PS and DC between uses until the destructor
 * frees them; in between, the selected bitmap is what changes.
 */
#include "gui/base/PSCache.h"

#include "gui/base/LuData.h"
#include "gui/base/OutputDevice.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinDrag.h"

PSCache* GetPSCache()
{
    LUDATA* d = GetLUData();
    return d ? d->psCache.get() : nullptr;
}

PSCache::~PSCache()
{
    for (auto& m : m_memory)
    {
        if (!m.ps)
            continue;
        if (m.bitmap)
            GpiSetBitmap(m.ps, 0);
        // A DC cannot be closed while a PS is associated with it, hence the order: association,
        // PS, DC.
        GpiAssociate(m.ps, 0);
        GpiDestroyPS(m.ps);
        DevCloseDC(m.dc);
        m = MemorySlot{};
    }
}

HPS PSCache::GetWindowPS(OutputDevice* device, HWND hwnd, BOOL drag)
{
    int slot = -1;
    if (m_count < 2)
    {
        slot = m_windows[0] == nullptr ? 0 : 1;
    }
    else
    {
        for (int i = 0; i < 2; ++i)
            if (m_windows[i] != m_protected)
            {
                slot = i;
                break;
            }
        if (slot < 0)
            return 0;
        // Its ReleasePS calls Forget, which frees the slot.
        m_windows[slot]->ReleasePS();
    }
    const HPS ps = drag ? DrgGetPS(hwnd) : WinGetPS(hwnd);
    // On failure the slot stays empty, so m_count still equals the number of occupied slots.
    if (ps)
    {
        m_windows[slot] = device;
        m_drag[slot] = drag;
        ++m_count;
    }
    return ps;
}

BOOL PSCache::Forget(const OutputDevice* device)
{
    BOOL drag = FALSE;
    for (int i = 0; i < 2; ++i)
        if (m_windows[i] == device && device)
        {
            drag = drag || m_drag[i];
            m_windows[i] = nullptr;
            m_drag[i] = FALSE;
            --m_count;
        }
    return drag;
}

void PSCache::ReleaseWindowPSs()
{
    for (auto* w : m_windows)
        if (w)
            w->ReleasePS();
    m_windows[0] = m_windows[1] = nullptr;
    m_drag[0] = m_drag[1] = FALSE;
    m_count = 0;
    m_protected = nullptr;
}

HPS PSCache::SelectBitmap(HBITMAP hbm, USHORT slot)
{
    if (slot > 2)
        return 0;
    MemorySlot& m = m_memory[slot];
    if (m.ps && m.bitmap == hbm)
        return m.ps;
    if (!m.ps)
    {
        m.dc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
        if (!m.dc)
            return 0;
        SIZEL size{0, 0};
        m.ps = GpiCreatePS(0, m.dc, &size, GPIA_ASSOC | GPIT_MICRO | PU_PELS);
        if (!m.ps)
        {
            DevCloseDC(m.dc);
            m.dc = 0;
            return 0;
        }
        // RGB mode makes the two image colours below direct RGB values instead of colour table
        // indices.
        GpiCreateLogColorTable(m.ps, 0, LCOLF_RGB, 0, 0, nullptr);
        IMAGEBUNDLE image{};
        image.lColor = 0x000000;
        image.lBackColor = 0xFFFFFF;
        GpiSetAttrs(m.ps, PRIM_IMAGE, IBB_COLOR | IBB_BACK_COLOR, 0, &image);
    }
    // On failure the PS is kept for the next call and m.bitmap still names the earlier bitmap.
    if (GpiSetBitmap(m.ps, hbm) == HBM_ERROR)
        return 0;
    m.bitmap = hbm;
    return m.ps;
}

void PSCache::DeselectBitmap(HBITMAP hbm, USHORT slot)
{
    if (slot > 2)
        return;
    MemorySlot& m = m_memory[slot];
    if (m.bitmap && (hbm == 0 || hbm == m.bitmap))
    {
        GpiSetBitmap(m.ps, 0);
        m.bitmap = 0;
    }
}
