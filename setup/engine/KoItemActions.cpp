/*
 * Carries out the steps of an installation that go beyond copying files: fonts, profile entries,
 * desktop objects and their classes, extended attributes, and the matching removals. An Execute
 * that does work resolves its paths from the environment and the engine's mode, calls one system
 * service or a Config, and writes one line to the engine's log. Success goes back as the return
 * value and in many actions through SetDone as well. In a recover run several actions first look
 * whether their effect is there and then return TRUE without a log line. A few classes change
 * nothing and return a fixed answer.
 */
#include "setup/engine/KoItemActions.h"

#include "gui/app/Config.h"
#include "os2/ExtAttr.h"
#include "os2/desktop/Wps.h"
#include "setup/engine/KoEngine.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/script/KoDirectory.h"
#include "setup/script/KoProfile.h"
#include "setup/services/Os2Services.h"
#include "tools/fs/DirEntry.h"
#include "tools/stream/LuFileStream.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Finds the file an item refers to. In workstation mode a shared file is taken from the source
// path, so dir "bin" and name "a.dll" give "N:\off\bin\a.dll" with the source "N:\off"; a file
// that is not shared, or any other mode, takes the installation directory as base.
String SupportPath(const KoEngine& engine, KoEnvironment& env, const KoSupportFile& file)
{
    // An item may have no such file. Without this test the join would return the directory, and
    // that would be passed on as an icon or program.
    if (!file.name.Len())
        return String();
    const String& base =
        file.shared && engine.GetMode() == KO_MODE_WORKSTATION ? env.GetSourcePath() : env.GetInstallDir();
    return KoJoinPath(base, file.dir, file.name);
}

// Where EA and icon files of the package lie: the network copy in mode 3.
String PackagePath(const KoEngine& engine, KoEnvironment& env, const String& dir, const String& name)
{
    const String& base = engine.GetMode() == KO_MODE_WORKSTATION ? env.GetSourcePath() : env.GetInstallDir();
    // No shared flag is asked for here, unlike in SupportPath: the mode alone picks the base.
    return KoJoinPath(base, dir, name);
}

// Looks the class up in the system's list by exact name, upper and lower case being distinct. A
// list that cannot be fetched counts as not registered, so recover then registers the class.
BOOL IsClassRegistered(const String& className)
{
    ULONG size = 0;
    // Without a buffer the call just reports how many bytes the list needs.
    WinEnumObjectClasses(nullptr, &size);
    if (size == 0)
        return FALSE;
    // OBJCLASS records point into the buffer, so it must be aligned for them.
    std::vector<OBJCLASS> buffer(size / sizeof(OBJCLASS) + 1);
    // The division drops a remainder and the added record makes up for it. Were a record 12 bytes,
    // a need of 100 would give 100 / 12 + 1 = 9 records or 108 bytes, and that real size is what
    // the second call is told.
    size = ULONG(buffer.size() * sizeof(OBJCLASS));
    if (!WinEnumObjectClasses(buffer.data(), &size))
        return FALSE;
    // The records are chained by pNext, with null at the end. The buffer also holds the strings
    // they point to, so it must not be walked as an array.
    for (const OBJCLASS* c = buffer.data(); c; c = c->pNext)
        if (c->pszClassName && std::strcmp(c->pszClassName, className.GetStr()) == 0)
            return TRUE;
    return FALSE;
}

// The names of a file's extended attributes; none when it has none or cannot be read.
std::vector<std::string> EaNames(const String& path)
{
    std::vector<std::string> names;
    std::vector<ULONG> buffer(16384); // ULONGs keep the records aligned
    // On entry this asks for as many records as fit; on return it holds the number delivered.
    ULONG count = 0xFFFFFFFF;
    // The call takes a pointer that is not const, hence a copy of the path.
    std::string text = path.GetStr();
    // The 1 starts the enumeration at the first attribute, and the level asks for names and sizes
    // without the values. An error ends in an empty list, the same answer as for a file without
    // attributes.
    if (DosEnumAttribute(ENUMEA_REFTYPE_PATH, text.data(), 1, buffer.data(),
                         ULONG(buffer.size() * sizeof(ULONG)), &count, ENUMEA_LEVEL_NO_VALUE) != 0)
        return names;
    const char* base = reinterpret_cast<const char*>(buffer.data());
    const std::size_t size = buffer.size() * sizeof(ULONG);
    std::size_t pos = 0;
    for (ULONG i = 0; i < count; ++i)
    {
        // The fixed part of the record must lie within the buffer before cbName may be read from
        // it.
        if (pos + sizeof(DENA2) > size)
            break;
        const auto* record = reinterpret_cast<const DENA2*>(base + pos);
        // Now the name as well: cbName counts its characters without the closing zero.
        if (pos + offsetof(DENA2, szName) + record->cbName > size)
            break;
        names.emplace_back(record->szName, record->cbName);
        // Offset 0 marks the last record; without this break the same record would be read again
        // until count ran out.
        if (record->oNextEntryOffset == 0)
            break;
        pos += record->oNextEntryOffset;
    }
    return names;
}

