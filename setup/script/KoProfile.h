// Profiles of a setup script: an initialisation file of the package, and one entry in it.
#pragma once

#include "setup/script/KoObject.h"

class KoDirectory;
class KoModule;

// CheckMandatory looks for Name and Dir but not for ModuleID, so GetModule may return null.
class KoProfile : public KoObject
{
public:
    KoProfile(const String& id, KoScriptBuilder* builder, bool predefined = false);
    ~KoProfile() override;
    KO_DECLARE_TYPE();

    bool SetString(const String& name, const String& value) override;
    bool SetId(const String& name, KoObject* value) override;
    bool CheckMandatory() override;
    bool Write(KoScriptWriter& writer) override;
    // The directory's name, "//" and the profile's Name.
    String GetName() override;

    KoModule* GetModule() const { return m_module; }
    const String& GetProfileName() const { return m_name; }
    KoDirectory* GetDir() const { return m_dir; }
    bool IsNetwork() const { return m_network; }

private:
    KoModule* m_module = nullptr;
    String m_name;
    // A raw reference that is not deleted here. GetName copes with null, so the name can be asked
    // for before Dir is set.
    KoDirectory* m_dir = nullptr;
    // Turned on by Styles NETWORK; it stops the warning about a directory that is not a
    // workstation one.
    bool m_network = false;
};

// Unlike a profile, an entry must have a module. Value may stay empty, since only ProfileID,
// ModuleID, Section and Key are required.
class KoProfileItem : public KoObject
{
public:
    KoProfileItem(const String& id, KoScriptBuilder* builder, bool predefined = false);
    ~KoProfileItem() override;
    KO_DECLARE_TYPE();

    bool SetString(const String& name, const String& value) override;
    bool SetInteger(const String& name, LONG value) override;
    bool SetId(const String& name, KoObject* value) override;
    bool CheckMandatory() override;
    bool Write(KoScriptWriter& writer) override;
    // The profile's name, "//", then Section and Key run together.
    String GetName() override;

    KoModule* GetModule() const { return m_module; }
    KoProfile* GetProfile() const { return m_profile; }
    const String& GetSection() const { return m_section; }
    const String& GetKey() const { return m_key; }
    const String& GetValue() const { return m_value; }
    LONG GetOrder() const { return m_order; }
    bool IsInstallInfo() const { return m_installInfo; }

private:
    KoModule* m_module = nullptr;
    // Not owned, yet GetName calls into it, so the profile must still exist whenever the entry's
    // name is asked for.
    KoProfile* m_profile = nullptr;
    String m_section;
    String m_key;
    String m_value;
    // Stays 0 when the script gives no Order.
    LONG m_order = 0;
    // Turned on by INSTALL_INFO, the one value that Styles accepts here.
    bool m_installInfo = false;
};
