// The slot tables of the plug-in's nine shell interfaces, laid down as static data: in front of
// each array its type-library record and the argument descriptor all its records point to;
// each record points to the next and the last to the first.
#include "dqa/DqaSlots.h"

#include "dqa/DqaBrowseSelectShell.h"
#include "dqa/DqaQueryBrowseViewSh.h"
#include "dqa/DqaQueryDocSh.h"
#include "dqa/DqaQueryGraphicDesignViewSh.h"

namespace
{
// Goes into the m_library of all nine blocks; that record's last string differs per block. To add
// a slot, raise N here and in the extern declaration, point the former last record at the new one
// and the new one at m_slots[0]. In g_dqaSlots124 record 0 (12101) points to m_slots[1] and record
// 1 (12119) back to m_slots[0]; a block with one record points to itself. Too many records for N
// do not compile, but too few leave zeroed records that Count() still includes.
constexpr const char* kTypeLibrary = "14315360-2C6E-101C-8e2c-00001b4cc712";
// A literal has static storage, so the pointers copied into the blocks stay valid. In the records
// below the handlers differ by table: 116, 120 and 121 name functions of their own shell class,
// 122 to 124 share those of DqaBrowseSelectShell, and 117 to 119 use the framework's defaults. An
// id can stand in two tables with different handlers, as 12133 does in 120 and 121. The field
// after the handlers is the item type: FwStringItem for 12138, 12139, 12149, 12152 and 12204,
// FwVoidItem for the others.
constexpr const char* kTypeLibraryFile = "dqaslots.tlb";
} // namespace

// Interface 116.
DqaSlotBlock<17> g_dqaSlots116 = {
    {kTypeLibrary, kTypeLibraryFile, 1, "14315361-2C6E-101C-8e2c-00001b4cc712"},
    {&FwVoidItem::CreateType, 0, 0},
    {
        {5501, 32702, 0x264411, 0xFFFF, 0, DqaQueryDocSh::Execute, DqaQueryDocSh::GetState,
         &FwVoidItem::CreateType, ".OpenDocument", ".OpenDocument", nullptr, &g_dqaSlots116.m_slots[1],
         &g_dqaSlots116.m_args, 0},
        {5502, 32700, 0x204411, 0xFFFF, 0, DqaQueryDocSh::Execute, DqaQueryDocSh::GetState,
         &FwVoidItem::CreateType, ".SaveAs", ".SaveAs", nullptr, &g_dqaSlots116.m_slots[2],
         &g_dqaSlots116.m_args, 0},
        {5505, 32700, 0x204411, 0xFFFF, 0, DqaQueryDocSh::Execute, DqaQueryDocSh::GetState,
         &FwVoidItem::CreateType, ".Save", ".Save", nullptr, &g_dqaSlots116.m_slots[3], &g_dqaSlots116.m_args,
         0},
        {5620, 32700, 0x204411, 0xFFFF, 0, DqaQueryDocSh::Execute, DqaQueryDocSh::GetState,
         &FwVoidItem::CreateType, ".NewWindow", ".NewWindow", nullptr, &g_dqaSlots116.m_slots[4],
         &g_dqaSlots116.m_args, 0},
        {5780, 32700, 0x204411, 0xFFFF, 0, DqaQueryDocSh::Execute, DqaQueryDocSh::GetState,
         &FwVoidItem::CreateType, ".ObjectMenu", ".ObjectMenu", nullptr, &g_dqaSlots116.m_slots[5],
         &g_dqaSlots116.m_args, 0},
        {12136, 32702, 0x264411, 0xFFFF, 0, DqaQueryDocSh::Execute, DqaQueryDocSh::GetState,
         &FwVoidItem::CreateType, ".ImportQuery", ".ImportQuery", nullptr, &g_dqaSlots116.m_slots[6],
         &g_dqaSlots116.m_args, 0},
        {12137, 32702, 0x264411, 0xFFFF, 0, DqaQueryDocSh::Execute, DqaQueryDocSh::GetState,
         &FwVoidItem::CreateType, ".ExportQuery", ".ExportQuery", nullptr, &g_dqaSlots116.m_slots[7],
         &g_dqaSlots116.m_args, 0},
        {12138, 32702, 0x243411, 0xFFFF, 0, DqaQueryDocSh::Execute, DqaQueryDocSh::GetState,
         &FwStringItem::CreateType, ".SelectTarget", ".SelectTarget", nullptr, &g_dqaSlots116.m_slots[8],
         &g_dqaSlots116.m_args, 0},
        {12139, 32702, 0x243411, 0xFFFF, 0, DqaQueryDocSh::Execute, DqaQueryDocSh::GetState,
         &FwStringItem::CreateType, ".SelectTable", ".SelectTable", nullptr, &g_dqaSlots116.m_slots[9],
         &g_dqaSlots116.m_args, 0},
        {12140, 32702, 0x264411, 0xFFFF, 0, DqaQueryDocSh::Execute, DqaQueryDocSh::GetState,
         &FwVoidItem::CreateType, ".CallDatabase", ".CallDatabase", nullptr, &g_dqaSlots116.m_slots[10],
         &g_dqaSlots116.m_args, 0},
        {12148, 32702, 0x264411, 0xFFFF, 0, DqaQueryDocSh::Execute, DqaQueryDocSh::GetState,
         &FwVoidItem::CreateType, ".DqaSQLQuery", ".DqaSQLQuery", nullptr, &g_dqaSlots116.m_slots[11],
         &g_dqaSlots116.m_args, 0},
        {12149, 32702, 0x243411, 0xFFFF, 0, DqaQueryDocSh::Execute, DqaQueryDocSh::GetState,
         &FwStringItem::CreateType, ".SelectDatabase", ".SelectDatabase", nullptr, &g_dqaSlots116.m_slots[12],
         &g_dqaSlots116.m_args, 0},
        {12151, 32702, 0x264411, 0xFFFF, 0, DqaQueryDocSh::Execute, DqaQueryDocSh::GetState,
         &FwVoidItem::CreateType, ".UpdateData", ".UpdateData", nullptr, &g_dqaSlots116.m_slots[13],
         &g_dqaSlots116.m_args, 0},
        {12152, 32702, 0x264411, 0xFFFF, 0, DqaQueryDocSh::Execute, DqaQueryDocSh::GetState,
         &FwStringItem::CreateType, ".MailmergeData", ".MailmergeData", nullptr, &g_dqaSlots116.m_slots[14],
         &g_dqaSlots116.m_args, 0},
        {12153, 32702, 0x264411, 0xFFFF, 0, DqaQueryDocSh::Execute, DqaQueryDocSh::GetState,
         &FwVoidItem::CreateType, ".InsertData", ".InsertData", nullptr, &g_dqaSlots116.m_slots[15],
         &g_dqaSlots116.m_args, 0},
        {12155, 32702, 0x264411, 0xFFFF, 0, DqaQueryDocSh::Execute, DqaQueryDocSh::GetState,
         &FwVoidItem::CreateType, ".InsertAllData", ".InsertAllData", nullptr, &g_dqaSlots116.m_slots[16],
         &g_dqaSlots116.m_args, 0},
        {12204, 32700, 0x203411, 0xFFFF, 0, DqaQueryDocSh::Execute, DqaQueryDocSh::GetState,
         &FwStringItem::CreateType, ".DqaQryOpenDatabase", ".DqaQryOpenDatabase", nullptr,
         &g_dqaSlots116.m_slots[0], &g_dqaSlots116.m_args, 0},
    }};

