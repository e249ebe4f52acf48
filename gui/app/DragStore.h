// The drag item store behind DragServer and the drag state of the drop target and
// ExecuteDrag, kept in LUDATA (dragSourcePtr).
#pragma once

#include "gui/app/DragServer.h"
#include "gui/base/LuData.h"

struct DragItem
{
    std::vector<DragEntry> entries;
    HWND source = 0; // another program's item window
};

struct DragStore
{
    std::vector<DragItem>* items = nullptr;
    USHORT requestItem = 0xFFFF;
    ULONG requestFormat = 0;
    BYTE requestName = 0;
    void* givenBlock = nullptr; // the block handed out at WM_USER+160
    ULONG lastAction = 0;       // kept from a drag-over for the drop
    BYTE lastDefault = 0;
    ULONG dropAction = 0; // the action of a drop in this program
};

DragStore& GetDragStore();
void DeleteDragStore();
