// One line per action: class, kind and the fields that tell actions of a class apart.
#include "setup/engine/KoAction.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/engine/KoFileActions.h"
#include "setup/engine/KoItemActions.h"
#include "setup/script/KoDirectory.h"
#include "setup/script/KoProfile.h"

#include <initializer_list>

namespace
{
// Joins the fields behind class name and kind: the fields "a" and "b" give "Name 5: a, b". Without
// fields the row ends after the kind. An empty field still gets its separator, so the fields
// behind it keep their place in the row.
String Row(const char* className, LONG kind, std::initializer_list<String> fields)
{
    String row(className);
    row += " ";
    row += kind;
    bool first = true;
    for (const String& field : fields)
    {
        row += first ? ": " : ", ";
        row += field;
        first = false;
    }
    return row;
}

// The fields of Row are Strings, so a number becomes text through the same += that Row uses for
// the kind.
String Number(LONG value)
{
    String text;
    text += value;
    return text;
}

// A support file as "[shared] dir\name"; empty when there is none.
String Support(const KoSupportFile& file)
{
    // The name alone decides: a directory without a name still counts as no file.
    if (!file.name.Len())
        return String();
    return (file.shared ? String("shared ") : String()) + KoJoinPath(file.dir, file.name);
}

// Asks for the carrier and not for the number, because an action without one has the number
// KO_NO_DISK, which would read as a real disk 9999.
String Disk(const KoFileAction& action)
{
    return action.GetCarrier() ? String("disk ") + Number(action.GetDiskNo()) : String("no disk");
}
} // namespace

// Has no fields to add, so the row is just the class name and the kind.
String KoAction::Describe() const
{
    return Row("KoAction", GetKind(), {});
}

String KoMkDirAction::Describe() const
{
    return Row("KoMkDirAction", GetKind(), {m_fullPath});
}

String KoCopyAction::Describe() const
{
    // The arrow pair is one field, so the row has two: the disk and "source -> target".
    return Row("KoCopyAction", GetKind(),
               {Disk(*this), KoJoinPath(GetSourceDir(), GetSourceName()) + " -> " +
                                 KoJoinPath(GetTargetDir(), GetTargetName())});
}

String KoUnzipAction::Describe() const
{
    String source = KoJoinPath(GetSourceDir(), GetSourceName());
    // With an archive name the source goes in brackets behind it: archive "pack" and source
    // "a.txt" read "pack(a.txt)".
    if (m_archiveName.Len())
        source = m_archiveName + "(" + source + ")";
    return Row("KoUnzipAction", GetKind(),
               {Disk(*this), source + " -> " + KoJoinPath(GetTargetDir(), GetTargetName())});
}

// The part number comes first, as it tells apart the actions that join into the same file.
String KoAppendAction::Describe() const
{
    return Row("KoAppendAction", GetKind(),
               {String("part ") + Number(m_partNo),
                KoJoinPath(m_partDir, m_partName) + " -> " + KoJoinPath(m_joinedDir, m_joinedName)});
}

String KoDeleteAction::Describe() const
{
    return Row("KoDeleteAction", GetKind(), {KoJoinPath(m_dir, m_name)});
}

String KoRmDirAction::Describe() const
{
    return Row("KoRmDirAction", GetKind(), {m_fullPath});
}

String KoInstallFontAction::Describe() const
{
    return Row("KoInstallFontAction", GetKind(), {m_fontName, m_name});
}

String KoUninstallFontAction::Describe() const
{
    return Row("KoUninstallFontAction", GetKind(), {m_fontName, m_name});
}

String KoProfileItemAction::Describe() const
{
    // Both the profile and its directory may be null. Without a directory the profile name stands
    // alone; without a profile the field is empty and the row still keeps its place for it.
    const String profile =
        m_profile ? KoJoinPath(m_profile->GetDir() ? m_profile->GetDir()->GetFullPath() : String(),
                               m_profile->GetProfileName())
                  : String();
    // A removal names only section and key; value and order are left to the row for setting.
    if (m_operation == KO_PROFILE_REMOVE)
        return Row("KoProfileItemAction", GetKind(), {String("remove"), profile, m_section, m_key});
    // The order is shown because AddProfileItemAction sorts the engine's list by it.
    return Row("KoProfileItemAction", GetKind(),
               {String("set"), profile, m_section, m_key, m_value, String("order ") + Number(m_order)});
}