// Interface 117.
DqaSlotBlock<1> g_dqaSlots117 = {
    {kTypeLibrary, kTypeLibraryFile, 1, "14315362-2C6E-101C-8e2c-00001b4cc712"},
    {&FwVoidItem::CreateType, 0, 0},
    {
        {12130, 0, 0x204411, 0xFFFF, 0, FwShell::DefaultExec, FwShell::DefaultState, &FwVoidItem::CreateType,
         ".DasIstEinTest", ".DasIstEinTest", nullptr, &g_dqaSlots117.m_slots[0], &g_dqaSlots117.m_args, 0},
    }};

// Interface 118.
DqaSlotBlock<1> g_dqaSlots118 = {
    {kTypeLibrary, kTypeLibraryFile, 1, "14315363-2C6E-101C-8e2c-00001b4cc712"},
    {&FwVoidItem::CreateType, 0, 0},
    {
        {12130, 0, 0x204411, 0xFFFF, 0, FwShell::DefaultExec, FwShell::DefaultState, &FwVoidItem::CreateType,
         ".DasIstEinTest", ".DasIstEinTest", nullptr, &g_dqaSlots118.m_slots[0], &g_dqaSlots118.m_args, 0},
    }};

// Interface 119.
DqaSlotBlock<1> g_dqaSlots119 = {
    {kTypeLibrary, kTypeLibraryFile, 1, "14315364-2C6E-101C-8e2c-00001b4cc712"},
    {&FwVoidItem::CreateType, 0, 0},
    {
        {12130, 0, 0x204411, 0xFFFF, 0, FwShell::DefaultExec, FwShell::DefaultState, &FwVoidItem::CreateType,
         ".DasIstEinTest", ".DasIstEinTest", nullptr, &g_dqaSlots119.m_slots[0], &g_dqaSlots119.m_args, 0},
    }};

