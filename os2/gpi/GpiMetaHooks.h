// What the graphics core (os2/gpi/GpiDevices.cpp and the drawing files) and the metafile code
// (GpiMetaFile.cpp) need of each other: the one graphics lock, screen device contexts for
// windows, and the recording calls a PS on a metafile device context makes before it draws.
#pragma once

#include "os2/gpi/GpiDefs.h"

#include <mutex>

namespace os2::gpi
{
std::recursive_mutex& GraphicsMutex();
// A device context on the screen; closed with CloseScreenDc (FALSE while a PS is associated).
HDC OpenScreenDc();
bool CloseScreenDc(HDC hdc);
// Gives the PS the window's area of the screen.
void BindWindowPs(HPS hps, HWND hwnd);
} // namespace os2::gpi

namespace os2::gpi::meta
{
// Device contexts of type OD_METAFILE and window contexts: DevOpenDC and DevCloseDC hand over.
HDC OpenMetaDc(LONG lCount, const DEVOPENSTRUC* pdopData);
bool IsMetaOrWindowDc(HDC hdc);
LONG CloseMetaOrWindowDc(HDC hdc);
// A PS was made (size and options as asked) or is going away.
void PsCreated(HPS hps, HDC hdc, const SIZEL* size, ULONG options);
void PsDestroyed(HPS hps);

// Recording: each is called before the drawing call of the same name does its work.
void RecMove(HPS hps, const POINTL* p);
void RecLine(HPS hps, const POINTL* p);
void RecPolyLine(HPS hps, LONG n, const POINTL* p);
void RecBox(HPS hps, LONG control, const POINTL* p, LONG hRound, LONG vRound);
void RecSetPel(HPS hps, const POINTL* p);
void RecArcParams(HPS hps, const ARCPARAMS* params);
void RecPartialArc(HPS hps, const POINTL* centre, FIXED multiplier, FIXED start, FIXED sweep);
void RecFullArc(HPS hps, LONG control, FIXED multiplier);
void RecPolygons(HPS hps, ULONG n, const POLYGON* polygons, ULONG options);
void RecBeginPath(HPS hps, LONG id);
void RecEndPath(HPS hps);
void RecFillPath(HPS hps, LONG id);
void RecOutlinePath(HPS hps, LONG id);
void RecCharString(HPS hps, const POINTL* start, LONG n, PCSZ chars);
void RecBitmap(HPS hps, HBITMAP hbm, LONG n, const POINTL* p);
} // namespace os2::gpi::meta
