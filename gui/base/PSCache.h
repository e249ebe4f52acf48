// The presentation-space cache: lends window devices their PS (two at a time) and keeps three
// memory presentation spaces for bitmap work.
#pragma once

#include "os2/gpi/GpiDefs.h"

class OutputDevice;

class PSCache
{
public:
    PSCache() = default;
    ~PSCache();
    PSCache(const PSCache&) = delete;
    PSCache& operator=(const PSCache&) = delete;

    // A PS for the window of `device`; with both slots taken the first unprotected device loses
    // its PS. 0 when none can be had.
    HPS GetWindowPS(OutputDevice* device, HWND hwnd, BOOL drag);
    // Takes the device out of its slot; TRUE when its PS was a drag PS (given back with
    // DrgReleasePS).
    BOOL Forget(const OutputDevice* device);
    void ReleaseWindowPSs();
    BOOL HasWindowPSs() const { return m_count > 0; }
    USHORT GetWindowPSCount() const { return m_count; }

    // The device that must keep its PS (DrawOutDev's destination), or null.
    void SetProtected(const OutputDevice* device) { m_protected = device; }
    const OutputDevice* GetProtected() const { return m_protected; }

    // A memory PS of slot 0-2 with the bitmap selected; 0 on failure.
    HPS SelectBitmap(HBITMAP hbm, USHORT slot);
    // Deselects the slot's bitmap when it is `hbm` or `hbm` is 0.
    void DeselectBitmap(HBITMAP hbm, USHORT slot);

private:
    struct MemorySlot
    {
        HPS ps = 0;
        HDC dc = 0;
        HBITMAP bitmap = 0;
    };

    const OutputDevice* m_protected = nullptr;
    OutputDevice* m_windows[2] = {nullptr, nullptr};
    BOOL m_drag[2] = {FALSE, FALSE};
    USHORT m_count = 0;
    MemorySlot m_memory[3];
};

// The cache of the library's global record; null before library start.
PSCache* GetPSCache();