// Interface 120.
DqaSlotBlock<2> g_dqaSlots120 = {
    {kTypeLibrary, kTypeLibraryFile, 1, "14315367-2C6E-101C-8e2c-00001b4cc712"},
    {&FwVoidItem::CreateType, 0, 0},
    {
        {12133, 32703, 0x244411, 0xFFFF, 0, DqaQueryGraphicDesignViewSh::Execute,
         DqaQueryGraphicDesignViewSh::GetState, &FwVoidItem::CreateType, ".DqaClearSql", ".DqaClearSql",
         nullptr, &g_dqaSlots120.m_slots[1], &g_dqaSlots120.m_args, 0},
        {12135, 32702, 0x244491, 0xFFFF, 0, DqaQueryGraphicDesignViewSh::Execute,
         DqaQueryGraphicDesignViewSh::GetState, &FwVoidItem::CreateType, ".AddTable", ".AddTable", nullptr,
         &g_dqaSlots120.m_slots[0], &g_dqaSlots120.m_args, 0},
    }};

// Interface 121.
DqaSlotBlock<15> g_dqaSlots121 = {
    {kTypeLibrary, kTypeLibraryFile, 1, "14315368-2C6E-101C-8e2c-00001b4cc712"},
    {&FwVoidItem::CreateType, 0, 0},
    {
        {5731, 32703, 0x204411, 0xFFFF, 0, DqaQueryBrowseViewSh::Execute, DqaQueryBrowseViewSh::GetState,
         &FwVoidItem::CreateType, ".DqaBrwCursorDown", ".DqaBrwCursorDown", nullptr,
         &g_dqaSlots121.m_slots[1], &g_dqaSlots121.m_args, 0},
        {5732, 32703, 0x204411, 0xFFFF, 0, DqaQueryBrowseViewSh::Execute, DqaQueryBrowseViewSh::GetState,
         &FwVoidItem::CreateType, ".DqaBrwCursorUp", ".DqaBrwCursorUp", nullptr, &g_dqaSlots121.m_slots[2],
         &g_dqaSlots121.m_args, 0},
        {5745, 32703, 0x204411, 0xFFFF, 0, DqaQueryBrowseViewSh::Execute, DqaQueryBrowseViewSh::GetState,
         &FwVoidItem::CreateType, ".DqaBrwGotoHome", ".DqaBrwGotoHome", nullptr, &g_dqaSlots121.m_slots[3],
         &g_dqaSlots121.m_args, 0},
        {5746, 32703, 0x204411, 0xFFFF, 0, DqaQueryBrowseViewSh::Execute, DqaQueryBrowseViewSh::GetState,
         &FwVoidItem::CreateType, ".DqaBrwCursorEnd", ".DqaBrwCursorEnd", nullptr, &g_dqaSlots121.m_slots[4],
         &g_dqaSlots121.m_args, 0},
        {12113, 32703, 0x204411, 0xFFFF, 0, DqaQueryBrowseViewSh::Execute, DqaQueryBrowseViewSh::GetState,
         &FwVoidItem::CreateType, ".DqaBrwGotoRow", ".DqaBrwGotoRow", nullptr, &g_dqaSlots121.m_slots[5],
         &g_dqaSlots121.m_args, 0},
        {12118, 32703, 0x204411, 0xFFFF, 0, DqaQueryBrowseViewSh::Execute, DqaQueryBrowseViewSh::GetState,
         &FwVoidItem::CreateType, ".DqaBrwColumnWidth", ".DqaBrwColumnWidth", nullptr,
         &g_dqaSlots121.m_slots[6], &g_dqaSlots121.m_args, 0},
        {12133, 32703, 0x244411, 0xFFFF, 0, DqaQueryBrowseViewSh::Execute, DqaQueryBrowseViewSh::GetState,
         &FwVoidItem::CreateType, ".DqaClearSql", ".DqaClearSql", nullptr, &g_dqaSlots121.m_slots[7],
         &g_dqaSlots121.m_args, 0},
        {12134, 32702, 0x204411, 0xFFFF, 0, DqaQueryBrowseViewSh::Execute, DqaQueryBrowseViewSh::GetState,
         &FwVoidItem::CreateType, ".DqaNativeSql", ".DqaNativeSql", nullptr, &g_dqaSlots121.m_slots[8],
         &g_dqaSlots121.m_args, 0},
        {12142, 32703, 0x244411, 0xFFFF, 0, DqaQueryBrowseViewSh::Execute, DqaQueryBrowseViewSh::GetState,
         &FwVoidItem::CreateType, ".AutoFilter", ".AutoFilter", nullptr, &g_dqaSlots121.m_slots[9],
         &g_dqaSlots121.m_args, 0},
        {12143, 32703, 0x244411, 0xFFFF, 0, DqaQueryBrowseViewSh::Execute, DqaQueryBrowseViewSh::GetState,
         &FwVoidItem::CreateType, ".FilterCriteria", ".FilterCriteria", nullptr, &g_dqaSlots121.m_slots[10],
         &g_dqaSlots121.m_args, 0},
        {12144, 32703, 0x244411, 0xFFFF, 0, DqaQueryBrowseViewSh::Execute, DqaQueryBrowseViewSh::GetState,
         &FwVoidItem::CreateType, ".OrderCriteria", ".OrderCriteria", nullptr, &g_dqaSlots121.m_slots[11],
         &g_dqaSlots121.m_args, 0},
        {12145, 32703, 0x244411, 0xFFFF, 0, DqaQueryBrowseViewSh::Execute, DqaQueryBrowseViewSh::GetState,
         &FwVoidItem::CreateType, ".SortUp", ".SortUp", nullptr, &g_dqaSlots121.m_slots[12],
         &g_dqaSlots121.m_args, 0},
        {12146, 32703, 0x244411, 0xFFFF, 0, DqaQueryBrowseViewSh::Execute, DqaQueryBrowseViewSh::GetState,
         &FwVoidItem::CreateType, ".SortDown", ".SortDown", nullptr, &g_dqaSlots121.m_slots[13],
         &g_dqaSlots121.m_args, 0},
        {12150, 32703, 0x204411, 0xFFFF, 0, DqaQueryBrowseViewSh::Execute, DqaQueryBrowseViewSh::GetState,
         &FwVoidItem::CreateType, ".RowHeight", ".RowHeight", nullptr, &g_dqaSlots121.m_slots[14],
         &g_dqaSlots121.m_args, 0},
        {12154, 32700, 0x204411, 0xFFFF, 0, DqaQueryBrowseViewSh::Execute, DqaQueryBrowseViewSh::GetState,
         &FwVoidItem::CreateType, nullptr, nullptr, nullptr, &g_dqaSlots121.m_slots[0], &g_dqaSlots121.m_args,
         0},
    }};

