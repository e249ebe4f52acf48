// A data carrier of a setup script: a diskette or CD of the package, or an archive standing for one.
#pragma once

#include "setup/script/KoObject.h"

enum : LONG
{
    KO_CARRIER_NONE = 0,
    KO_CARRIER_DISKETTE = 1,
    KO_CARRIER_CD = 2
};

class KoDataCarrier : public KoObject
{
public:
    KoDataCarrier(const String& id, KoScriptBuilder* builder, bool predefined = false);
    ~KoDataCarrier() override;
    KO_DECLARE_TYPE();

    bool SetString(const String& name, const String& value) override;
    bool SetInteger(const String& name, LONG value) override;
    bool Write(KoScriptWriter& writer) override;
    String GetName() override { return m_name; }

    LONG GetDiskNo() const { return m_diskNo; }
    const String& GetArchive() const { return m_archive; }
    LONG GetType() const { return m_type; }

private:
    String m_name;
    LONG m_diskNo = 0;
    String m_archive;
    LONG m_type = KO_CARRIER_NONE;
};
