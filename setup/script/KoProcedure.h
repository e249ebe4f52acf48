// A procedure of a setup script: code run at installation or removal in the chosen install modes.
#pragma once

#include "setup/script/KoObject.h"

enum : BYTE
{
    KO_PROC_STANDALONE = 1,
    KO_PROC_NETWORK = 2,
    KO_PROC_WORKSTATION = 4,
    KO_PROC_INSTALL = 8,
    KO_PROC_UNINSTALL = 16
};

class KoProcedure : public KoObject
{
public:
    KoProcedure(const String& id, KoScriptBuilder* builder, bool predefined = false);
    ~KoProcedure() override;
    KO_DECLARE_TYPE();

    bool SetString(const String& name, const String& value) override;
    bool CheckMandatory() override;
    bool Write(KoScriptWriter& writer) override;
    String GetName() override { return GetId(); }

    const String& GetProcName() const { return m_procName; }
    // Lines each ended by a line feed.
    const String& GetCode() const { return m_code; }
    BYTE GetStyles() const { return m_styles; }

private:
    String m_procName;
    String m_code;
    BYTE m_styles = 0;
};