// Interface 122.
DqaSlotBlock<1> g_dqaSlots122 = {
    {kTypeLibrary, kTypeLibraryFile, 1, "14315369-2C6E-101C-8e2c-00001b4cc712"},
    {&FwVoidItem::CreateType, 0, 0},
    {
        {12101, 32700, 0x204411, 0xFFFF, 0, DqaBrowseSelectShell::Execute, DqaBrowseSelectShell::GetState,
         &FwVoidItem::CreateType, ".DqaBrwDebugWin", ".DqaBrwDebugWin", nullptr, &g_dqaSlots122.m_slots[0],
         &g_dqaSlots122.m_args, 0},
    }};

// Interface 123.
DqaSlotBlock<1> g_dqaSlots123 = {
    {kTypeLibrary, kTypeLibraryFile, 1, "1431536A-2C6E-101C-8e2c-00001b4cc712"},
    {&FwVoidItem::CreateType, 0, 0},
    {
        {12101, 32700, 0x204411, 0xFFFF, 0, DqaBrowseSelectShell::Execute, DqaBrowseSelectShell::GetState,
         &FwVoidItem::CreateType, ".DqaBrwDebugWin", ".DqaBrwDebugWin", nullptr, &g_dqaSlots123.m_slots[0],
         &g_dqaSlots123.m_args, 0},
    }};

// Interface 124.
DqaSlotBlock<2> g_dqaSlots124 = {
    {kTypeLibrary, kTypeLibraryFile, 1, "1431536B-2C6E-101C-8e2c-00001b4cc712"},
    {&FwVoidItem::CreateType, 0, 0},
    {
        {12101, 32700, 0x204411, 0xFFFF, 0, DqaBrowseSelectShell::Execute, DqaBrowseSelectShell::GetState,
         &FwVoidItem::CreateType, ".DqaBrwDebugWin", ".DqaBrwDebugWin", nullptr, &g_dqaSlots124.m_slots[1],
         &g_dqaSlots124.m_args, 0},
        {12119, 32703, 0x204491, 0xFFFF, 0, DqaBrowseSelectShell::Execute, DqaBrowseSelectShell::GetState,
         &FwVoidItem::CreateType, ".DqaBrwRowAttrSet", ".DqaBrwRowAttrSet", nullptr,
         &g_dqaSlots124.m_slots[0], &g_dqaSlots124.m_args, 0},
    }};
