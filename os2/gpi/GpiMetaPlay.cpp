// The public metafile calls: handles, bits, playback with its draw controls and boundary data,
// page units, the default view matrix and window device contexts.
#include "os2/gpi/GpiMeta.h"

#include "os2/gpi/Gpi.h"
#include "os2/gpi/GpiMetaDoc.h"
#include "os2/gpi/GpiMetaHooks.h"
#include "os2/gpi/GpiMetaState.h"
#include "os2/pm/WinWindows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using namespace os2::gpi;
using namespace os2::gpi::meta;

namespace
{
// Implements the public calls on metafile handles and on the per-PS settings that playback uses.
// Metafiles are byte vectors in MetaState; they are copied, read, replaced and deleted by handle,
// and playing one parses it into a Doc that goes to PlayOrders with the settings of the PS. Those
// settings live in the PsInfo entry of the PS, so each call checks the PS before reaching for it.
// The calls hold the graphics lock throughout, which keeps the tables and the pointers into them
// stable.
#define META_LOCK std::lock_guard<std::recursive_mutex> metaLock(GraphicsMutex())

// InfoOf would create an entry for an unknown handle, so this test has to come first.
bool ValidPs(HPS hps)
{
    return GpiQueryColor(hps) != CLR_ERROR;
}

// Multiplies by a FIXED factor in 64 bits and drops the 16 extra fraction bits: 1.5 times 0.5 is
// 0x18000 * 0x8000 >> 16 = 0xC000. Negative results round down, so -3 times 0.5 gives -2.
std::int64_t Mul16(std::int64_t a, std::int64_t b)
{
    return (a * b) >> 16;
}

// The product a then b of two matrices (row vectors: p' = p x M).
MATRIXLF Multiply(const MATRIXLF& a, const MATRIXLF& b)
{
    MATRIXLF m{};
    m.fxM11 = static_cast<FIXED>(Mul16(a.fxM11, b.fxM11) + Mul16(a.fxM12, b.fxM21));
    m.fxM12 = static_cast<FIXED>(Mul16(a.fxM11, b.fxM12) + Mul16(a.fxM12, b.fxM22));
    m.fxM21 = static_cast<FIXED>(Mul16(a.fxM21, b.fxM11) + Mul16(a.fxM22, b.fxM21));
    m.fxM22 = static_cast<FIXED>(Mul16(a.fxM21, b.fxM12) + Mul16(a.fxM22, b.fxM22));
    // The translation is in whole units and passes through the linear part of b before the offset
    // of b is added. Moving by 10 and then doubling gives 20.
    m.lM31 = static_cast<LONG>(Mul16(a.lM31, b.fxM11) + Mul16(a.lM32, b.fxM21) + b.lM31);
    m.lM32 = static_cast<LONG>(Mul16(a.lM31, b.fxM12) + Mul16(a.lM32, b.fxM22) + b.lM32);
    // The third column is not computed but fixed at 0, 0, 1, so both matrices must be affine. This
    // element is a plain integer, not a FIXED.
    m.lM33 = 1;
    return m;
}

bool Combine(MATRIXLF& target, const MATRIXLF& m, LONG options)
{
    switch (options)
    {
    case TRANSFORM_REPLACE:
        target = m;
        return true;
    case TRANSFORM_ADD:
        // The existing transform applies first and the new one after it; preempting reverses that
        // order. An unknown option leaves the target untouched.
        target = Multiply(target, m);
        return true;
    case TRANSFORM_PREEMPT:
        target = Multiply(m, target);
        return true;
    default:
        return false;
    }
}
} // namespace

BOOL GpiDeleteMetaFile(HMF hmf)
{
    META_LOCK;
    return MetaState().metafiles.erase(hmf) ? TRUE : FALSE;
}

HMF GpiCopyMetaFile(HMF hmf)
{
    META_LOCK;
    const std::vector<BYTE>* bytes = FindMetaFile(hmf);
    // The bytes are copied into the parameter before the table gains its new entry, so the copy is
    // independent of the source.
    return bytes ? NewMetaFile(*bytes) : 0;
}

LONG GpiQueryMetaFileLength(HMF hmf)
{
    META_LOCK;
    const std::vector<BYTE>* bytes = FindMetaFile(hmf);
    return bytes ? static_cast<LONG>(bytes->size()) : GPI_METAERROR;
}

BOOL GpiQueryMetaFileBits(HMF hmf, LONG lOffset, LONG lLength, PBYTE pbData)
{
    META_LOCK;
    const std::vector<BYTE>* bytes = FindMetaFile(hmf);
    // Negative values are refused before the conversion, and the sum is formed in 64 bits so that
    // it cannot wrap. A range ending exactly at the last byte is accepted, as is a null buffer
    // with a length of zero.
    if (!bytes || lOffset < 0 || lLength < 0 || (lLength > 0 && !pbData) ||
        static_cast<std::uint64_t>(lOffset) + static_cast<std::uint64_t>(lLength) > bytes->size())
        return FALSE;
    if (lLength > 0)
        std::memcpy(pbData, bytes->data() + lOffset, static_cast<std::size_t>(lLength));
    return TRUE;
}

