/*
 * Writes and reads a file's extended attributes and icon through OS/2 file calls and the
 * Presentation Manager. Each valid EaFile owns one EaFileImpl, which holds the path and, when made
 * from a stream, the handle too. Attribute setters have an ea:: builder make a one-entry list and
 * pass it to EaFileImpl::Write; getters have EaFileImpl::Read fetch the raw value and an ea::
 * reader turn it into text. Setters and getters on an EaFile without a record give FALSE.
 */
#include "setup/services/EaFile.h"

#include "gui/base/Icon.h"
#include "gui/base/ResMgr.h"
#include "gui/base/System.h"
#include "os2/DosFile.h"
#include "os2/DosModules.h"
#include "os2/DosPathInfo.h"
#include "os2/Os2Errors.h"
#include "os2/desktop/FileIcon.h"
#include "setup/services/EaRecords.h"
#include "tools/fs/DirEntry.h"
#include "tools/stream/LuFileStream.h"

#include <cstring>
#include <new>

class EaFileImpl
{
public:
    EaFileImpl(const String& path, HFILE handle) : m_path(path), m_handle(handle) {}

    const String& Path() const { return m_path; }
    BOOL Write(ea::EaList& list) const;
    // The value of the attribute, looked for the way the system lists a file's attributes.
    bool Read(const char* name, std::vector<BYTE>& value) const;

private:
    String m_path;
    // The handle is borrowed: nothing here closes it, so the stream it came from must stay open
    // while the attributes are used.
    HFILE m_handle; // 0: named by path
};

BOOL EaFileImpl::Write(ea::EaList& list) const
{
    // The record builders give an empty list for a value over 0xFFFF bytes, so this is where an
    // oversized text becomes FALSE.
    if (list.Empty())
        return FALSE;
    EAOP2 eaop{};
    eaop.fpFEA2List = list.List();
    // In a set call this level makes the system take the attributes from the FEA2 list in eaop,
    // despite the constant's name.
    const APIRET rc =
        m_handle ? DosSetFileInfo(m_handle, FIL_QUERYEASIZE, &eaop, sizeof eaop)
                 : DosSetPathInfo(m_path.GetStr(), FIL_QUERYEASIZE, &eaop, sizeof eaop, DSPI_WRTTHRU);
    return rc == 0;
}

bool EaFileImpl::Read(const char* name, std::vector<BYTE>& value) const
{
    const ULONG nameLength = static_cast<ULONG>(std::strlen(name));
    // DosEnumAttribute wants the address of a handle, but the path string itself for a name.
    HFILE handle = m_handle;
    PVOID file = m_handle ? static_cast<PVOID>(&handle) : const_cast<char*>(m_path.GetStr());
    const ULONG refType = m_handle ? ENUMEA_REFTYPE_FHANDLE : ENUMEA_REFTYPE_PATH;
    // One DENA2 with a name of up to 255 characters.
    ULONG entry[(8 + 256 + 3) / 4];
    // Entries are numbered from 1 and fetched one at a time; count 0 or an error means the
    // attribute was not found.
    for (ULONG index = 1;; ++index)
    {
        ULONG count = 1;
        if (DosEnumAttribute(refType, file, index, entry, sizeof entry, &count, ENUMEA_LEVEL_NO_VALUE) != 0 ||
            count == 0)
            return false;
        const auto* found = reinterpret_cast<const DENA2*>(entry);
        if (found->cbName == nameLength && String(found->szName, found->cbName).ICompare(name) == 0)
            break;
    }
    // A one-entry GEA2LIST for the name, and a zeroed buffer for the whole attribute.
    ULONG geaWords[(4 + 5 + 256 + 3) / 4] = {};
    auto* gea = reinterpret_cast<GEA2LIST*>(geaWords);
    // List header, entry header, name and terminator: for .TYPE that is 4 + 5 + 5 + 1 = 15 bytes.
    // cbName leaves the terminator out.
    gea->cbList = 4 + 5 + nameLength + 1;
    gea->list[0].oNextEntryOffset = 0;
    gea->list[0].cbName = static_cast<BYTE>(nameLength);
    std::memcpy(gea->list[0].szName, name, nameLength + 1);
    // The largest value a 16-bit length allows.
    ea::EaList buffer(4 + 8 + 256 + 0xFFFF);
    // On input cbList tells the system how much room there is; after the query it is read again as
    // the size returned.
    buffer.List()->cbList = buffer.Size();
    EAOP2 eaop{};
    eaop.fpGEA2List = gea;
    eaop.fpFEA2List = buffer.List();
    const APIRET rc = m_handle ? DosQueryFileInfo(m_handle, FIL_QUERYEASFROMLIST, &eaop, sizeof eaop)
                               : DosQueryPathInfo(m_path.GetStr(), FIL_QUERYEASFROMLIST, &eaop, sizeof eaop);
    if (rc != 0)
        return false;
    const BYTE* list = buffer.Bytes();
    const ULONG listSize = buffer.List()->cbList;
    if (listSize < 12 || listSize > buffer.Size())
        return false;
    FEA2 fea;
    std::memcpy(&fea, list + 4, 8);
    // The value follows the headers, the name and its terminator: 12 + 5 + 1 = 18 for .TYPE.
    const ULONG valueAt = 12 + fea.cbName + 1;
    // valueAt is compared first because the unsigned subtraction would otherwise wrap. A
    // zero-length value counts as absent.
    if (listSize < valueAt || listSize - valueAt < fea.cbValue || fea.cbValue == 0)
        return false;
    value.assign(list + valueAt, list + valueAt + fea.cbValue);
    return true;
}

