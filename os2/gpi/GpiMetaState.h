// The metafile code's shared state (GpiMetaFile.cpp, GpiMetaPlay.cpp, GpiMetaPlayer.cpp); all
// of it under the graphics lock.
#pragma once

#include "os2/gpi/GpiMeta.h"
#include "os2/gpi/GpiMetaDoc.h"

#include <map>
#include <memory>
#include <vector>

namespace os2::gpi::meta
{
struct Recorder;

struct PsInfo
{
    ULONG options = PU_PELS;
    SIZEL size{0, 0};
    bool display = true;
    bool boundary = false;
    bool hasBounds = false;
    RECTL bounds{0, 0, 0, 0};
    MATRIXLF view{0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 1};
};

struct State
{
    std::map<HDC, std::shared_ptr<Recorder>> metaDcs;
    std::map<HDC, HWND> windowDcs;
    std::map<HMF, std::vector<BYTE>> metafiles;
    std::map<HPS, PsInfo> pss;
    ULONG next = 1;
};

State& MetaState();
HMF NewMetaFile(std::vector<BYTE> bytes);
std::vector<BYTE>* FindMetaFile(HMF hmf);
PsInfo& InfoOf(HPS hps);
// Carries out the document's orders on the PS through its default view matrix; draws only
// with `draw`, accumulates the boundary when the PS asks for it.
void PlayOrders(HPS hps, const Doc& doc, PsInfo& info, bool draw);
} // namespace os2::gpi::meta
