/*
 * Stores icon data in a file's .ICON extended attribute and loads it back behind handles kept in
 * one table for the process. Setting builds the attribute list byte by byte, from an icon file,
 * from the caller's data, or with an empty value that removes the attribute. Loading asks for that
 * one attribute, checks its lengths and keeps a copy, so later changes to the file do not reach a
 * handle already given out. File access is done before the mutex is taken; the mutex covers only
 * the map and the counter.
 */
#include "os2/desktop/FileIcon.h"

#include "os2/DosFile.h"
#include "os2/DosPathInfo.h"
#include "os2/ExtAttr.h"
#include "os2/Os2Errors.h"
#include "os2/desktop/WinError.h"

#include <cstring>
#include <map>
#include <mutex>

namespace
{
// Handles of loaded file icons carry this tag in their high bits so that they cannot be taken for
// another kind of handle.
constexpr HPOINTER kIconTag = static_cast<HPOINTER>(0x1C0) << 20;

std::mutex g_mutex;
std::map<HPOINTER, std::vector<BYTE>> g_icons;
HPOINTER g_next = 1;

const char kIconName[] = ".ICON";
// 5, without the closing zero: cbName leaves the zero out, though the list holds it, hence the "+
// 1" wherever sizes are added up.
constexpr ULONG kNameLength = sizeof kIconName - 1;

bool ReadFile(PCSZ name, std::vector<BYTE>& data)
{
    HFILE file;
    ULONG action;
    // Writers are shut out while the file is open, so the size queried next still holds when the
    // bytes are read.
    if (DosOpen(name, &file, &action, 0, 0, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, nullptr) != NO_ERROR)
        return false;
    FILESTATUS3 status;
    bool ok = DosQueryFileInfo(file, FIL_STANDARD, &status, sizeof status) == NO_ERROR;
    // An attribute value holds at most 65535 bytes, four of them the type and length.
    ok = ok && status.cbFile <= 0xFFFF - 4;
    if (ok)
    {
        data.resize(status.cbFile);
        ULONG got = 0;
        ok = DosRead(file, data.data(), status.cbFile, &got) == NO_ERROR && got == status.cbFile;
    }
    DosClose(file);
    return ok;
}

// Sets (or, with no data, removes) the .ICON attribute of the file.
APIRET WriteIcon(PCSZ file, const BYTE* data, ULONG length, bool remove)
{
    // An attribute set with a value of length 0 is deleted, which is how the removal works.
    const ULONG valueLength = remove ? 0 : 4 + length;
    // List length, fixed part of the entry, name with its zero, then the value: 10 bytes of icon
    // give 4 + 8 + 5 + 1 + 14 = 32.
    const ULONG size = 4 + 8 + kNameLength + 1 + valueLength;
    // Whole ULONGs give the alignment the list needs; `size` itself stays the exact byte count.
    std::vector<ULONG> words((size + 3) / 4, 0);
    BYTE* p = reinterpret_cast<BYTE*>(words.data());
    FEA2 fea{};
    fea.oNextEntryOffset = 0;
    fea.fEA = 0;
    fea.cbName = kNameLength;
    fea.cbValue = static_cast<USHORT>(valueLength);
    std::memcpy(p, &size, 4);
    std::memcpy(p + 4, &fea, 8);
    std::memcpy(p + 12, kIconName, kNameLength + 1);
    if (!remove)
    {
        // The value starts at byte 18: type, length, then the icon from byte 22.
        BYTE* value = p + 12 + kNameLength + 1;
        const USHORT type = EAT_ICON;
        const USHORT cb = static_cast<USHORT>(length);
        std::memcpy(value, &type, 2);
        std::memcpy(value + 2, &cb, 2);
        // With no bytes the pointer may be null, which memcpy does not allow.
        if (length)
            std::memcpy(value + 4, data, length);
    }
    EAOP2 eaop{};
    eaop.fpFEA2List = reinterpret_cast<FEA2LIST*>(words.data());
    return DosSetPathInfo(file, FIL_QUERYEASIZE, &eaop, sizeof eaop, DSPI_WRTTHRU);
}

bool ReadIcon(PCSZ file, std::vector<BYTE>& data)
{
    // The request takes 4 + 5 + 5 + 1 = 15 bytes, which fits these 16.
    ULONG geaWords[4] = {};
    auto* gea = reinterpret_cast<GEA2LIST*>(geaWords);
    gea->cbList = 4 + 5 + kNameLength + 1;
    gea->list[0].cbName = kNameLength;
    std::memcpy(gea->list[0].szName, kIconName, kNameLength + 1);
    // Room for the longest name and the largest value an entry can hold, so one query is enough
    // and no size has to be asked for first.
    std::vector<ULONG> buffer((4 + 8 + 256 + 0xFFFF + 3) / 4, 0);
    auto* list = reinterpret_cast<FEA2LIST*>(buffer.data());
    // On the way in this is the room in the buffer; after the query it is the length of the list
    // returned, which the check below relies on.
    list->cbList = static_cast<ULONG>(buffer.size() * 4);
    EAOP2 eaop{};
    eaop.fpGEA2List = gea;
    eaop.fpFEA2List = list;
    if (DosQueryPathInfo(file, FIL_QUERYEASFROMLIST, &eaop, sizeof eaop) != NO_ERROR)
        return false;
    const BYTE* p = reinterpret_cast<const BYTE*>(buffer.data());
    FEA2 fea;
    std::memcpy(&fea, p + 4, 8);
    const ULONG valueAt = 12 + fea.cbName + 1;
    // The first comparison keeps the subtraction in the second from wrapping. A file without the
    // attribute is reported with a value of length 0 and ends here too, since type and length need
    // 4 bytes.
    if (list->cbList < valueAt || list->cbList - valueAt < fea.cbValue || fea.cbValue < 4)
        return false;
    USHORT type, length;
    std::memcpy(&type, p + valueAt, 2);
    std::memcpy(&length, p + valueAt + 2, 2);
    // The inner length may be smaller than the value has room for, and only that many bytes are
    // taken; a value of 14 bytes allows up to 10.
    if (type != EAT_ICON || length > fea.cbValue - 4u)
        return false;
    data.assign(p + valueAt + 4, p + valueAt + 4 + length);
    return true;
}
} // namespace

