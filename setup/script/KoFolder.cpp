/*
 * Fills desktop folders and their items from the script's name and value pairs, and checks them
 * afterwards. Setters store what they recognise and leave other names to KoObject; the OS/2
 * members are stored on OS/2 only and merely reported elsewhere. An item points to its folder,
 * module and file, and its full name is built from the folder's. The checks also depend on the
 * system, as OS/2 asks for identifiers and classes that others do not.
 */
#include "setup/script/KoFolder.h"

#include "setup/script/KoFile.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoOs2Objects.h"

KO_IMPLEMENT_TYPE(KoFolder)

KoFolder::KoFolder(const String& id, KoScriptBuilder* builder, bool predefined)
    : KoObject(id, builder, predefined)
{
}

KoFolder::~KoFolder() = default;

bool KoFolder::SetString(const String& name, const String& value)
{
    if (IsText(name, "Name"))
        m_name = value;
    else if (IsText(name, "Os2ID"))
    {
        if (!IsOs2())
            ReportIllegalOnOs("Os2ID");
        else
            m_os2Id = value;
    }
    else
        return KoObject::SetString(name, value);
    return true;
}

bool KoFolder::SetInteger(const String& name, LONG value)
{
    if (name != "ItemCount")
        return KoObject::SetInteger(name, value);
    // Replaces the count as it stands, without the lower limit that AddItemCount applies.
    m_itemCount = value;
    return true;
}

bool KoFolder::SetId(const String& name, KoObject* value)
{
    if (IsText(name, "Os2OpenIcon") || IsText(name, "Os2CloseIcon"))
    {
        if (!IsOs2())
        {
            // The member counts as handled after the report, so KoObject is not asked about it.
            ReportIllegalOnOs(name.GetStr());
            return true;
        }
        // Both icons are files, so one call serves them, with the condition choosing the field to
        // fill.
        return SetRef(IsText(name, "Os2OpenIcon") ? m_os2OpenIcon : m_os2CloseIcon, value, " is not a file");
    }
    return KoObject::SetId(name, value);
}

bool KoFolder::CheckMandatory()
{
    // Os2ID can be demanded on OS/2 only, because SetString refuses to store it anywhere else.
    return RequireString(m_name, "Name") && (!IsOs2() || RequireString(m_os2Id, "Os2ID"));
}

void KoFolder::AddItemCount(LONG delta)
{
    // The sum is clamped: a count of 2 with a delta of -5 gives -3 and is stored as 0.
    const LONG sum = m_itemCount + delta;
    m_itemCount = sum < 0 ? 0 : sum;
}

KO_IMPLEMENT_TYPE(KoFolderItem)

KoFolderItem::KoFolderItem(const String& id, KoScriptBuilder* builder, bool predefined)
    : KoObject(id, builder, predefined)
{
}

KoFolderItem::~KoFolderItem() = default;

bool KoFolderItem::SetString(const String& name, const String& value)
{
    if (IsText(name, "Name"))
        m_name = value;
    else if (IsText(name, "Os2ID") || IsText(name, "Os2Filters"))
    {
        if (!IsOs2())
            ReportIllegalOnOs(name.GetStr());
        else
            (IsText(name, "Os2ID") ? m_os2Id : m_os2Filters) = value;
    }
    else
        return KoObject::SetString(name, value);
    return true;
}

bool KoFolderItem::SetId(const String& name, KoObject* value)
{
    // Unlike the plain references below, this one goes through Join, which also receives the
    // module's AddFolderItem.
    if (IsText(name, "ModuleID"))
        return KoModule::Join(*this, m_module, value, &KoModule::AddFolderItem);
    if (IsText(name, "FolderID"))
        return SetRef(m_folder, value, " is not a folder");
    if (IsText(name, "FileID"))
        return SetRef(m_file, value, " is not a file");
    if (IsText(name, "Os2CreatorID") || IsText(name, "Os2ClassID") || IsText(name, "Os2ReferenceID"))
    {
        if (!IsOs2())
        {
            ReportIllegalOnOs(name.GetStr());
            return true;
        }
        if (IsText(name, "Os2CreatorID"))
            return SetRef(m_os2Creator, value, " is not an OS/2 creator");
        if (IsText(name, "Os2ClassID"))
            return SetRef(m_os2Class, value, " is not an OS/2 class");
        return SetRef(m_os2Reference, value, " is not a folder item");
    }
    return KoObject::SetId(name, value);
}

bool KoFolderItem::CheckMandatory()
{
    bool complete = RequireRef(m_module, "ModuleID") && RequireString(m_name, "Name");
    if (IsOs2())
    {
        // Os2ID is asked for only when module and name are present, so an incomplete item does not
        // gather follow-on reports.
        if (complete)
            complete = RequireString(m_os2Id, "Os2ID");
        // This branch does not depend on complete: the members a shadow makes obsolete are looked
        // at even when a mandatory one is missing.
        if (m_os2Reference != nullptr)
        {
            // A shadow takes everything from the item it shows.
            ObsoleteRef(m_file, "FileID");
            ObsoleteRef(m_os2Creator, "Os2CreatorID");
            ObsoleteRef(m_os2Class, "Os2ClassID");
        }
        else if (complete)
        {
            // The class is asked for only once the file is there.
            if (RequireRef(m_file, "FileID"))
                RequireRef(m_os2Class, "Os2ClassID");
        }
    }
    else if (complete)
        RequireRef(m_file, "FileID");
    return true;
}

String KoFolderItem::GetName()
{
    // The item is identified by Os2ID, not by its Name: folder A and item B give A//B, and without
    // a folder the result is //B.
    return (m_folder != nullptr ? m_folder->GetName() : String()) + "//" + m_os2Id;
}