String KoProcedureAction::Describe() const
{
    return Row("KoProcedureAction", GetKind(), {m_procName});
}

String KoMakeFolderAction::Describe() const
{
    return Row("KoMakeFolderAction", GetKind(),
               {m_os2Id, m_name, Support(m_openIcon), Support(m_closedIcon)});
}

String KoMakeFolderItemAction::Describe() const
{
    // An item that refers to another is described by that id, in place of the program, class,
    // creator and filters of the row below.
    if (m_referencedId.Len())
        return Row("KoMakeFolderItemAction", GetKind(),
                   {m_folderId, m_os2Id, m_name, String("ref ") + m_referencedId});
    return Row("KoMakeFolderItemAction", GetKind(),
               {m_folderId, m_os2Id, m_name, Support(m_program), m_className, m_creatorName, m_filters});
}

// Unlike KoProfileItemAction, both operations share one row, so a removal shows its value field
// too.
String RegistryItemAction::Describe() const
{
    return Row("RegistryItemAction", GetKind(),
               {m_operation == KO_PROFILE_REMOVE ? String("remove") : String("set"), m_rootKey, m_keyPath,
                m_name, m_value});
}

String KoRegisterOs2ClassAction::Describe() const
{
    // Without a DLL the second field is empty and the row ends in ", ".
    return Row("KoRegisterOs2ClassAction", GetKind(), {m_className, Support(m_dll)});
}

String KoCreateOs2TemplateAction::Describe() const
{
    return Row("KoCreateOs2TemplateAction", GetKind(), {m_id, Support(m_icon)});
}

String KoSetOs2EaAction::Describe() const
{
    // The file that is changed comes first, then the file named by the EA fields.
    return Row("KoSetOs2EaAction", GetKind(),
               {KoJoinPath(m_targetDir, m_targetName), KoJoinPath(m_eaDir, m_eaName)});
}

String KoSetOs2CreatorAction::Describe() const
{
    return Row("KoSetOs2CreatorAction", GetKind(),
               {KoJoinPath(m_targetDir, m_targetName), m_type, KoJoinPath(m_iconDir, m_iconName)});
}

String KoUnixLinkAction::Describe() const
{
    // Has the same fields as the hard link row below; only class name and kind tell the two apart.
    return Row("KoUnixLinkAction", GetKind(), {KoJoinPath(m_dir, m_name), m_linkName});
}

String KoUnixHardLinkAction::Describe() const
{
    return Row("KoUnixHardLinkAction", GetKind(), {KoJoinPath(m_dir, m_name), m_linkName});
}

String KoSetMacCreatorAction::Describe() const
{
    return Row("KoSetMacCreatorAction", GetKind(), {KoJoinPath(m_dir, m_name), m_macCreator});
}

String KoDeleteFolderAction::Describe() const
{
    return Row("KoDeleteFolderAction", GetKind(), {m_os2Id, m_name});
}

String KoDeleteFolderItemAction::Describe() const
{
    // The folder name stands between id and item name, so items of the same name in different
    // folders read differently.
    return Row("KoDeleteFolderItemAction", GetKind(), {m_os2Id, m_folderName, m_name});
}

String KoUnregisterAreaAction::Describe() const
{
    return Row("KoUnregisterAreaAction", GetKind(), {m_subkey, m_fromKey, m_toKey});
}

String KoUnregisterOs2ClassAction::Describe() const
{
    return Row("KoUnregisterOs2ClassAction", GetKind(), {m_className});
}

String KoDeleteOs2TemplateAction::Describe() const
{
    return Row("KoDeleteOs2TemplateAction", GetKind(), {m_id});
}

String KoRemoveMacCreatorAction::Describe() const
{
    return Row("KoRemoveMacCreatorAction", GetKind(), {KoJoinPath(m_dir, m_name), m_macCreator});
}
