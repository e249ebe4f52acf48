// The clipboard's part of the library's state: the registered clipboard objects, the format
// exchange table and the render request being served.
#pragma once

#include "gui/base/LuOwned.h"
#include "tools/Types.h"
#include "tools/containers/Container.h"

#include <memory>

struct LuClipboardData
{
    LuOwned<NotifyList> clipboardObjects;
    std::unique_ptr<Container> exchangeTable;
    ULONG requestedNativeFormat = 0; // asked for by the current WM_RENDERFMT
    ULONG rendering = 0;             // the library format being rendered, while served
    ULONG clipboardState = 0;
    BYTE clipboardOpen = 0;
    void* clipboardPrivate = nullptr; // the pointer of CopyPrivateData, while the private flag is set
};