// Compares exactly, case included, so callers pass the name in the form in which the system lists
// it.
bool HasEa(const std::vector<std::string>& names, const char* name)
{
    for (const std::string& n : names)
        if (n == name)
            return true;
    return false;
}

// Adds the system's error code to an open log line; a line reporting success stays without one.
void WriteErrCode(LuStream& log, ULONG code)
{
    if (code != 0)
    {
        WriteText(log, " Err = ");
        WriteDecimal(log, code);
    }
}
} // namespace

KoUninstallAction::~KoUninstallAction() = default;

// Fonts

KoInstallFontAction::KoInstallFontAction(KoEngine* engine, const String& fontName, const String& name)
    : KoAction(engine, KO_ACTION_INSTALL_ITEM), m_fontName(fontName), m_name(name)
{
}

KoInstallFontAction::~KoInstallFontAction() = default;

BOOL KoInstallFontAction::Execute(KoEnvironment&)
{
    KoEngine& engine = *GetEngine();
    // Recover leaves an installed font alone, with no log line and no SetDone. Any other run goes
    // straight to the installation, whether or not the font is there.
    if (engine.IsRecover() && Os2IsFontInstalled(m_name, m_fontName))
        return TRUE;
    const BOOL ok = Os2InstallFont(m_name, m_fontName);
    KoEngine::WriteResult(engine.GetLog(), ok);
    // The font name comes first here, whereas the line written by KoUninstallFontAction puts it
    // last.
    WriteText(engine.GetLog(), "install font ");
    WriteText(engine.GetLog(), m_fontName);
    WriteText(engine.GetLog(), ", ");
    WriteText(engine.GetLog(), m_name);
    engine.EndLogLine();
    SetDone(ok);
    return ok;
}

KoUninstallFontAction::KoUninstallFontAction(KoEngine* engine, const String& fontName, const String& name)
    : KoUninstallAction(engine), m_fontName(fontName), m_name(name)
{
}

KoUninstallFontAction::~KoUninstallFontAction() = default;

BOOL KoUninstallFontAction::Execute(KoEnvironment&)
{
    KoEngine& engine = *GetEngine();
    // Takes the same two values in the same order as the installation, so both must be built from
    // equal names to meet the same font.
    const BOOL ok = Os2RemoveFont(m_name, m_fontName);
    KoEngine::WriteResult(engine.GetLog(), ok);
    WriteText(engine.GetLog(), "Uninstall font: ");
    WriteText(engine.GetLog(), m_name);
    WriteText(engine.GetLog(), ", ");
    WriteText(engine.GetLog(), m_fontName);
    engine.EndLogLine();
    return ok;
}

// Profile entries

KoProfileItemAction::KoProfileItemAction(KoEngine* engine, KoProfile* profile, const String& section,
                                         const String& key, const String& value, LONG operation, LONG order)
    : KoAction(engine, operation == KO_PROFILE_REMOVE ? KO_ACTION_UNINSTALL_ITEM : KO_ACTION_INSTALL_ITEM),
      m_profile(profile), m_section(section), m_key(key), m_value(value), m_operation(operation),
      m_order(order)
{
}

KoProfileItemAction::~KoProfileItemAction() = default;

