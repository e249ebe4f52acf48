/*
 * Keeps each window's presentation parameters as a list of id and byte string pairs, and finds a
 * value by walking from the window to those it takes from. Setting and removing both go through
 * Changed, which edits the list under the state lock and tells the affected windows after
 * releasing it. Queries and the colour and font helpers go through FindParam, which copies the
 * bytes out so that its callers work without the lock. SelectPresFont stands apart: it turns a
 * "points.face" text into a logical font.
 */
#include "os2/pm/WinPresParams.h"

#include "os2/desktop/WinError.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/PmState.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
using os2::pm::Pm;
using os2::pm::Window;

// The result points into the window's own list, so it is good only while the lock is held and the
// list is unchanged.
const std::string* OwnParamLocked(const Window& w, ULONG id)
{
    for (const auto& [have, bytes] : w.presParams)
        if (have == id)
            return &bytes;
    return nullptr;
}

// The window that passes its parameters on to w: its owner, else its parent.
Window* FromWhomLocked(const Window& w)
{
    if (Window* owner = os2::pm::FindWindowLocked(w.owner))
        return owner;
    return os2::pm::FindWindowLocked(w.parent);
}

// The first of the ids found, looking at the window and then (inherit) those it takes from.
bool FindParam(HWND hwnd, ULONG id1, ULONG id2, bool inherit, ULONG& found, std::string& bytes)
{
    // The walk over windows is the outer loop, so nearness beats the order of the ids: a window
    // with only id2 of its own answers id2, even if its owner has id1.
    std::lock_guard lock(Pm().mutex);
    Window* w = os2::pm::FindWindowLocked(hwnd);
    // A chain of owners cannot loop in a sane tree; the bound keeps a bad one from hanging.
    for (int depth = 0; w && depth < 64; ++depth, w = inherit ? FromWhomLocked(*w) : nullptr)
        for (const ULONG id : {id1, id2})
            if (const std::string* own = id ? OwnParamLocked(*w, id) : nullptr)
            {
                found = id;
                bytes = *own;
                return true;
            }
    return false;
}

// The windows that take the parameter from hwnd (their own not set), hwnd first.
std::vector<HWND> TakersLocked(HWND hwnd, ULONG id)
{
    // The list grows while it is walked, so takers of takers are found too. It is indexed because
    // push_back may move the elements. A window already listed is not added again, which also ends
    // the walk if the links form a loop.
    std::vector<HWND> out{hwnd};
    for (std::size_t i = 0; i < out.size(); ++i)
        for (const auto& slot : Pm().windows)
            if (slot && slot->used && !slot->destroying && slot->self != out[i] && !OwnParamLocked(*slot, id))
            {
                Window* from = FromWhomLocked(*slot);
                if (from && from->self == out[i] &&
                    std::find(out.begin(), out.end(), slot->self) == out.end())
                    out.push_back(slot->self);
            }
    return out;
}

// A null bytes means remove. Removing a parameter the window does not have itself returns FALSE
// and sends nothing.
BOOL Changed(HWND hwnd, ULONG id, const std::string* bytes)
{
    std::vector<HWND> takers;
    {
        std::lock_guard lock(Pm().mutex);
        Window* w = os2::pm::FindWindowLocked(hwnd);
        if (!w)
        {
            os2::SetLastWinError(PMERR_INVALID_HWND);
            return FALSE;
        }
        auto it = std::find_if(w->presParams.begin(), w->presParams.end(),
                               [id](const auto& p) { return p.first == id; });
        if (!bytes && it == w->presParams.end())
            return FALSE;
        if (!bytes)
            w->presParams.erase(it);
        else if (it != w->presParams.end())
            it->second = *bytes;
        else
            w->presParams.emplace_back(id, *bytes);
        // Collected under the same lock as the edit, but told after it is released, since
        // WinSendMsg takes the mutex itself. Handles are kept rather than pointers, as a handler
        // may destroy a window further down the list.
        takers = TakersLocked(hwnd, id);
    }
    for (const HWND h : takers)
    {
        WinSendMsg(h, WM_PRESPARAMCHANGED, MPFROMLONG(id), nullptr);
        WinInvalidateRect(h, nullptr, FALSE);
    }
    return TRUE;
}

bool IsColorId(ULONG id)
{
    return id == PP_FOREGROUNDCOLOR || id == PP_FOREGROUNDCOLORINDEX || id == PP_BACKGROUNDCOLOR ||
           id == PP_BACKGROUNDCOLORINDEX;
}

