// Tracking a rectangle with the mouse: what a frame's WM_TRACKFRAME runs by default.
//
// WinTrackRect shows the rectangle inverted on the screen under WinLockWindowUpdate(desktop),
// moves the edges named in fs (TF_LEFT, TF_TOP, TF_RIGHT, TF_BOTTOM; TF_MOVE all four) with the
// pointer, keeps the size within ptlMin/MaxTrackSize and, with TF_ALLINBOUNDARY, the rectangle
// inside rclBoundary. It polls the queue with WinPeekMsg and, when the queue is empty, waits for
// more input (so it neither spins nor keeps the test driver from running). Button 1 up or Enter
// ends it with TRUE and rclTrack holding the result; Esc, WM_QUIT (posted again) or a driver
// with nothing left to deliver end it with FALSE and rclTrack as it was. Messages that are not
// input are dispatched meanwhile.
#pragma once

#include "os2/pm/PmDefs.h"

BOOL WinTrackRect(HWND hwnd, HPS hps, PTRACKINFO pti);