// Replaces those "<...>" pieces of a value that the engine's ExpandPath changes and keeps all
// other text. For "a<b <workpath>" the first try is "<b <workpath>" at offset 1; if that comes
// back unchanged, the search resumes at 2 and finds "<workpath>" at 4. With "C:\tmp" for it the
// result is "a<b C:\tmp", and from becomes 4 + 6 = 10, the new length, which ends the loop.
String KoProfileItemAction::ExpandValue(KoEngine& engine, KoEnvironment& env, const String& value)
{
    String result = value;
    USHORT from = 0;
    while (from < result.Len())
    {
        const USHORT open = result.Search('<', from);
        if (open == STRING_NOTFOUND)
            break;
        const USHORT close = result.Search('>', USHORT(open + 1));
        // With no '>' after this '<', no later '<' can be closed either, so the rest stays as it
        // is.
        if (close == STRING_NOTFOUND)
            break;
        const USHORT tokenLen = USHORT(close - open + 1);
        const String token = result.Copy(open, tokenLen);
        const String expanded = engine.ExpandPath(token, env);
        if (expanded == token)
        {
            // Not a macro: a later '<' inside it may open one ("a<b <workpath>").
            from = USHORT(open + 1);
            continue;
        }
        // Erasing first leaves open as the place to insert. Everything behind it moves, so close
        // is stale from here on and the next start is reckoned from the new text's length.
        result.Erase(open, tokenLen);
        result.Insert(expanded, open);
        // On after the inserted text, so that a value holding a token cannot loop.
        from = USHORT(open + expanded.Len());
    }
    return result;
}

BOOL KoProfileItemAction::Execute(KoEnvironment& env)
{
    // Any other operation is refused before a path is built or a file opened, and leaves no log
    // line.
    if (m_operation != KO_PROFILE_SET && m_operation != KO_PROFILE_REMOVE)
        return FALSE;
    KoEngine& engine = *GetEngine();
    String dirPath;
    String fileName;
    if (m_profile)
    {
        // A profile without a directory lies directly in the installation directory, since an
        // empty part adds nothing to the joined path.
        if (m_profile->GetDir())
            dirPath = m_profile->GetDir()->GetFullPath();
        fileName = m_profile->GetProfileName();
    }
    // A part that names a drive drops what stands before it: a directory "D:\ini" with "app.ini"
    // gives "D:\ini\app.ini", outside the installation directory.
    const String path = KoJoinPath(env.GetInstallDir(), dirPath, fileName);
    LuStream& log = engine.GetLog();
    if (m_operation == KO_PROFILE_REMOVE)
    {
        // A profile that is already gone counts as a successful removal: no Config is made for it,
        // yet the line below is logged and the action is marked done.
        if (DirEntry(path).Exists())
        {
            Config config(path);
            config.SetGroup(m_section);
            config.DeleteKey(m_key);
        }
        // The Config has left its scope by now, so the deletion has been written before the log
        // says OK.
        WriteText(log, "OK  remove profile item: ");
        WriteText(log, path);
        WriteText(log, ", ");
        WriteText(log, m_section);
        WriteText(log, ", ");
        WriteText(log, m_key);
        engine.EndLogLine();
        SetDone(TRUE);
        return TRUE;
    }
    // Declared outside the block because the log line needs the text after the Config is gone.
    String expanded;
    {
        // The change reaches the file when the Config is destroyed.
        Config config(path);
        config.SetGroup(m_section);
        // The marker text stands for a missing key, which keeps it apart from a key with an empty
        // value. Recover therefore leaves an existing entry alone, even an empty or altered one,
        // and writes just what is missing.
        if (engine.IsRecover() && config.ReadKey(m_key, String("__empty__")) != String("__empty__"))
            return TRUE;
        // Expanded at execution, not at construction, so the paths the environment holds now go
        // into the file.
        expanded = ExpandValue(engine, env, m_value);
        config.WriteKey(m_key, expanded);
    }
    WriteText(log, "OK  set profile item: ");
    WriteText(log, path);
    WriteText(log, ", ");
    WriteText(log, m_section);
    WriteText(log, ", ");
    WriteText(log, m_key);
    WriteText(log, ", ");
    WriteText(log, expanded);
    engine.EndLogLine();
    SetDone(TRUE);
    return TRUE;
}

// Procedures

KoProcedureAction::KoProcedureAction(KoEngine* engine, const String& procName, const String& code,
                                     KoScript* script)
    : KoAction(engine, KO_ACTION_PROCEDURE), m_procName(procName), m_code(code), m_script(script)
{
}

KoProcedureAction::~KoProcedureAction() = default;

