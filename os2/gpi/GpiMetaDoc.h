// The stand-in's metafile documents: MO:DCA structured fields around GOCA drawing orders, as the
// metafile device context writes them and the player reads them.
#pragma once

#include "os2/gpi/GpiDefs.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace os2::gpi::meta
{
struct DocImage
{
    ULONG name = 0;
    LONG width = 0;
    LONG height = 0;
    USHORT bits = 24;
    std::vector<ULONG> table; // 0xRRGGBB per entry, the image's own colours
    std::vector<BYTE> data;   // rows bottom up, 4-byte aligned; 24-bit pixels as R, G, B
};

struct Doc
{
    std::string name = "00000001";
    ULONG units = 0x0008; // page units code of GpiQueryPS
    LONG left = 0, right = 0, bottom = 0, top = 0;
    bool coords32 = false;
    std::vector<ULONG> colours; // colour attribute table, 0xRRGGBB
    std::vector<DocImage> images;
    std::map<BYTE, std::string> fonts; // local id -> typeface
    std::vector<BYTE> orders;          // the graphics data of all fields, joined
    LONG graphicsObjects = 1;
};

// The structured-field identifiers.
inline constexpr ULONG SF_BDT = 0xD3A8A8, SF_EDT = 0xD3A9A8, SF_BRG = 0xD3A8C6, SF_ERG = 0xD3A9C6,
                       SF_BCA = 0xD3A877, SF_ECA = 0xD3A977, SF_CAT = 0xD3B077, SF_BIM = 0xD3A8FB,
                       SF_EIM = 0xD3A9FB, SF_IDD = 0xD3A6FB, SF_IPD = 0xD3EEFB, SF_BOG = 0xD3A8C7,
                       SF_EOG = 0xD3A9C7, SF_MCA = 0xD3AB77, SF_MCF = 0xD3AB8A, SF_MDR = 0xD3ABC3,
                       SF_BGR = 0xD3A8BB, SF_EGR = 0xD3A9BB, SF_GDD = 0xD3A6BB, SF_GAD = 0xD3EEBB;

std::vector<BYTE> BuildDoc(const Doc& doc);
// Reads and checks a whole document; false for anything malformed.
bool ParseDoc(const BYTE* data, std::size_t size, Doc& doc);

// The frame of the GOCA order at `pos` of a run: header and data lengths; false when the order
// passes the end of the run.
bool OrderFrame(const BYTE* run, std::size_t size, std::size_t pos, std::size_t& header, std::size_t& length);
} // namespace os2::gpi::meta
