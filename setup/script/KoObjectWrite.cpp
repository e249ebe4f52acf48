// What each object kind writes through the script writer: its keyword and identifier, its
// properties in a fixed order (empty strings, zero numbers and unset references skipped), and
// the end of the object.
#include "setup/script/KoDataCarrier.h"
#include "setup/script/KoDirectory.h"
#include "setup/script/KoFile.h"
#include "setup/script/KoFolder.h"
#include "setup/script/KoInstallation.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoOs2Objects.h"
#include "setup/script/KoProcedure.h"
#include "setup/script/KoProfile.h"
#include "setup/script/KoRegistry.h"
#include "setup/script/KoScriptWriter.h"
#include "setup/script/KoUnixHardLink.h"

namespace
{
// An empty list writes nothing, not even the property name. Otherwise the order of the list is
// kept, so the script names the objects in the order in which they were appended.
void WriteReferenceList(KoScriptWriter& writer, const char* name, Container& list)
{
    if (list.Count() == 0)
        return;
    writer.WritePropertyName(name);
    writer.BeginList();
    // The container hands back an untyped pointer. Files are stored as KoFile pointers and
    // procedures as KoObject pointers, so this cast relies on KoObject being the first base of the
    // listed classes.
    for (ULONG i = 0; i < list.Count(); ++i)
        writer.WriteListReference(static_cast<KoObject*>(list.GetObject(i)));
    writer.EndList();
    writer.EndProperty();
}

// One row of a style table: whether the style applies and the identifier written for it.
struct Flag
{
    bool set;
    const char* name;
};

// Identifiers come out in table order, whatever order the script had. Unlike WriteReferenceList,
// this writes the property even when no flag is set, as an empty list; a caller that wants nothing
// written must test beforehand, as KoProfileItem does. N is taken from the array, so a new row
// needs no count to be adjusted.
template <std::size_t N> void WriteFlagList(KoScriptWriter& writer, const char* name, const Flag (&flags)[N])
{
    writer.WritePropertyName(name);
    writer.BeginList();
    for (const Flag& flag : flags)
        if (flag.set)
            writer.WriteListIdentifier(flag.name);
    writer.EndList();
    writer.EndProperty();
}
} // namespace

bool KoInstallation::Write(KoScriptWriter& writer)
{
    writer.BeginObject("Installation", this);
    writer.WriteString("DefaultDestPath", m_defaultDestPath);
    writer.WriteString("SourcePath", m_sourcePath);
    // An unset mode stays unset: the reader would take any mode written for it.
    if (m_mode != KO_MODE_UNSET)
        writer.WriteIdentifier("Mode", m_mode == KO_MODE_NETWORK       ? "NETWORK"
                                       : m_mode == KO_MODE_WORKSTATION ? "WORKSTATION"
                                                                       : "STANDALONE");
    writer.WriteYesNo("InstallFromNet", m_installFromNet);
    // 0 is written too, since a missing version reads back as the default 100.
    writer.WriteIntegerValue("ScriptVersion", m_scriptVersion);
    writer.WriteString("UpdateFor", m_updateFor);
    writer.WriteString("UpgradeFor", m_upgradeFor);
    writer.WriteYesNo("ForceOverwrite", m_forceOverwrite);
    const Flag styles[] = {{m_winRequiresShare, "WIN_REQUIRES_SHARE"},
                           {m_os2ModifyPath, "OS2_MODIFY_PATH"},
                           {m_keepOldVersion, "KEEP_OLD_VERSION"},
                           {m_oldVersionRequired, "OLD_VERSION_REQUIRED"}};
    WriteFlagList(writer, "Styles", styles);
    writer.EndObject();
    return true;
}