// Runs no procedure code. A recover run passes over the action with TRUE; any other run marks it
// not done and gets FALSE. Neither writes a log line.
BOOL KoProcedureAction::Execute(KoEnvironment&)
{
    if (GetEngine()->IsRecover())
        return TRUE;
    SetDone(FALSE);
    return FALSE;
}

// Desktop folders and their items

KoMakeFolderAction::KoMakeFolderAction(KoEngine* engine, const String& name, const String& os2Id,
                                       const KoSupportFile& openIcon, const KoSupportFile& closedIcon)
    : KoAction(engine, KO_ACTION_INSTALL_ITEM), m_name(name), m_os2Id(os2Id), m_openIcon(openIcon),
      m_closedIcon(closedIcon)
{
}

KoMakeFolderAction::~KoMakeFolderAction() = default;

BOOL KoMakeFolderAction::Execute(KoEnvironment& env)
{
    KoEngine& engine = *GetEngine();
    // An existing folder is kept in a recover run and also when installing over an earlier
    // installation. In a fresh installation outside recover the service is called even if the
    // object exists.
    if ((engine.IsRecover() || !env.IsFreshInstall()) && Os2ObjectExists(m_os2Id))
        return TRUE;
    // Either icon may be missing; SupportPath then gives an empty path, which is handed on and
    // logged as such.
    const String openIcon = SupportPath(engine, env, m_openIcon);
    const String closedIcon = SupportPath(engine, env, m_closedIcon);
    const BOOL ok = Os2CreateFolder(m_os2Id, m_name, openIcon, closedIcon);
    LuStream& log = engine.GetLog();
    KoEngine::WriteResult(log, ok);
    WriteText(log, "make folder: ");
    WriteText(log, m_os2Id);
    WriteText(log, ", ");
    WriteText(log, m_name);
    WriteText(log, ", ");
    WriteText(log, openIcon);
    WriteText(log, ", ");
    WriteText(log, closedIcon);
    engine.EndLogLine();
    SetDone(ok);
    return ok;
}

// A non-empty referencedId makes the item a shadow of that object. Program, class, creator name
// and filters then have no effect, as they enter only into a program object.
KoMakeFolderItemAction::KoMakeFolderItemAction(KoEngine* engine, const String& folderId, const String& name,
                                               const KoSupportFile& program, const String& os2Id,
                                               const String& className, const String& creatorName,
                                               const String& filters, const String& referencedId)
    : KoAction(engine, KO_ACTION_INSTALL_ITEM), m_folderId(folderId), m_name(name), m_program(program),
      m_os2Id(os2Id), m_className(className), m_creatorName(creatorName), m_filters(filters),
      m_referencedId(referencedId)
{
}

KoMakeFolderItemAction::~KoMakeFolderItemAction() = default;

BOOL KoMakeFolderItemAction::Execute(KoEnvironment& env)
{
    KoEngine& engine = *GetEngine();
    // Narrower than the test in KoMakeFolderAction: installing over an earlier installation does
    // not skip an existing item but calls the service again.
    if (engine.IsRecover() && Os2ObjectExists(m_os2Id))
        return TRUE;
    LuStream& log = engine.GetLog();
    BOOL ok;
    if (m_referencedId.Len())
    {
        ok = Os2CreateShadow(m_folderId, m_os2Id, m_name, m_referencedId);
        KoEngine::WriteResult(log, ok);
        WriteText(log, "make folder item (ref): ");
        WriteText(log, m_folderId);
        WriteText(log, ", ");
        WriteText(log, m_os2Id);
        WriteText(log, ", ");
        WriteText(log, m_name);
        WriteText(log, ", ");
        WriteText(log, m_referencedId);
    }
    else
    {
        // Resolved in this branch alone, since a shadow refers to an object by its ID and needs no
        // file.
        const String program = SupportPath(engine, env, m_program);
        ok = Os2CreateProgramObject(m_folderId, m_os2Id, m_name, m_className, m_creatorName, program,
                                    m_filters);
        KoEngine::WriteResult(log, ok);
        WriteText(log, "make folder item: ");
        WriteText(log, m_folderId);
        WriteText(log, ", ");
        WriteText(log, m_os2Id);
        WriteText(log, ", ");
        WriteText(log, m_name);
        WriteText(log, ", ");
        WriteText(log, m_className);
        WriteText(log, ", ");
        WriteText(log, m_creatorName);
        WriteText(log, ", ");
        WriteText(log, program);
        WriteText(log, ", ");
        WriteText(log, m_filters);
    }
    // Both branches leave their log line open, so it is ended once for either.
    engine.EndLogLine();
    SetDone(ok);
    return ok;
}

