/*
 * Takes the script's values for a data carrier: each known name sets its field, and other names go
 * on to KoObject, whose answer is returned.
 */
#include "setup/script/KoDataCarrier.h"

KO_IMPLEMENT_TYPE(KoDataCarrier)

KoDataCarrier::KoDataCarrier(const String& id, KoScriptBuilder* builder, bool predefined)
    : KoObject(id, builder, predefined)
{
}

KoDataCarrier::~KoDataCarrier() = default;

bool KoDataCarrier::SetString(const String& name, const String& value)
{
    if (IsText(name, "Name"))
        m_name = value;
    else if (IsText(name, "Archive"))
        m_archive = value;
    else if (IsText(name, "Type"))
    {
        if (IsText(value, "DISKETTE"))
            m_type = KO_CARRIER_DISKETTE;
        else if (IsText(value, "CD"))
            m_type = KO_CARRIER_CD;
        else
        {
            // Reported and refused, with m_type left as it was, so a carrier without a valid Type
            // stays at KO_CARRIER_NONE.
            ReportError("unknown value " + value);
            return false;
        }
    }
    else
        return KoObject::SetString(name, value);
    return true;
}

bool KoDataCarrier::SetInteger(const String& name, LONG value)
{
    if (name != "DiskNo")
        return KoObject::SetInteger(name, value);
    m_diskNo = value;
    return true;
}
