// The native frame of a floating window: created without border, title or buttons, it is drawn
// by the library (a thin or 3D border, a small title bar with close and zoom buttons), answers
// hit tests, sets the sizing pointers and runs its own tracking loop for resizing and for
// dragging docking windows.
#pragma once

#include "gui/app/FloatingWindow.h"

// Border thickness of a floating frame: left, bottom, right, top (the top with the title bar).
struct FloatBorder
{
    LONG left = 0, bottom = 0, right = 0, top = 0;
};
FloatBorder FloatFrameMetrics(const FloatingWindow* window);
// The same from a style word (0x0001 or 0x0020 border, 0x0004 3D, 0x0020 title).
FloatBorder FloatStyleMetrics(WinBits style);

// Hit codes of the frame.
inline constexpr USHORT FLOATHIT_NOWHERE = 0;
inline constexpr USHORT FLOATHIT_CLOSE = 1;
inline constexpr USHORT FLOATHIT_ZOOM = 2;
inline constexpr USHORT FLOATHIT_TITLE = 3;
inline constexpr USHORT FLOATHIT_LEFT = 4;
inline constexpr USHORT FLOATHIT_TOP = 5;
inline constexpr USHORT FLOATHIT_RIGHT = 6;
inline constexpr USHORT FLOATHIT_BOTTOM = 7;
inline constexpr USHORT FLOATHIT_TOPLEFT = 8;
inline constexpr USHORT FLOATHIT_TOPRIGHT = 9;
inline constexpr USHORT FLOATHIT_BOTTOMLEFT = 10;
inline constexpr USHORT FLOATHIT_BOTTOMRIGHT = 11;
inline constexpr USHORT FLOATHIT_DISABLED = 12;

// The hit code of a point in frame coordinates (native, origin at the frame's lower left).
USHORT FloatHitTest(FloatingWindow* window, const POINTL& pos);
void PaintFloatFrame(FloatingWindow* window, HWND frame);
// The subclass procedure of floating frames.
MRESULT FloatProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The modal move, resize and docking loop, started by a button press: resize mode with the
// floating window (hit codes 4-11), docking mode with the docking window.
void TrackFloatMoveSize(ULONG buttonDownMsg, USHORT hit, FloatingWindow* floating, DockingClient* docking);
// Whether the handle is the frame or client of a floating window.
BOOL IsFloatingWindowHandle(HWND hwnd);
// The native frame of a floating window (type 313).
void CreateFloatFrame(Window* window, Window* parent, WinBits winBits);

// Private messages of the frame.
inline constexpr ULONG WM_FLOAT_FOCUS = WM_USER + 170;
inline constexpr ULONG WM_FLOAT_APPTITLE = WM_USER + 171;
inline constexpr ULONG WM_FLOAT_ACTIVE = WM_USER + 172;
