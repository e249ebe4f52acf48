#include "setup/script/KoDirectory.h"

#include "tools/DirEntry.h"

KO_IMPLEMENT_TYPE(KoDirectory)

KoDirectory::KoDirectory(const String& id, KoScriptBuilder* builder, bool predefined, bool systemDir)
    : KoObject(id, builder, predefined), m_systemDir(systemDir), m_subdirectories(16, 16, 16)
{
}

KoDirectory::~KoDirectory() = default;

bool KoDirectory::SetString(const String& name, const String& value)
{
    if (name == "HostName")
        m_hostName = value;
    else if (name == "DosName")
        m_hostName = DirEntry(value, FSYS_STYLE_FAT).GetFull(FSYS_STYLE_HOST, FALSE, FSYS_MAXFULL);
    else if (name == "Styles")
    {
        if (value != "WORKSTATION")
        {
            ReportError("unknown value " + value);
            return false;
        }
        m_workstation = true;
    }
    else
        return KoObject::SetString(name, value);
    return true;
}

bool KoDirectory::SetId(const String& name, KoObject* value)
{
    if (name == "ParentID")
        return SetRef(m_parent, value, " is not a directory");
    return KoObject::SetId(name, value);
}

bool KoDirectory::CheckMandatory()
{
    if (m_workstation && m_parent != nullptr && !m_parent->m_workstation)
        ReportWarning("the parent of this directory should have the WORKSTATION-Style too");
    return RequireString(m_hostName, "Name");
}

String KoDirectory::GetFullPath() const
{
    if (m_parent == nullptr)
        return m_hostName;
    const DirEntry path =
        DirEntry(m_parent->GetFullPath(), FSYS_STYLE_HOST) + DirEntry(m_hostName, FSYS_STYLE_HOST);
    return path.GetFull(FSYS_STYLE_HOST, FALSE, FSYS_MAXFULL);
}

bool KoDirectory::IsSystemDir() const
{
    for (const KoDirectory* dir = this; dir != nullptr; dir = dir->m_parent)
        if (dir->m_systemDir)
            return true;
    return false;
}

bool KoDirectory::IsWorkstationDir() const
{
    if (m_workstation || IsSystemDir())
        return true;
    for (ULONG i = 0; i < m_subdirectories.Count(); ++i)
        if (static_cast<const KoDirectory*>(m_subdirectories.GetObject(i))->IsWorkstationDir())
            return true;
    return false;
}
