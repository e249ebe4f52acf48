// Windows registry entries of a setup script: a key or value below one of the predefined root
// keys, and a range of keys copied from one place to another.
#pragma once

#include "setup/script/KoObject.h"

class KoModule;

class KoRegistryItem : public KoObject
{
public:
    KoRegistryItem(const String& id, KoScriptBuilder* builder, bool predefined = false);
    ~KoRegistryItem() override;
    KO_DECLARE_TYPE();

    bool SetString(const String& name, const String& value) override;
    bool SetId(const String& name, KoObject* value) override;
    bool CheckMandatory() override;
    bool Write(KoScriptWriter& writer) override;
    // GetRootKey(), "//" and GetKeyPath().
    String GetName() override;

    // The root-key name of the item at the top of the ParentID chain.
    String GetRootKey() const;
    // The Subkeys from the top of the chain down to this item, joined by backslashes.
    String GetKeyPath() const;

    // Only the predefined roots have a root-key name.
    void SetRootKeyName(const String& name) { m_rootKeyName = name; }
    const String& GetRootKeyName() const { return m_rootKeyName; }
    KoModule* GetModule() const { return m_module; }
    KoRegistryItem* GetParent() const { return m_parent; }
    const String& GetSubkey() const { return m_subkey; }
    const String& GetValueName() const { return m_name; }
    const String& GetValue() const { return m_value; }
    bool IsHexValue() const { return m_hexValue; }
    bool IsDontDelete() const { return m_dontDelete; }
    bool IsDeleteAll() const { return m_deleteAll; }

private:
    KoModule* m_module = nullptr;
    KoRegistryItem* m_parent = nullptr;
    String m_rootKeyName;
    String m_subkey;
    String m_name;
    String m_value;
    bool m_hexValue = false;
    bool m_dontDelete = false;
    bool m_deleteAll = false;
};

class KoRegistryArea : public KoObject
{
public:
    KoRegistryArea(const String& id, KoScriptBuilder* builder, bool predefined = false);
    ~KoRegistryArea() override;
    KO_DECLARE_TYPE();

    bool SetString(const String& name, const String& value) override;
    bool SetId(const String& name, KoObject* value) override;
    bool CheckMandatory() override;
    bool Write(KoScriptWriter& writer) override;
    // FromKey, "//" and ToKey.
    String GetName() override { return m_fromKey + "//" + m_toKey; }

    KoModule* GetModule() const { return m_module; }
    const String& GetSubkey() const { return m_subkey; }
    const String& GetFromKey() const { return m_fromKey; }
    const String& GetToKey() const { return m_toKey; }

private:
    KoModule* m_module = nullptr;
    String m_subkey;
    String m_fromKey;
    String m_toKey;
};