LONG ColorOf(HWND hwnd, HPS hps, ULONG rgbId, ULONG indexId, LONG normal)
{
    ULONG found = 0;
    std::string bytes;
    if (!FindParam(hwnd, rgbId, indexId, true, found, bytes) || bytes.size() < sizeof(LONG))
        return normal;
    LONG value = 0;
    // Copied out because the string's bytes need not be aligned for a LONG.
    std::memcpy(&value, bytes.data(), sizeof value);
    if (found == indexId)
        return value;
    // An RGB colour paints as the nearest colour the space has.
    const LONG index = GpiQueryColorIndex(hps, 0, value);
    return index == GPI_ALTERROR ? normal : index;
}
} // namespace

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam)
{
    if (!pbParam || cbParam == 0 || (IsColorId(id) && cbParam < sizeof(LONG)))
    {
        os2::SetLastWinError(PMERR_INVALID_PARAMETERS);
        return FALSE;
    }
    // Built with an explicit length, so zero bytes inside a colour value survive.
    std::string bytes(static_cast<const char*>(pbParam), cbParam);
    // The text is stored with exactly one NUL, whether or not the caller counted one: "8.Helv"
    // given as 6, 7 or 20 bytes is kept as 7.
    if (id == PP_FONTNAMESIZE)
        bytes = bytes.substr(0, bytes.find('\0')) + '\0'; // a text: up to its end
    return Changed(hwnd, id, &bytes);
}

ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf, ULONG fs)
{
    ULONG found = 0;
    std::string bytes;
    if (!pbBuf || !FindParam(hwnd, id1, id2, (fs & QPF_NOINHERIT) == 0, found, bytes))
        return 0;
    // A colour asked for as an index comes as the nearest index when it was set as RGB.
    const bool asIndex =
        (found == id1 && (fs & QPF_ID1COLORINDEX)) || (found == id2 && (fs & QPF_ID2COLORINDEX));
    if (asIndex && (found == PP_FOREGROUNDCOLOR || found == PP_BACKGROUNDCOLOR) &&
        bytes.size() >= sizeof(LONG))
    {
        LONG rgb = 0;
        std::memcpy(&rgb, bytes.data(), sizeof rgb);
        const HPS hps = WinGetPS(hwnd);
        const LONG index = hps ? GpiQueryColorIndex(hps, 0, rgb) : GPI_ALTERROR;
        if (hps)
            WinReleasePS(hps);
        // No index can be given, so the call answers as if nothing was found and leaves the buffer
        // and *pulId untouched.
        if (index == GPI_ALTERROR)
            return 0;
        bytes.assign(reinterpret_cast<const char*>(&index), sizeof index);
    }
    const ULONG n = std::min<ULONG>(cbBuf, static_cast<ULONG>(bytes.size()));
    std::memcpy(pbBuf, bytes.data(), n);
    // This stays the id that was found, even when the value was turned from RGB into an index.
    if (pulId)
        *pulId = found;
    return n;
}

BOOL WinRemovePresParam(HWND hwnd, ULONG id)
{
    return Changed(hwnd, id, nullptr);
}

namespace os2::pm
{
LONG PresForeground(HWND hwnd, HPS hps, LONG normal)
{
    return ColorOf(hwnd, hps, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, normal);
}

LONG PresBackground(HWND hwnd, HPS hps, LONG normal)
{
    return ColorOf(hwnd, hps, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, normal);
}

std::string PresFontNameSize(HWND hwnd)
{
    ULONG found = 0;
    std::string bytes;
    if (!FindParam(hwnd, PP_FONTNAMESIZE, 0, true, found, bytes))
        return {};
    // Drops the NUL that WinSetPresParam stores at the end.
    return bytes.substr(0, bytes.find('\0'));
}

bool SelectPresFont(HPS hps, const std::string& nameSize, LONG id)
{
    // The first dot splits the text: "8.Helv" gives 8 points and the face "Helv". A text with
    // nothing before or after that dot is refused.
    const std::size_t dot = nameSize.find('.');
    if (dot == 0 || dot == std::string::npos || dot + 1 >= nameSize.size())
        return false;
    // atol gives 0 for text that is not a number, which the check below refuses.
    const LONG points = std::atol(nameSize.substr(0, dot).c_str());
    const std::string face = nameSize.substr(dot + 1);
    if (points <= 0 || face.size() >= sizeof(FATTRS{}.szFacename))
        return false;
    LONG none = 0; // asked for none, it answers how many there are
    LONG count = GpiQueryFonts(hps, QF_PUBLIC, face.c_str(), &none, sizeof(FONTMETRICS), nullptr);
    if (count <= 0)
        return false;
    std::vector<FONTMETRICS> fonts(static_cast<std::size_t>(count));
    GpiQueryFonts(hps, QF_PUBLIC, face.c_str(), &count, sizeof(FONTMETRICS), fonts.data());
    // The bitmap size nearest to the points (sizes made for the screen round their points), else
    // the outline face scaled to them.
    const FONTMETRICS* pick = nullptr;
    // Nominal sizes are compared in tenths of a point, so 8 points looks for 80. On a tie the
    // first font listed stays.
    for (const FONTMETRICS& m : fonts)
        if (!(m.fsDefn & FM_DEFN_OUTLINE) && (!pick || std::abs(m.sNominalPointSize - points * 10) <
                                                           std::abs(pick->sNominalPointSize - points * 10)))
            pick = &m;
    bool outline = false;
    // Acts only while nothing is picked, so the first outline font is taken, and only when there
    // is no bitmap font.
    for (const FONTMETRICS& m : fonts)
        if (!pick && (m.fsDefn & FM_DEFN_OUTLINE))
        {
            pick = &m;
            outline = true;
        }
    if (!pick)
        return false;
    FATTRS fat{};
    fat.usRecordLength = sizeof fat;
    std::strcpy(fat.szFacename, pick->szFacename);
    fat.lMatch = pick->lMatch;
    if (outline)
        fat.fsFontUse = FATTR_FONTUSE_OUTLINE;
    if (GpiCreateLogFont(hps, nullptr, id, &fat) == GPI_ERROR)
        return false;
    if (!GpiSetCharSet(hps, id))
    {
        // A font that cannot be selected is deleted again, so the id is not left in use.
        GpiDeleteSetId(hps, id);
        return false;
    }
    if (outline)
    {
        // Points at 96 dpi.
        const FIXED em = static_cast<FIXED>(points * 96 * 65536 / 72);
        // Width and height are equal. For 12 points, 12 * 96 / 72 is 16 pixels, or 1048576 in
        // 16.16 fixed point.
        const SIZEF box{em, em};
        GpiSetCharBox(hps, &box);
    }
    return true;
}
} // namespace os2::pm