EaFile& EaFile::operator=(EaFile&& other) noexcept
{
    if (this != &other)
    {
        // The old record is deleted before the new one is taken over; without the self-assignment
        // test an object would delete the record it should keep.
        Destroy();
        m_impl = other.m_impl;
        other.m_impl = nullptr;
    }
    return *this;
}

EaFile EaFile::Create(const String& path)
{
    return EaFile(new (std::nothrow) EaFileImpl(path, 0));
}

EaFile EaFile::CreateFromEntry(const DirEntry& entry)
{
    return Create(entry.GetFull());
}

EaFile EaFile::CreateFromFile(const LuFileStream& stream)
{
    return EaFile(new (std::nothrow) EaFileImpl(stream.GetFileName(), stream.GetFileHandle()));
}

void EaFile::Destroy()
{
    delete m_impl;
    m_impl = nullptr;
}

BOOL EaFile::SetLongName(const String& text)
{
    if (!m_impl)
        return FALSE;
    ea::EaList list = ea::TextRecord(".LONGNAME", text);
    return m_impl->Write(list);
}

BOOL EaFile::SetType(const String& text)
{
    if (!m_impl)
        return FALSE;
    ea::EaList list = ea::TextRecord(".TYPE", text);
    return m_impl->Write(list);
}

BOOL EaFile::SetComments(const String& text)
{
    if (!m_impl)
        return FALSE;
    // A comment already on the file stays as it is.
    if (text.Len() == 0)
        return TRUE;
    ea::EaList list = ea::CommentsRecord(text);
    return m_impl->Write(list);
}

BOOL EaFile::SetIcon(const ResId& resId)
{
    ResMgr* mgr = resId.GetResMgr() ? resId.GetResMgr() : Resource::GetResManager();
    if (!m_impl || !mgr)
        return FALSE;
    const HMODULE module = Sysdepen::GethModule(*mgr);
    // RSC_KEEP is a flag carried in the id and must not reach the resource lookup.
    const ULONG id = resId.GetId() & ~RSC_KEEP;
    ULONG size = 0;
    PVOID data = nullptr;
    if (DosQueryResourceSize(module, RT_POINTER, id, &size) != NO_ERROR ||
        DosGetResource(module, RT_POINTER, id, &data) != NO_ERROR)
        return FALSE;
    // The record holds its own copy of the data, so the resource can be freed before the write.
    ea::EaList list = ea::IconRecord(static_cast<const BYTE*>(data), size);
    DosFreeResource(data);
    return m_impl->Write(list);
}

BOOL EaFile::SetFileIcon(const String& iconFile)
{
    if (!m_impl)
        return FALSE;
    ICONINFO info{};
    info.cb = sizeof info;
    info.fFormat = ICON_FILE;
    info.pszFileName = const_cast<char*>(iconFile.GetStr());
    return WinSetFileIcon(m_impl->Path().GetStr(), &info);
}

BOOL EaFile::LoadFileIcon(Icon& icon)
{
    if (!m_impl)
        return FALSE;
    Sysdepen::SethIcon(icon, WinLoadFileIcon(m_impl->Path().GetStr(), FALSE), FALSE);
    return TRUE;
}

BOOL EaFile::GetLongName(String& text) const
{
    std::vector<BYTE> value;
    return m_impl && m_impl->Read(".LONGNAME", value) &&
           ea::ReadAsciiValue(value.data(), static_cast<ULONG>(value.size()), text);
}

BOOL EaFile::GetType(String& text) const
{
    std::vector<BYTE> value;
    return m_impl && m_impl->Read(".TYPE", value) &&
           ea::ReadTypeValue(value.data(), static_cast<ULONG>(value.size()), text);
}

BOOL EaFile::GetComments(String& text) const
{
    std::vector<BYTE> value;
    return m_impl && m_impl->Read(".COMMENTS", value) &&
           ea::ReadCommentsValue(value.data(), static_cast<ULONG>(value.size()), text);
}

BOOL EaFile::SetSubject(const String&)
{
    return FALSE;
}

BOOL EaFile::GetSubject(String&) const
{
    return FALSE;
}

BOOL EaFile::SetKeyPhrases(const String&)
{
    return FALSE;
}

BOOL EaFile::GetKeyPhrases(String&) const
{
    return FALSE;
}
