/*
 * Connects a compound-object library to the windows through one LuEB object kept in LUDATA.
 * Activation and resize notices go to that object if one is set, and the base class versions do
 * nothing. In-place clients are stored with their work windows, and border sizes take effect
 * through a new layout.
 */
#include "gui/app/Embedding.h"

#include "gui/app/Application.h"
#include "gui/app/SysWin.h"
#include "gui/app/WindowImpl.h"

namespace
{
LuEB* AppObject()
{
    LUDATA* d = GetLUData();
    return d ? d->embeddingObject : nullptr;
}
} // namespace

void LuEB::ActivationNotice(Window*, USHORT, USHORT) {}

void LuEB::ResizeNotice(Window*) {}

BOOL LuEB::PreTranslateKey(QMSG*)
{
    return FALSE;
}

void LuEB::SetEBAppObject(LuEB* object)
{
    GetLUData()->embeddingObject = object;
}

LuEB* LuEB::GetEBAppObject()
{
    return AppObject();
}

void LuEB::SetInPlaceClient(WorkWindow* window, LuInPlaceClient* client)
{
    if (window)
        window->ImplSetInPlaceClient(client);
}

LuInPlaceClient* LuEB::GetInPlaceClient(Window* window)
{
    // The search starts at the window itself and goes up through its parents. A work window
    // without a client does not end it, so an outer one can still supply its client.
    for (Window* w = window; w; w = w->GetParent())
        if (w->Impl().IsFrameWindow() && (w->Impl().GetKind() & WINKIND_WORKWINDOW))
            if (LuInPlaceClient* client = static_cast<WorkWindow*>(w)->ImplGetInPlaceClient())
                return client;
    return nullptr;
}

void LuEB::LuEnableModeless(LuInPlaceClient*, unsigned char) {}

void LuEB::SetAppBorder(long left, long top, long right, long bottom)
{
    LUDATA* d = GetLUData();
    d->appBorder[0] = left;
    d->appBorder[1] = top;
    d->appBorder[2] = right;
    d->appBorder[3] = bottom;
    Application::LayoutAppWindow(FALSE);
}

void EbActivationNotice(Window* window, USHORT kind, USHORT state)
{
    if (LuEB* object = AppObject())
        object->ActivationNotice(window, kind, state);
}

void EbResizeNotice(Window* window)
{
    if (LuEB* object = AppObject())
        object->ResizeNotice(window);
}