BOOL GpiSetMetaFileBits(HMF hmf, LONG lOffset, LONG lLength, const BYTE* pbBuffer)
{
    META_LOCK;
    std::vector<BYTE>* bytes = FindMetaFile(hmf);
    if (!bytes || lOffset < 0 || lLength < 0 || (lLength > 0 && !pbBuffer) ||
        static_cast<std::size_t>(lOffset) > bytes->size())
        return FALSE;
    // The new document is the first lOffset bytes followed by the buffer, and old bytes beyond
    // that are dropped: 100 bytes at offset 200 leave 300 in all. An offset equal to the size
    // appends.
    std::vector<BYTE> next(bytes->begin(), bytes->begin() + lOffset);
    next.insert(next.end(), pbBuffer, pbBuffer + lLength);
    Doc doc;
    // Parsed before the swap, so a malformed result leaves the stored metafile as it was.
    if (!ParseDoc(next.data(), next.size(), doc))
        return FALSE;
    *bytes = std::move(next);
    return TRUE;
}

BOOL GpiSetDrawControl(HPS hps, LONG lControl, LONG lValue)
{
    META_LOCK;
    if (!ValidPs(hps) || (lValue != DCTL_ON && lValue != DCTL_OFF) || lControl < DCTL_ERASE ||
        lControl > DCTL_CORRELATE)
        return FALSE;
    PsInfo& info = InfoOf(hps);
    // Display and boundary are the controls with stored state; the others are accepted without
    // effect, and a query reports them as off.
    if (lControl == DCTL_DISPLAY)
        info.display = lValue == DCTL_ON;
    else if (lControl == DCTL_BOUNDARY)
        info.boundary = lValue == DCTL_ON;
    return TRUE;
}

LONG GpiQueryDrawControl(HPS hps, LONG lControl)
{
    META_LOCK;
    if (!ValidPs(hps) || lControl < DCTL_ERASE || lControl > DCTL_CORRELATE)
        return DCTL_ERROR;
    const PsInfo& info = InfoOf(hps);
    if (lControl == DCTL_DISPLAY)
        return info.display ? DCTL_ON : DCTL_OFF;
    if (lControl == DCTL_BOUNDARY)
        return info.boundary ? DCTL_ON : DCTL_OFF;
    return DCTL_OFF;
}

BOOL GpiResetBoundaryData(HPS hps)
{
    META_LOCK;
    if (!ValidPs(hps))
        return FALSE;
    PsInfo& info = InfoOf(hps);
    info.hasBounds = false;
    info.bounds = RECTL{0, 0, 0, 0};
    return TRUE;
}

BOOL GpiQueryBoundaryData(HPS hps, PRECTL prclBoundary)
{
    META_LOCK;
    if (!ValidPs(hps) || !prclBoundary)
        return FALSE;
    *prclBoundary = InfoOf(hps).bounds;
    return TRUE;
}

ULONG GpiQueryPS(HPS hps, PSIZEL psizlSize)
{
    META_LOCK;
    if (!ValidPs(hps))
        return GPI_ERROR;
    const PsInfo& info = InfoOf(hps);
    if (psizlSize)
        *psizlSize = info.size;
    // Association is taken from the device the PS has now, not from the options given when it was
    // created.
    ULONG flags = info.options & ~GPIA_ASSOC;
    if ((flags & PS_UNITS) == 0)
        flags |= PU_PELS;
    if (GpiQueryDevice(hps))
        flags |= GPIA_ASSOC;
    return flags;
}

BOOL GpiSetDefaultViewMatrix(HPS hps, LONG lCount, const MATRIXLF* pmatlfArray, LONG lOptions)
{
    META_LOCK;
    if (!ValidPs(hps) || lCount < 0 || lCount > 9 || (lCount > 0 && !pmatlfArray))
        return FALSE;
    // Begins as the identity, and the first lCount elements replace its own in the order M11, M12,
    // M13, M21 and so on. A count of zero therefore means the identity. The copy relies on the
    // matrix being nine LONGs in a row.
    MATRIXLF m{0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 1};
    if (lCount > 0)
        std::memcpy(&m, pmatlfArray, static_cast<std::size_t>(lCount) * sizeof(LONG));
    return Combine(InfoOf(hps).view, m, lOptions) ? TRUE : FALSE;
}