KoDeleteFolderAction::KoDeleteFolderAction(KoEngine* engine, const String& name, const String& os2Id)
    : KoUninstallAction(engine), m_name(name), m_os2Id(os2Id)
{
}

KoDeleteFolderAction::~KoDeleteFolderAction() = default;

BOOL KoDeleteFolderAction::Execute(KoEnvironment&)
{
    KoEngine& engine = *GetEngine();
    // The ID alone picks the object; m_name has no part in it. It must be the ID the folder was
    // created with.
    const BOOL ok = Os2DestroyObject(m_os2Id);
    KoEngine::WriteResult(engine.GetLog(), ok);
    WriteText(engine.GetLog(), "Delete Folder: ");
    WriteText(engine.GetLog(), m_os2Id);
    engine.EndLogLine();
    return ok;
}

KoDeleteFolderItemAction::KoDeleteFolderItemAction(KoEngine* engine, const String& folderName,
                                                   const String& name, const String& os2Id)
    : KoUninstallAction(engine), m_folderName(folderName), m_name(name), m_os2Id(os2Id)
{
}

KoDeleteFolderItemAction::~KoDeleteFolderItemAction() = default;

BOOL KoDeleteFolderItemAction::Execute(KoEnvironment&)
{
    KoEngine& engine = *GetEngine();
    // Object IDs hold for the whole desktop, so the item is found without naming its folder.
    const BOOL ok = Os2DestroyObject(m_os2Id);
    KoEngine::WriteResult(engine.GetLog(), ok);
    WriteText(engine.GetLog(), "Delete Folder Item: ");
    WriteText(engine.GetLog(), m_os2Id);
    engine.EndLogLine();
    return ok;
}

// Registry

RegistryItemAction::RegistryItemAction(KoEngine* engine, const String& rootKey, const String& keyPath,
                                       const String& name, const String& value, BOOL hexValue, LONG operation,
                                       BOOL deleteAll)
    : KoAction(engine, operation == KO_PROFILE_REMOVE ? KO_ACTION_UNINSTALL_ITEM : KO_ACTION_INSTALL_ITEM),
      m_rootKey(rootKey), m_keyPath(keyPath), m_name(name), m_value(value),
      m_hexValue(hexValue ? TRUE : FALSE), m_operation(operation), m_deleteAll(deleteAll ? TRUE : FALSE)
{
}

RegistryItemAction::~RegistryItemAction() = default;

// Touches no registry: reaching this is logged as an error and returned as a failure, so that a
// step that did nothing does not pass for a success.
BOOL RegistryItemAction::Execute(KoEnvironment&)
{
    WriteText(GetEngine()->GetLog(), "error: RegistryItemAction::Execute() called");
    GetEngine()->EndLogLine();
    return FALSE;
}

KoUnregisterAreaAction::KoUnregisterAreaAction(KoEngine* engine, const String& subkey, const String& fromKey,
                                               const String& toKey)
    : KoUninstallAction(engine), m_subkey(subkey), m_fromKey(fromKey), m_toKey(toKey)
{
}

KoUnregisterAreaAction::~KoUnregisterAreaAction() = default;

// Answers as RegistryItemAction does, with an error line and FALSE, leaving the area from
// m_fromKey to m_toKey unread.
BOOL KoUnregisterAreaAction::Execute(KoEnvironment&)
{
    WriteText(GetEngine()->GetLog(), "error: KoUnregisterAreaAction::Execute() called");
    GetEngine()->EndLogLine();
    return FALSE;
}

// Classes and templates

KoRegisterOs2ClassAction::KoRegisterOs2ClassAction(KoEngine* engine, const String& className,
                                                   const KoSupportFile& dll)
    : KoAction(engine, KO_ACTION_INSTALL_ITEM), m_className(className), m_dll(dll)
{
}

KoRegisterOs2ClassAction::~KoRegisterOs2ClassAction() = default;

