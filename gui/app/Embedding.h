// The hooks through which a compound-object library running on top plugs in: it hears of
// frame activation and resizing, may take character keys first, attaches in-place clients to
// work windows and keeps border room free around the application window's client area.
#pragma once

#include "gui/base/LuData.h"

class Window;
class WorkWindow;

// What the compound-object library attaches to a work window; opaque here.
class LuInPlaceClient
{
public:
    virtual ~LuInPlaceClient() = default;
};

inline constexpr USHORT EB_KIND_FRAME = 0;
inline constexpr USHORT EB_KIND_MDIDOCUMENT = 1;

class LuEB
{
public:
    virtual ~LuEB() = default;
    // Two slots the library never calls.
    virtual void Reserved1() {}
    virtual void Reserved2() {}
    // After the window's own Activate or Deactivate: kind EB_KIND_*, state 1 activated.
    virtual void ActivationNotice(Window* window, USHORT kind, USHORT state);
    // After the Resize of a frame window.
    virtual void ResizeNotice(Window* window);
    // A character key's queue message before it is dispatched: non-zero when it was used.
    virtual BOOL PreTranslateKey(QMSG* qmsg);

    static void SetEBAppObject(LuEB* object);
    static LuEB* GetEBAppObject();
    static void SetInPlaceClient(WorkWindow* window, LuInPlaceClient* client);
    static LuInPlaceClient* GetInPlaceClient(Window* window);
    static void LuEnableModeless(LuInPlaceClient* client, unsigned char enable);
    static void SetAppBorder(long left, long top, long right, long bottom);
};

// The notices, when an interface object is set.
void EbActivationNotice(Window* window, USHORT kind, USHORT state);
void EbResizeNotice(Window* window);
