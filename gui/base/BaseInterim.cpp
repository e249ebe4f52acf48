#include "gui/base/BaseInterim.h"

#include "gui/base/Font.h"

LuRootsRecord* CreateResMgrData()
{
    return new LuRootsRecord;
}

void DestroyResMgrData(LuRootsRecord* roots)
{
    delete roots;
}

void DeleteFont(Font* font)
{
    delete font;
}

void UnloadAllResourceModules() {}