BOOL KoRegisterOs2ClassAction::Execute(KoEnvironment& env)
{
    KoEngine& engine = *GetEngine();
    // A run killed before the registration left the class out: recover registers it.
    if (engine.IsRecover() && IsClassRegistered(m_className))
        return TRUE;
    const String dll = SupportPath(engine, env, m_dll);
    // The service returns an error code, not a BOOL: 0 is success. It must be compared with 0
    // before it goes to WriteResult, SetDone or the caller, or the meaning would be reversed.
    const ULONG code = Os2RegisterClass(m_className, dll);
    LuStream& log = engine.GetLog();
    KoEngine::WriteResult(log, code == 0);
    WriteText(log, "register os/2 class: ");
    WriteText(log, m_className);
    WriteText(log, ", ");
    WriteText(log, dll);
    WriteErrCode(log, code);
    engine.EndLogLine();
    SetDone(code == 0);
    return code == 0;
}

KoCreateOs2TemplateAction::KoCreateOs2TemplateAction(KoEngine* engine, const String& id,
                                                     const KoSupportFile& icon)
    : KoAction(engine, KO_ACTION_INSTALL_ITEM), m_id(id), m_icon(icon)
{
}

KoCreateOs2TemplateAction::~KoCreateOs2TemplateAction() = default;

BOOL KoCreateOs2TemplateAction::Execute(KoEnvironment& env)
{
    // Whether the icon was set cannot be checked, so recover sets it again.
    KoEngine& engine = *GetEngine();
    const String icon = SupportPath(engine, env, m_icon);
    // Giving the object its icon is the whole step; nothing here creates the object that m_id
    // names. The result is again a code with 0 for success.
    const ULONG code = Os2SetObjectIcon(m_id, icon);
    LuStream& log = engine.GetLog();
    KoEngine::WriteResult(log, code == 0);
    WriteText(log, "create os/2 template: ");
    WriteText(log, m_id);
    WriteText(log, ", ");
    WriteText(log, icon);
    WriteErrCode(log, code);
    engine.EndLogLine();
    SetDone(code == 0);
    return code == 0;
}

KoUnregisterOs2ClassAction::KoUnregisterOs2ClassAction(KoEngine* engine, const String& className)
    : KoUninstallAction(engine), m_className(className)
{
}

KoUnregisterOs2ClassAction::~KoUnregisterOs2ClassAction() = default;

BOOL KoUnregisterOs2ClassAction::Execute(KoEnvironment&)
{
    KoEngine& engine = *GetEngine();
    // Needs just the class name, without the DLL given at registration. As there, 0 means success,
    // and another code is added to the log line.
    const ULONG code = Os2DeregisterClass(m_className);
    LuStream& log = engine.GetLog();
    KoEngine::WriteResult(log, code == 0);
    WriteText(log, "unregister os/2 class: ");
    WriteText(log, m_className);
    WriteErrCode(log, code);
    engine.EndLogLine();
    SetDone(code == 0);
    return code == 0;
}

KoDeleteOs2TemplateAction::KoDeleteOs2TemplateAction(KoEngine* engine, const String& id)
    : KoUninstallAction(engine), m_id(id)
{
}

KoDeleteOs2TemplateAction::~KoDeleteOs2TemplateAction() = default;

BOOL KoDeleteOs2TemplateAction::Execute(KoEnvironment&)
{
    KoEngine& engine = *GetEngine();
    // Returns a BOOL, unlike the calls for classes and icons, so a failure is logged without an
    // error code.
    const BOOL ok = Os2DestroyObject(m_id);
    KoEngine::WriteResult(engine.GetLog(), ok);
    WriteText(engine.GetLog(), "delete os/2 template: ");
    WriteText(engine.GetLog(), m_id);
    engine.EndLogLine();
    SetDone(ok);
    return ok;
}

// Extended attributes and file types

KoSetOs2EaAction::KoSetOs2EaAction(KoEngine* engine, const String& targetDir, const String& targetName,
                                   const String& eaDir, const String& eaName)
    : KoAction(engine, KO_ACTION_INSTALL_ITEM), m_targetDir(targetDir), m_targetName(targetName),
      m_eaDir(eaDir), m_eaName(eaName)
{
}

KoSetOs2EaAction::~KoSetOs2EaAction() = default;