// Only files and procedures are written as lists, matching the two lists that SetId accepts. The
// tree is stored from below, each submodule naming its parent in ParentID, and profiles, for
// example, name their module in ModuleID. The selected flag is not written, so a selection does
// not survive in the script.
bool KoModule::Write(KoScriptWriter& writer)
{
    writer.BeginObject("Module", this);
    writer.WriteReference("ParentID", m_parent);
    writer.WriteString("Name", m_name);
    writer.WriteString("Description", m_description);
    writer.WriteString("OnSelect", m_onSelect);
    writer.WriteString("OnDeselect", m_onDeselect);
    writer.WriteYesNo("Minimal", m_minimal);
    writer.WriteYesNo("Default", m_default);
    writer.WriteYesNo("Installed", m_installed);
    WriteReferenceList(writer, "Files", m_files);
    WriteReferenceList(writer, "Procedures", m_procedures);
    writer.EndObject();
    return true;
}

bool KoDirectory::Write(KoScriptWriter& writer)
{
    // A system directory is left out, and false tells the caller that nothing was written; the
    // other Write methods here return true. The test has to come before BeginObject, or an opened
    // object would be left without its end.
    if (m_systemDir)
        return false;
    writer.BeginObject("Directory", this);
    writer.WriteReference("ParentID", m_parent);
    writer.WriteString("HostName", m_hostName);
    if (m_workstation)
        writer.WriteIdentifier("Styles", "WORKSTATION");
    writer.EndObject();
    return true;
}

// The packed, font and workstation properties are independent of one another: each style is tested
// on its own, so several can appear in one list.
bool KoFile::Write(KoScriptWriter& writer)
{
    writer.BeginObject("File", this);
    writer.WriteString("Name", m_name);
    writer.WriteString("PackedName", m_packedName);
    writer.WriteString("FontName", m_fontName);
    writer.WriteInteger("Size", m_size);
    writer.WriteReference("Dir", m_dir);
    writer.WriteReference("NetDir", m_netDir);
    writer.WriteReference("Carrier", m_carrier);
    writer.WriteInteger("Part", m_part);
    writer.WriteReference("PartOf", m_partOf);
    writer.WriteReference("Os2CreatorID", m_os2Creator);
    writer.WriteReference("Os2EAFile", m_os2EAFile);
    writer.WriteInteger("UnixRights", m_unixRights);
    writer.WriteString("MacCreator", m_macCreator);
    // Year 0 stands for no date. The date decides for both properties: midnight is still written
    // when a date is set, and a time without a date is not.
    if (m_date.GetYear() != 0)
    {
        writer.WriteDate("Date", m_date);
        writer.WriteTime("Time", m_time);
    }
    const Flag styles[] = {{m_styles.Has(KO_FILE_PACKED), "PACKED"},
                           {m_styles.Has(KO_FILE_ARCHIVE), "ARCHIVE"},
                           {m_styles.Has(KO_FILE_FONT), "FONT"},
                           {m_styles.Has(KO_FILE_WORKSTATION), "WORKSTATION"},
                           {m_styles.Has(KO_FILE_CHECK_VERSION), "CHECK_VERSION"},
                           {m_styles.Has(KO_FILE_DELETE_ONLY), "DELETE_ONLY"},
                           {m_styles.Has(KO_FILE_DONT_DELETE), "DONT_DELETE"},
                           {m_styles.Has(KO_FILE_DONT_OVERWRITE), "DONT_OVERWRITE"},
                           {m_styles.Has(KO_FILE_OVERWRITE_ONLY), "OVERWRITE_ONLY"},
                           {m_styles.Has(KO_FILE_UNIX_SOFTLINK), "UNIX_SOFTLINK"},
                           {m_styles.Has(KO_FILE_README), "README"}};
    WriteFlagList(writer, "Styles", styles);
    const ULONG count = m_contains.Count();
    if (count != 0)
    {
        // The reader inserts each name at the position of the first one, which so ends up last:
        // the last name is written first and the others follow in their order.
        writer.WritePropertyName("Contains");
        writer.BeginList();
        // With three stored names 1, 2, 3 the output is 3, 1, 2. The reader starts with 3, puts 1
        // before it and then 2 before it, which restores 1, 2, 3. Taking count - 1 is possible
        // only because the empty list was excluded above.
        writer.WriteListString(*static_cast<String*>(m_contains.GetObject(count - 1)));
        for (ULONG i = 0; i + 1 < count; ++i)
            writer.WriteListString(*static_cast<String*>(m_contains.GetObject(i)));
        writer.EndList();
        writer.EndProperty();
    }
    writer.EndObject();
    return true;
}

