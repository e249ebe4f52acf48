// The actions that install or remove something other than plain files: fonts, profile entries,
// desktop folders, program objects and shadows, classes and templates, extended attributes and
// file types, and the placeholders for procedures, Unix links, MacCreator values and registry
// entries. Their recover checks sit inside Execute.
#pragma once

#include "setup/engine/KoAction.h"
#include "tools/text/String.h"

class KoEnvironment;
class KoProfile;
class KoScript;

// The removing actions; only the kind sets them apart.
class KoUninstallAction : public KoAction
{
public:
    explicit KoUninstallAction(KoEngine* engine) : KoAction(engine, KO_ACTION_UNINSTALL_ITEM) {}
    ~KoUninstallAction() override;
};

// A support file (icon, DLL, program, EA file): a shared one lies below the network copy in
// mode 3; every other one below the installation directory.
struct KoSupportFile
{
    BOOL shared = FALSE;
    String dir;
    String name;
};

class KoInstallFontAction : public KoAction
{
public:
    KoInstallFontAction(KoEngine* engine, const String& fontName, const String& name);
    ~KoInstallFontAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

private:
    String m_fontName;
    String m_name;
};

class KoUninstallFontAction : public KoUninstallAction
{
public:
    KoUninstallFontAction(KoEngine* engine, const String& fontName, const String& name);
    ~KoUninstallFontAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

private:
    String m_fontName;
    String m_name;
};

enum : LONG
{
    KO_PROFILE_SET = 0,
    KO_PROFILE_REMOVE = 1
};

// An entry of a text profile file of the package; kind 4 to set, 7 to remove.
class KoProfileItemAction : public KoAction
{
public:
    KoProfileItemAction(KoEngine* engine, KoProfile* profile, const String& section, const String& key,
                        const String& value, LONG operation, LONG order);
    ~KoProfileItemAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

    // Each "<...>" token replaced by the engine's ExpandPath of it; the search goes on after the
    // inserted text, so a value that holds a token is not expanded again.
    static String ExpandValue(KoEngine& engine, KoEnvironment& env, const String& value);

    KoProfile* GetProfile() const { return m_profile; }
    LONG GetOrder() const { return m_order; }
    const String& GetKey() const { return m_key; }
    LONG GetOperation() const { return m_operation; }

private:
    KoProfile* m_profile;
    String m_section;
    String m_key;
    String m_value;
    LONG m_operation;
    LONG m_order;
};

// Procedures are not run by this engine: outside recover the action fails, so the user hears of
// it.
class KoProcedureAction : public KoAction
{
public:
    KoProcedureAction(KoEngine* engine, const String& procName, const String& code, KoScript* script);
    ~KoProcedureAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

private:
    String m_procName;
    String m_code;
    KoScript* m_script;
};

class KoMakeFolderAction : public KoAction
{
public:
    KoMakeFolderAction(KoEngine* engine, const String& name, const String& os2Id,
                       const KoSupportFile& openIcon, const KoSupportFile& closedIcon);
    ~KoMakeFolderAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

private:
    String m_name;
    String m_os2Id;
    KoSupportFile m_openIcon;
    KoSupportFile m_closedIcon;
};

// A program object, or a shadow when the referenced Os2ID is not empty.
class KoMakeFolderItemAction : public KoAction
{
public:
    KoMakeFolderItemAction(KoEngine* engine, const String& folderId, const String& name,
                           const KoSupportFile& program, const String& os2Id, const String& className,
                           const String& creatorName, const String& filters, const String& referencedId);
    ~KoMakeFolderItemAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

private:
    String m_folderId;
    String m_name;
    KoSupportFile m_program;
    String m_os2Id;
    String m_className;
    String m_creatorName;
    String m_filters;
    String m_referencedId;
};

// Registry entries do not exist on this system: the action logs an error and fails.
class RegistryItemAction : public KoAction
{
public:
    RegistryItemAction(KoEngine* engine, const String& rootKey, const String& keyPath, const String& name,
                       const String& value, BOOL hexValue, LONG operation, BOOL deleteAll);
    ~RegistryItemAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

private:
    String m_rootKey;
    String m_keyPath;
    String m_name;
    String m_value;
    BYTE m_hexValue;
    LONG m_operation;
    BYTE m_deleteAll;
};

