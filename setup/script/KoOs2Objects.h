// The Workplace Shell objects of a setup script: a class registered from a DLL, an association
// creator with its icon, and a template of a class.
#pragma once

#include "setup/script/KoObject.h"

class KoDirectory;
class KoFile;
class KoModule;

// CheckMandatory asks only for Name, so GetModule and GetDll can return null even for a class that
// passed it.
class KoOs2Class : public KoObject
{
public:
    KoOs2Class(const String& id, KoScriptBuilder* builder, bool predefined = false);
    ~KoOs2Class() override;
    KO_DECLARE_TYPE();

    bool SetString(const String& name, const String& value) override;
    bool SetId(const String& name, KoObject* value) override;
    bool CheckMandatory() override;
    bool Write(KoScriptWriter& writer) override;
    String GetName() override { return m_name; }

    KoModule* GetModule() const { return m_module; }
    const String& GetClassName() const { return m_name; }
    KoFile* GetDll() const { return m_dll; }

private:
    // Null until ModuleID is set. The defaulted destructor leaves both the module and the DLL's
    // KoFile alone.
    KoModule* m_module = nullptr;
    String m_name;
    KoFile* m_dll = nullptr;
};

// The icon is plain text next to a directory reference, unlike KoOs2Template, whose icon is a
// KoFile object. Name, Icon and IconDir are all required.
class KoOs2Creator : public KoObject
{
public:
    KoOs2Creator(const String& id, KoScriptBuilder* builder, bool predefined = false);
    ~KoOs2Creator() override;
    KO_DECLARE_TYPE();

    bool SetString(const String& name, const String& value) override;
    bool SetId(const String& name, KoObject* value) override;
    bool CheckMandatory() override;
    bool Write(KoScriptWriter& writer) override;
    String GetName() override { return m_name; }

    const String& GetCreatorName() const { return m_name; }
    const String& GetIcon() const { return m_icon; }
    KoDirectory* GetIconDir() const { return m_iconDir; }

private:
    String m_name;
    String m_icon;
    KoDirectory* m_iconDir = nullptr;
};

// Has no module field: SetId finds the module through m_os2Class and adds the template there.
class KoOs2Template : public KoObject
{
public:
    KoOs2Template(const String& id, KoScriptBuilder* builder, bool predefined = false);
    ~KoOs2Template() override;
    KO_DECLARE_TYPE();

    bool SetString(const String& name, const String& value) override;
    bool SetId(const String& name, KoObject* value) override;
    bool CheckMandatory() override;
    bool Write(KoScriptWriter& writer) override;
    // The value of the script's ID property, not the id passed to the constructor.
    String GetName() override { return m_templateId; }

    KoOs2Class* GetOs2Class() const { return m_os2Class; }
    const String& GetTemplateId() const { return m_templateId; }
    KoFile* GetIcon() const { return m_icon; }

private:
    // A raw reference that is not deleted here; null until Os2ClassID is set, which CheckMandatory
    // insists on.
    KoOs2Class* m_os2Class = nullptr;
    String m_templateId;
    KoFile* m_icon = nullptr;
};
