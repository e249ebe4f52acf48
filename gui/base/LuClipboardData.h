// The clipboard's part of the library's state: the registered clipboard objects, the format
// exchange table and the render request being served.
#pragma once

#include "tools/Types.h"

class Container;
class NotifyList;

struct LuClipboardData
{
    NotifyList* clipboardObjects = nullptr;
    Container* exchangeTable = nullptr;
    ULONG requestedNativeFormat = 0; // asked for by the current WM_RENDERFMT
    ULONG rendering = 0;             // the library format being rendered, while served
    ULONG clipboardState = 0;
    BYTE clipboardOpen = 0;
    void* clipboardPrivate = nullptr; // the pointer of CopyPrivateData, while the private flag is set
};