bool KoDataCarrier::Write(KoScriptWriter& writer)
{
    writer.BeginObject("DataCarrier", this);
    writer.WriteString("Name", m_name);
    writer.WriteInteger("DiskNo", m_diskNo);
    writer.WriteString("Archive", m_archive);
    // A carrier type other than these two is left out instead of being written as one of them. The
    // outer test also lets the conditional below treat everything that is not a diskette as a CD.
    if (m_type == KO_CARRIER_DISKETTE || m_type == KO_CARRIER_CD)
        writer.WriteIdentifier("Type", m_type == KO_CARRIER_DISKETTE ? "DISKETTE" : "CD");
    writer.EndObject();
    return true;
}

// Code and Styles are written even when they are empty, as lists without items, because neither is
// tested beforehand.
bool KoProcedure::Write(KoScriptWriter& writer)
{
    writer.BeginObject("Procedure", this);
    writer.WriteString("ProcName", m_procName);
    writer.WritePropertyName("Code");
    writer.BeginList();
    // One item per line; the text after the last line feed is no line.
    USHORT start = 0;
    // Each line feed closes the line that began at start and is not itself written. For "a", line
    // feed, "bc", line feed, the feeds are at 1 and 4: Copy(0, 1) gives "a", start becomes 2, and
    // Copy(2, 2) gives "bc". Two line feeds in a row give a length of 0 and so an empty item,
    // which keeps blank lines of the code.
    for (USHORT i = 0; i < m_code.Len(); ++i)
    {
        if (m_code.GetStr()[i] != '\n')
            continue;
        writer.WriteListString(m_code.Copy(start, static_cast<USHORT>(i - start)));
        start = static_cast<USHORT>(i + 1);
    }
    writer.EndList();
    writer.EndProperty();
    // The styles are bits of one number here. The comparison with 0 is needed because a braced
    // initialiser does not accept an int for the bool member.
    const Flag styles[] = {{(m_styles & KO_PROC_STANDALONE) != 0, "STANDALONE"},
                           {(m_styles & KO_PROC_NETWORK) != 0, "NETWORK"},
                           {(m_styles & KO_PROC_WORKSTATION) != 0, "WORKSTATION"},
                           {(m_styles & KO_PROC_INSTALL) != 0, "INSTALL"},
                           {(m_styles & KO_PROC_UNINSTALL) != 0, "UNINSTALL"}};
    WriteFlagList(writer, "Styles", styles);
    writer.EndObject();
    return true;
}

bool KoUnixHardLink::Write(KoScriptWriter& writer)
{
    writer.BeginObject("UnixHardLink", this);
    writer.WriteString("Name", m_name);
    writer.WriteReference("FileID", m_file);
    writer.EndObject();
    return true;
}

// The module is named from the profile's side, since KoModule::Write does not list its profiles.
// Styles has a single possible value and is written as a plain identifier, not as a list.
bool KoProfile::Write(KoScriptWriter& writer)
{
    writer.BeginObject("Profile", this);
    writer.WriteModuleReference("ModuleID", this, m_module);
    writer.WriteString("Name", m_name);
    writer.WriteReference("Dir", m_dir);
    if (m_network)
        writer.WriteIdentifier("Styles", "NETWORK");
    writer.EndObject();
    return true;
}

bool KoProfileItem::Write(KoScriptWriter& writer)
{
    writer.BeginObject("ProfileItem", this);
    writer.WriteModuleReference("ModuleID", this, m_module);
    writer.WriteReference("ProfileID", m_profile);
    writer.WriteString("Section", m_section);
    writer.WriteString("Key", m_key);
    writer.WriteString("Value", m_value);
    writer.WriteInteger("Order", m_order);
    // Tested first because WriteFlagList would otherwise leave an empty Styles list. The table has
    // one row that is set unconditionally, so the list holds exactly this identifier.
    if (m_installInfo)
    {
        const Flag styles[] = {{true, "INSTALL_INFO"}};
        WriteFlagList(writer, "Styles", styles);
    }
    writer.EndObject();
    return true;
}