BOOL GpiQueryDefaultViewMatrix(HPS hps, LONG lCount, MATRIXLF* pmatlfArray)
{
    META_LOCK;
    if (!ValidPs(hps) || lCount < 0 || lCount > 9 || (lCount > 0 && !pmatlfArray))
        return FALSE;
    if (lCount > 0)
        std::memcpy(pmatlfArray, &InfoOf(hps).view, static_cast<std::size_t>(lCount) * sizeof(LONG));
    return TRUE;
}

BOOL GpiScale(HPS hps, MATRIXLF* pmfatlfArray, LONG lOptions, const FIXED* afxScale, const POINTL* pptlCenter)
{
    META_LOCK;
    if (!pmfatlfArray || !afxScale || !pptlCenter)
        return FALSE;
    (void)hps;
    // Scaling about the centre: move it to the origin, scale, move back.
    MATRIXLF m{afxScale[0], 0, 0, 0, afxScale[1], 0, 0, 0, 1};
    // With a centre at 10 and a factor of 2 the offset is 10 - 20 = -10, so the point 10 maps to
    // 20 - 10 and stays in place. Just the caller's matrix changes, not the PS.
    m.lM31 = static_cast<LONG>(pptlCenter->x - Mul16(pptlCenter->x, afxScale[0]));
    m.lM32 = static_cast<LONG>(pptlCenter->y - Mul16(pptlCenter->y, afxScale[1]));
    return Combine(*pmfatlfArray, m, lOptions) ? TRUE : FALSE;
}

BOOL GpiTranslate(HPS hps, MATRIXLF* pmatlfArray, LONG lOptions, const POINTL* pptlTranslation)
{
    META_LOCK;
    if (!pmatlfArray || !pptlTranslation)
        return FALSE;
    (void)hps;
    const MATRIXLF m{0x10000, 0, 0, 0, 0x10000, 0, pptlTranslation->x, pptlTranslation->y, 1};
    return Combine(*pmatlfArray, m, lOptions) ? TRUE : FALSE;
}

HDC WinOpenWindowDC(HWND hwnd)
{
    META_LOCK;
    // The desktop handle is accepted without asking WinIsWindow.
    if (hwnd != HWND_DESKTOP && !WinIsWindow(0, hwnd))
        return 0;
    const HDC hdc = OpenScreenDc();
    // This entry makes PsCreated bind a new PS to the window and sends the close through
    // CloseMetaOrWindowDc.
    if (hdc)
        MetaState().windowDcs[hdc] = hwnd;
    return hdc;
}

LONG GpiPlayMetaFile(HPS hps, HMF hmf, LONG lCount1, const LONG* alOptarray, PLONG plSegCount, LONG lLength,
                     PSZ pbDesc)
{
    META_LOCK;
    const std::vector<BYTE>* bytes = FindMetaFile(hmf);
    if (!bytes || !ValidPs(hps) || lCount1 < 0 || lCount1 > PMF_COUNT || (lCount1 > 0 && !alOptarray) ||
        lLength < 0 || (lLength > 0 && !pbDesc))
        return GPI_ERROR;
    // Options the caller leaves out stay zero.
    LONG options[PMF_COUNT] = {};
    std::copy(alOptarray, alOptarray + lCount1, options);
    if (options[PMF_RESET] < RES_DEFAULT || options[PMF_RESET] > RES_RESET ||
        options[PMF_SUPPRESS] < SUP_DEFAULT || options[PMF_SUPPRESS] > SUP_SUPPRESS)
        return GPI_ERROR;
    Doc doc;
    // Parsed before any output is written, so a malformed document leaves the caller's count and
    // description alone.
    if (!ParseDoc(bytes->data(), bytes->size(), doc))
        return GPI_ERROR;
    if (plSegCount)
        *plSegCount = doc.graphicsObjects;
    if (lLength > 0)
    {
        std::memset(pbDesc, 0, static_cast<std::size_t>(lLength));
        // A longer name is cut to the buffer. A name of 8 characters needs a length of 9 to keep a
        // closing zero.
        std::memcpy(pbDesc, doc.name.data(),
                    std::min<std::size_t>(doc.name.size(), static_cast<std::size_t>(lLength)));
    }
    PsInfo& info = InfoOf(hps);
    if (options[PMF_RESET] == RES_RESET)
    {
        // Takes over the units and page size of the document before playing. The bounds are
        // inclusive, so 0 to 639 becomes a width of 640, the reverse of what Finish does.
        info.options = (info.options & ~PS_UNITS) | doc.units;
        info.size = SIZEL{doc.right - doc.left + 1, doc.top - doc.bottom + 1};
    }
    // The last argument is true only when the caller does not suppress playback and the display
    // control is on.
    PlayOrders(hps, doc, info, options[PMF_SUPPRESS] != SUP_SUPPRESS && info.display);
    return GPI_OK;
}