class KoRegisterOs2ClassAction : public KoAction
{
public:
    KoRegisterOs2ClassAction(KoEngine* engine, const String& className, const KoSupportFile& dll);
    ~KoRegisterOs2ClassAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

private:
    String m_className;
    KoSupportFile m_dll;
};

class KoCreateOs2TemplateAction : public KoAction
{
public:
    KoCreateOs2TemplateAction(KoEngine* engine, const String& id, const KoSupportFile& icon);
    ~KoCreateOs2TemplateAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

private:
    String m_id;
    KoSupportFile m_icon;
};

class KoSetOs2EaAction : public KoAction
{
public:
    KoSetOs2EaAction(KoEngine* engine, const String& targetDir, const String& targetName, const String& eaDir,
                     const String& eaName);
    // The target has extended attributes.
    BOOL IsEffectPresent(KoEnvironment& env) override;
    ~KoSetOs2EaAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

private:
    String m_targetDir;
    String m_targetName;
    String m_eaDir;
    String m_eaName;
};

// .TYPE and the icon of a file.
class KoSetOs2CreatorAction : public KoAction
{
public:
    KoSetOs2CreatorAction(KoEngine* engine, const String& targetDir, const String& targetName,
                          const String& iconDir, const String& iconName, const String& type);
    // The target has .TYPE and .ICON.
    BOOL IsEffectPresent(KoEnvironment& env) override;
    ~KoSetOs2CreatorAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

private:
    String m_targetDir;
    String m_targetName;
    String m_iconDir;
    String m_iconName;
    String m_type;
};

// Unix links and MacCreator values mean nothing on this system; the actions succeed silently.
class KoUnixLinkAction : public KoAction
{
public:
    KoUnixLinkAction(KoEngine* engine, const String& dir, const String& name, const String& linkName);
    ~KoUnixLinkAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

private:
    String m_dir;
    String m_name;
    String m_linkName;
};

class KoUnixHardLinkAction : public KoAction
{
public:
    KoUnixHardLinkAction(KoEngine* engine, const String& dir, const String& name, const String& linkName);
    ~KoUnixHardLinkAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

private:
    String m_dir;
    String m_name;
    String m_linkName;
};

class KoSetMacCreatorAction : public KoAction
{
public:
    KoSetMacCreatorAction(KoEngine* engine, const String& dir, const String& name, const String& macCreator);
    ~KoSetMacCreatorAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

private:
    String m_dir;
    String m_name;
    String m_macCreator;
};

class KoDeleteFolderAction : public KoUninstallAction
{
public:
    KoDeleteFolderAction(KoEngine* engine, const String& name, const String& os2Id);
    ~KoDeleteFolderAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

private:
    String m_name;
    String m_os2Id;
};

class KoDeleteFolderItemAction : public KoUninstallAction
{
public:
    KoDeleteFolderItemAction(KoEngine* engine, const String& folderName, const String& name,
                             const String& os2Id);
    ~KoDeleteFolderItemAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

private:
    String m_folderName;
    String m_name;
    String m_os2Id;
};

class KoUnregisterAreaAction : public KoUninstallAction
{
public:
    KoUnregisterAreaAction(KoEngine* engine, const String& subkey, const String& fromKey,
                           const String& toKey);
    ~KoUnregisterAreaAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

private:
    String m_subkey;
    String m_fromKey;
    String m_toKey;
};

class KoUnregisterOs2ClassAction : public KoUninstallAction
{
public:
    KoUnregisterOs2ClassAction(KoEngine* engine, const String& className);
    ~KoUnregisterOs2ClassAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

private:
    String m_className;
};

class KoDeleteOs2TemplateAction : public KoUninstallAction
{
public:
    KoDeleteOs2TemplateAction(KoEngine* engine, const String& id);
    ~KoDeleteOs2TemplateAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

private:
    String m_id;
};

class KoRemoveMacCreatorAction : public KoUninstallAction
{
public:
    KoRemoveMacCreatorAction(KoEngine* engine, const String& dir, const String& name,
                             const String& macCreator);
    ~KoRemoveMacCreatorAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

private:
    String m_dir;
    String m_name;
    String m_macCreator;
};