// A folder names no module; the link to one is made by the folder items, which carry both a
// ModuleID and a FolderID.
bool KoFolder::Write(KoScriptWriter& writer)
{
    writer.BeginObject("Folder", this);
    writer.WriteString("Name", m_name);
    writer.WriteString("Os2ID", m_os2Id);
    writer.WriteReference("Os2OpenIcon", m_os2OpenIcon);
    writer.WriteReference("Os2CloseIcon", m_os2CloseIcon);
    writer.WriteInteger("ItemCount", m_itemCount);
    writer.EndObject();
    return true;
}

// The item ties the others together by reference: its module, the folder it appears in and the
// file it stands for. References that are not set are skipped, so the OS/2 properties appear only
// where they were given.
bool KoFolderItem::Write(KoScriptWriter& writer)
{
    writer.BeginObject("FolderItem", this);
    writer.WriteModuleReference("ModuleID", this, m_module);
    writer.WriteString("Name", m_name);
    writer.WriteReference("FolderID", m_folder);
    writer.WriteReference("FileID", m_file);
    writer.WriteString("Os2ID", m_os2Id);
    writer.WriteReference("Os2ClassID", m_os2Class);
    writer.WriteReference("Os2CreatorID", m_os2Creator);
    writer.WriteString("Os2Filters", m_os2Filters);
    writer.WriteReference("Os2ReferenceID", m_os2Reference);
    writer.EndObject();
    return true;
}

// DLL is a reference to another object of the script, while Name is plain text.
bool KoOs2Class::Write(KoScriptWriter& writer)
{
    writer.BeginObject("Os2Class", this);
    writer.WriteModuleReference("ModuleID", this, m_module);
    writer.WriteString("Name", m_name);
    writer.WriteReference("DLL", m_dll);
    writer.EndObject();
    return true;
}

// The icon is given as a name plus a directory reference, unlike in KoOs2Template, where Icon is
// itself a reference. The two properties share a name but need different writer calls.
bool KoOs2Creator::Write(KoScriptWriter& writer)
{
    writer.BeginObject("Os2Creator", this);
    writer.WriteString("Name", m_name);
    writer.WriteString("Icon", m_icon);
    writer.WriteReference("IconDir", m_iconDir);
    writer.EndObject();
    return true;
}

// The template's own identifier is written as the string property ID, separate from the script
// identifier that BeginObject takes from the object.
bool KoOs2Template::Write(KoScriptWriter& writer)
{
    writer.BeginObject("Os2Template", this);
    writer.WriteReference("Os2ClassID", m_os2Class);
    writer.WriteString("ID", m_templateId);
    writer.WriteReference("Icon", m_icon);
    writer.EndObject();
    return true;
}

// Two links are written independently: ParentID for the place below another item, ModuleID for the
// module it belongs to. Styles is written even if none of the three flags is set.
bool KoRegistryItem::Write(KoScriptWriter& writer)
{
    writer.BeginObject("RegistryItem", this);
    writer.WriteReference("ParentID", m_parent);
    writer.WriteModuleReference("ModuleID", this, m_module);
    writer.WriteString("Subkey", m_subkey);
    writer.WriteString("Name", m_name);
    writer.WriteString("Value", m_value);
    const Flag styles[] = {
        {m_hexValue, "HEX_VALUE"}, {m_dontDelete, "DONT_DELETE"}, {m_deleteAll, "DELETE_ALL"}};
    WriteFlagList(writer, "Styles", styles);
    writer.EndObject();
    return true;
}

// An area is described by its subkey and the two keys FromKey and ToKey, all as text; an empty one
// is skipped, so a missing bound stays missing when the script is read again.
bool KoRegistryArea::Write(KoScriptWriter& writer)
{
    writer.BeginObject("RegistryArea", this);
    writer.WriteModuleReference("ModuleID", this, m_module);
    writer.WriteString("Subkey", m_subkey);
    writer.WriteString("FromKey", m_fromKey);
    writer.WriteString("ToKey", m_toKey);
    writer.EndObject();
    return true;
}
