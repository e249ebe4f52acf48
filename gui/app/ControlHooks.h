// What the window system asks of the control classes, which sit in the layer above it: the
// controls register these at load, and each call does nothing when none is registered.
#pragma once

#include "os2/pm/PmDefs.h"

class Window;
class ResId;
using WinBits = USHORT;

struct ControlHooks
{
    // The child-window factory's control rows: the control a resource record builds, or null.
    Window* (*createFromRes)(Window* parent, SHORT type, const ResId& id) = nullptr;
    // WM_CONTROL, WM_VSCROLL and WM_HSCROLL of a control found by its id (and the click a push
    // button's WM_COMMAND stands for): the notification's effect and the control's event.
    void (*notify)(Window* control, ULONG msg, MPARAM mp1, MPARAM mp2) = nullptr;
    // The window of a tab control's current page (the tab order follows the control with it).
    Window* (*currentTabPage)(Window* tabControl) = nullptr;
    // The look handler of library-drawn controls: TRUE when it consumed the message.
    BOOL (*lookMessage)(Window* window, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) = nullptr;
    // The inner entry field of a spin field (or formatted field) with arrows, a child of outer.
    Window* (*createSpinInner)(Window* outer, WinBits winBits) = nullptr;
    // WM_MEASUREITEM and WM_DRAWITEM of an owner-drawn control: TRUE with the result when the
    // control measured or drew the item itself.
    BOOL (*ownerItem)(Window* control, ULONG msg, MPARAM mp2, MRESULT& result) = nullptr;
    // The output size of a tab control (the window type of the controls' tab control): its page
    // area, kept for later while it has no pages; TRUE when the window was one.
    BOOL (*tabControlOutputSize)(Window* window, LONG width, LONG height) = nullptr;
};

void SetControlHooks(const ControlHooks* hooks);
const ControlHooks& GetControlHooks();

// A message of a library-drawn control through the look handler (without one, only its paint as
// a plain window's); TRUE when consumed.
BOOL LookControlMessage(Window* window, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// WM_MEASUREITEM and WM_DRAWITEM reaching a library window: the control with that id.
BOOL OwnerItemMessage(ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT& result);
// The inner entry field of a spin form; none without the controls.
Window* CreateSpinInner(Window* outer, WinBits winBits);
// The subclass procedure of wrapped native controls.
MRESULT ControlProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The subclass of the entry field inside a drop-down list box: its focus is the list box's; a box
// whose list draws its entries draws the entry field alike.
MRESULT DDLBEditProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The drop-down list window (class "#7") owned by a combination box: searched among the object
// window's children, then the desktop's, depth first; 0 when there is none.
HWND FindDropDownList(HWND box);
// WM_CONTROL, WM_VSCROLL and WM_HSCROLL reaching a library window: the control with that id.
void TranslateControlMessage(ULONG msg, MPARAM mp1, MPARAM mp2);
// WM_CONTROLPOINTER: the pointer of the control with that id (none for combo boxes), or 0.
HPOINTER ControlPointer(MPARAM mp1);
// The child-window factory's control records.
Window* CreateControlFromRes(Window* parent, SHORT type, const ResId& id);
