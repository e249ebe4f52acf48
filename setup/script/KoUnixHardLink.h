// A hard link of a setup script: a second name of an installed file (Unix only).
#pragma once

#include "setup/script/KoObject.h"

class KoFile;

class KoUnixHardLink : public KoObject
{
public:
    KoUnixHardLink(const String& id, KoScriptBuilder* builder, bool predefined = false);
    ~KoUnixHardLink() override;
    KO_DECLARE_TYPE();

    bool SetString(const String& name, const String& value) override;
    bool SetId(const String& name, KoObject* value) override;
    bool CheckMandatory() override;
    bool Write(KoScriptWriter& writer) override;
    // The file's name, "//" and the link's Name.
    String GetName() override;

    const String& GetLinkName() const { return m_name; }
    KoFile* GetFile() const { return m_file; }

private:
    KoFile* m_file = nullptr;
    String m_name;
};
