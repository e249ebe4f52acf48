// The window tree's part of the library's state: the window being created, the frame and
// control procedures the library subclassed, the window index, the floating windows, and the
// geometry changes running.
#pragma once

#include "os2/pm/PmDefs.h"
#include "tools/Types.h"
#include "tools/containers/Container.h"
#include "tools/containers/UniqueIndex.h"

#include <memory>

class Window;

struct LuWindowData
{
    Window* windowUnderCreation = nullptr;
    Window* firstSystemWindow = nullptr;
    Window* popupFloatingWindow = nullptr;
    HWND externalWindow = 0; // the native window the next library window adopts
    HWND showingComboBox = 0;
    void* entryInInsertion = nullptr;         // the list box's entry whose item is measured (its own record)
    std::unique_ptr<UniqueIndex> windowIndex; // native control ids to windows, first id 500
    PFNWP savedWorkFrameProc = nullptr;
    PFNWP savedComboEntryProc = nullptr;
    BYTE geometryChangeRunning = 0;
    BYTE layoutRunning = 0;
    BYTE resizeRunning = 0;
    BYTE relayoutPending = 0;
    // Floating windows: their title bars show active while the flag is set; the window the frames
    // re-activate with the application's title; the procedure their frames had before.
    std::unique_ptr<Container> floatingWindows;
    BYTE floatingWindowsActive = 0;
    HWND floatReactivationWindow = 0;
    PFNWP savedFloatFrameProc = nullptr;
    // The standard dialog whose system dialog runs (one at a time) and its result field, which
    // ModalDialog::EndDialog fills before it cancels the system dialog.
    Window* systemDialog = nullptr;
    SHORT* systemDialogResult = nullptr;
};