namespace
{
// Puts the value together byte by byte, lowest first, so p needs no alignment and the machine's
// byte order does not matter: 10 01 00 00 in hex gives 0x110, or 272.
ULONG Le32(const BYTE* p)
{
    return ULONG(p[0]) | ULONG(p[1]) << 8 | ULONG(p[2]) << 16 | ULONG(p[3]) << 24;
}

// The names of the EAs an EA file holds (blocks of an EA list behind their 32-bit length); false
// when the file cannot be read or a length runs past what holds it.
bool EaFileNames(const String& path, std::vector<std::string>& names)
{
    // StreamNoCreate makes a missing file an error instead of leaving an empty one behind, and
    // other writers are kept out while the lengths are being read.
    LuFileStream in(path, StreamRead | StreamNoCreate | StreamShareDenyWrite);
    if (!in.IsOpen())
        return false;
    // Seeking to the highest position stops at the end of the file, and the position returned is
    // its size.
    const ULONG size = in.Seek(0xFFFFFFFF);
    in.Seek(0);
    std::vector<BYTE> data(size);
    // A short read is a failure. An empty file is not: the loop below does not run, and the result
    // is true with no names.
    if (in.GetError() || (size && in.Read(data.data(), size) != size))
        return false;
    ULONG pos = 0;
    while (pos < size)
    {
        // Written as a subtraction because pos stays below size here, while pos + 4 could wrap
        // around.
        if (size - pos < 4)
            return false;
        const ULONG length = Le32(&data[pos]);
        pos += 4;
        // The block must fit in the rest of the file and hold at least the 4 bytes of the list
        // length read next.
        if (length > size - pos || length < 4)
            return false;
        const BYTE* block = &data[pos];
        // The list states its own length, which includes these 4 bytes. The smaller of the two
        // lengths applies, so an overstated one cannot reach into the next block.
        const ULONG list = std::min(Le32(block), length);
        // Each entry: next offset (4), flags (1), name length (1), value length (2), the name.
        for (ULONG entry = 4; entry + 8 <= list;)
        {
            const ULONG next = Le32(block + entry);
            const ULONG nameLength = block[entry + 5];
            // For ".TYPE" as the first entry this is 4 + 8 + 5 = 17, so the list must be at least
            // 17 bytes long. Names gathered before a failure stay in the vector, and the caller
            // must disregard them when the result is false.
            if (entry + 8 + nameLength > list)
                return false;
            names.emplace_back(reinterpret_cast<const char*>(block + entry + 8), nameLength);
            if (next == 0)
                break;
            // The offset counts from the start of this entry, not from the start of the list.
            entry += next;
        }
        // Steps over the whole block, whatever the list used of it: with a length of 20 at offset
        // 0, the block starts at 4 and the next length is read at 24.
        pos += length;
    }
    return true;
}

std::string Upper(std::string text)
{
    // The cast matters: toupper is undefined for a negative char, which a character above 127 can
    // be.
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
} // namespace

BOOL KoSetOs2EaAction::IsEffectPresent(KoEnvironment& env)
{
    // Every EA of the file, not just any: the file's type and icon may be there already.
    std::vector<std::string> wanted;
    // An EA file that cannot be read proves nothing, so the effect counts as missing.
    if (!EaFileNames(PackagePath(*GetEngine(), env, m_eaDir, m_eaName), wanted))
        return FALSE;
    std::vector<std::string> present = EaNames(KoJoinPath(env.GetInstallDir(), m_targetDir, m_targetName));
    // Both sides are put in upper case before comparing, as attribute names do not depend on case:
    // ".Type" in the EA file matches ".TYPE" on the target. Names alone are compared, not values.
    for (std::string& name : present)
        name = Upper(name);
    for (const std::string& name : wanted)
        if (std::find(present.begin(), present.end(), Upper(name)) == present.end())
            return FALSE;
    return TRUE;
}

BOOL KoSetOs2EaAction::Execute(KoEnvironment& env)
{
    KoEngine& engine = *GetEngine();
    const String target = KoJoinPath(env.GetInstallDir(), m_targetDir, m_targetName);
    const String eaFile = PackagePath(engine, env, m_eaDir, m_eaName);
    // No test comes first, not even in a recover run; whoever wants to spare this call asks
    // IsEffectPresent beforehand.
    const BOOL ok = Os2SetEAsFromFile(target, eaFile);
    LuStream& log = engine.GetLog();
    KoEngine::WriteResult(log, ok);
    WriteText(log, "set os/2 ea: ");
    WriteText(log, target);
    WriteText(log, ", ");
    WriteText(log, eaFile);
    engine.EndLogLine();
    SetDone(ok);
    return ok;
}

KoSetOs2CreatorAction::KoSetOs2CreatorAction(KoEngine* engine, const String& targetDir,
                                             const String& targetName, const String& iconDir,
                                             const String& iconName, const String& type)
    : KoAction(engine, KO_ACTION_INSTALL_ITEM), m_targetDir(targetDir), m_targetName(targetName),
      m_iconDir(iconDir), m_iconName(iconName), m_type(type)
{
}

KoSetOs2CreatorAction::~KoSetOs2CreatorAction() = default;

BOOL KoSetOs2CreatorAction::IsEffectPresent(KoEnvironment& env)
{
    const std::vector<std::string> names =
        EaNames(KoJoinPath(env.GetInstallDir(), m_targetDir, m_targetName));
    // Execute sets type and icon together, so one without the other counts as missing. The
    // contents of the two attributes are not compared with m_type or the icon file.
    return HasEa(names, ".TYPE") && HasEa(names, ".ICON");
}

BOOL KoSetOs2CreatorAction::Execute(KoEnvironment& env)
{
    KoEngine& engine = *GetEngine();
    const String target = KoJoinPath(env.GetInstallDir(), m_targetDir, m_targetName);
    // The target lies below the installation directory in every mode, but in workstation mode the
    // icon is read from the source path.
    const String icon = PackagePath(engine, env, m_iconDir, m_iconName);
    const BOOL ok = Os2SetTypeAndIcon(target, m_type, icon);
    LuStream& log = engine.GetLog();
    KoEngine::WriteResult(log, ok);
    WriteText(log, "set os/2 creator: ");
    WriteText(log, target);
    WriteText(log, ", ");
    WriteText(log, m_type);
    WriteText(log, ", ");
    WriteText(log, icon);
    engine.EndLogLine();
    SetDone(ok);
    return ok;
}

// Placeholders without effect here

KoUnixLinkAction::KoUnixLinkAction(KoEngine* engine, const String& dir, const String& name,
                                   const String& linkName)
    : KoAction(engine, KO_ACTION_INSTALL_ITEM), m_dir(dir), m_name(name), m_linkName(linkName)
{
}

KoUnixLinkAction::~KoUnixLinkAction() = default;

BOOL KoUnixLinkAction::Execute(KoEnvironment&)
{
    // TRUE lets the run go on as after a success; no link is made, nothing is logged and SetDone
    // is not called.
    return TRUE;
}

KoUnixHardLinkAction::KoUnixHardLinkAction(KoEngine* engine, const String& dir, const String& name,
                                           const String& linkName)
    : KoAction(engine, KO_ACTION_INSTALL_ITEM), m_dir(dir), m_name(name), m_linkName(linkName)
{
}

KoUnixHardLinkAction::~KoUnixHardLinkAction() = default;

BOOL KoUnixHardLinkAction::Execute(KoEnvironment&)
{
    // Same answer as for KoUnixLinkAction: the step passes without a link or a log line.
    return TRUE;
}

KoSetMacCreatorAction::KoSetMacCreatorAction(KoEngine* engine, const String& dir, const String& name,
                                             const String& macCreator)
    : KoAction(engine, KO_ACTION_INSTALL_ITEM), m_dir(dir), m_name(name), m_macCreator(macCreator)
{
}

KoSetMacCreatorAction::~KoSetMacCreatorAction() = default;

BOOL KoSetMacCreatorAction::Execute(KoEnvironment&)
{
    // The creator is merely held by the action; no file is touched, and the caller sees success.
    return TRUE;
}

KoRemoveMacCreatorAction::KoRemoveMacCreatorAction(KoEngine* engine, const String& dir, const String& name,
                                                   const String& macCreator)
    : KoUninstallAction(engine), m_dir(dir), m_name(name), m_macCreator(macCreator)
{
}

KoRemoveMacCreatorAction::~KoRemoveMacCreatorAction() = default;

BOOL KoRemoveMacCreatorAction::Execute(KoEnvironment&)
{
    // KoSetMacCreatorAction sets nothing, so there is nothing to take back and removal can report
    // success.
    return TRUE;
}