BOOL WinSetFileIcon(PCSZ pszFileName, const ICONINFO* pIcnInfo)
{
    if (!pszFileName || !pIcnInfo || pIcnInfo->cb != sizeof(ICONINFO))
    {
        os2::SetLastWinError(PMERR_INVALID_PARAMETERS);
        return FALSE;
    }
    std::vector<BYTE> data;
    APIRET rc;
    switch (pIcnInfo->fFormat)
    {
    case ICON_FILE:
        if (!pIcnInfo->pszFileName || !ReadFile(pIcnInfo->pszFileName, data))
        {
            os2::SetLastWinError(PMERR_INVALID_PARAMETERS);
            return FALSE;
        }
        rc = WriteIcon(pszFileName, data.data(), static_cast<ULONG>(data.size()), false);
        break;
    case ICON_DATA:
        // Zero bytes with a null pointer pass and store an empty icon, which differs from
        // ICON_CLEAR: the attribute then exists. The limit is 65531 bytes, so that type and length
        // still fit.
        if ((pIcnInfo->cbIconData && !pIcnInfo->pIconData) || pIcnInfo->cbIconData > 0xFFFF - 4)
        {
            os2::SetLastWinError(PMERR_INVALID_PARAMETERS);
            return FALSE;
        }
        rc = WriteIcon(pszFileName, static_cast<const BYTE*>(pIcnInfo->pIconData), pIcnInfo->cbIconData,
                       false);
        break;
    case ICON_CLEAR:
        rc = WriteIcon(pszFileName, nullptr, 0, true);
        break;
    default:
        os2::SetLastWinError(PMERR_INVALID_PARAMETERS);
        return FALSE;
    }
    if (rc != NO_ERROR)
    {
        os2::SetLastWinError(PMERR_INVALID_PARAMETERS);
        return FALSE;
    }
    return TRUE;
}

HPOINTER WinLoadFileIcon(PCSZ pszFileName, BOOL)
{
    std::vector<BYTE> data;
    if (!pszFileName || !ReadIcon(pszFileName, data))
    {
        os2::SetLastWinError(PMERR_INVALID_PARAMETERS);
        return 0;
    }
    std::lock_guard lock(g_mutex);
    // Starts at 0x1C000001, so a loaded icon's handle is not the 0 that means failure.
    const HPOINTER handle = kIconTag | g_next++;
    g_icons.emplace(handle, std::move(data));
    return handle;
}

BOOL WinFreeFileIcon(HPOINTER hptr)
{
    std::lock_guard lock(g_mutex);
    if (g_icons.erase(hptr) == 0)
    {
        os2::SetLastWinError(PMERR_INVALID_PARAMETERS);
        return FALSE;
    }
    return TRUE;
}

namespace os2
{
bool FileIconData(HPOINTER icon, std::vector<BYTE>& data)
{
    std::lock_guard lock(g_mutex);
    const auto it = g_icons.find(icon);
    if (it == g_icons.end())
        return false;
    // Copied under the lock, so the caller's bytes outlast a WinFreeFileIcon on another thread.
    data = it->second;
    return true;
}

void ResetFileIcons()
{
    std::lock_guard lock(g_mutex);
    g_icons.clear();
    // Numbering starts over, so the next icon loaded gets the same handle as the first one before
    // the reset.
    g_next = 1;
}
} // namespace os2
