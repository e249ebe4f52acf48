/*
 * Supplies the fallbacks and shared checks on which the script object classes build. A derived
 * class handles the property names it knows and hands the rest to the setters here, which report
 * them and return false. Messages and operating-system tests go through m_builder, so the builder
 * pointer must be valid whenever one of them is used. The Require, Obsolete and Parse helpers
 * report a problem themselves, and callers need only pass on the result.
 */
#include "setup/script/KoObject.h"

#include "setup/script/KoScriptBuilder.h"

KoObject::KoObject(const String& id, KoScriptBuilder* builder, bool predefined)
    : m_builder(builder), m_id(id), m_predefined(predefined)
{
}

KoObject::~KoObject() = default;

bool KoObject::SetString(const String& name, const String&)
{
    ReportError(name + " is not a (string-) member of " + m_id);
    return false;
}

bool KoObject::SetInteger(const String& name, LONG)
{
    ReportError(name + " is not a (integer-) member of " + m_id);
    return false;
}

bool KoObject::SetId(const String& name, KoObject*)
{
    ReportError(name + " is not a (id-) member of " + m_id);
    return false;
}

bool KoObject::CheckMandatory()
{
    return true;
}

// Its address serves as the type id, so the returned null carries no meaning.
void* KoObject::CreateType()
{
    return nullptr;
}

bool KoObject::IsOf(TypeId type)
{
    return type == &KoObject::CreateType;
}

TypeId KoObject::Type() const
{
    return &KoObject::CreateType;
}

bool KoObject::IsA(TypeId type) const
{
    return KoObject::IsOf(type);
}

void KoObject::ReportError(const String& text)
{
    m_builder->ReportError(text);
}

void KoObject::ReportWarning(const String& text)
{
    m_builder->ReportWarning(text);
}

void KoObject::ReportMissing(const char* property)
{
    ReportError("Object <" + m_id + "> is missing " + property);
}

void KoObject::ReportObsolete(const char* property)
{
    // The parentheses make a String first; without them two C strings would be added, which does
    // not compile.
    ReportWarning(property + (" is obsolete in Object <" + m_id) + ">");
}

void KoObject::ReportIllegalOnOs(const char* property)
{
    ReportWarning(property + (" in Object <" + m_id) + "> is illegal on this operating system");
}

bool KoObject::RequireString(const String& value, const char* property)
{
    if (value.Len() != 0)
        return true;
    ReportMissing(property);
    return false;
}

bool KoObject::RequireRef(const KoObject* value, const char* property)
{
    if (value != nullptr)
        return true;
    ReportMissing(property);
    return false;
}

// The mirror image of RequireString: an empty value passes. A given one yields false although only
// a warning is issued.
bool KoObject::ObsoleteString(const String& value, const char* property)
{
    if (value.Len() == 0)
        return true;
    ReportObsolete(property);
    return false;
}

bool KoObject::ObsoleteRef(const KoObject* value, const char* property)
{
    if (value == nullptr)
        return true;
    ReportObsolete(property);
    return false;
}

bool KoObject::ParseYesNo(bool& out, const String& value)
{
    if (IsText(value, "YES"))
        out = true;
    else if (IsText(value, "NO"))
        out = false;
    else
    {
        ReportError("expected YES or NO");
        return false;
    }
    return true;
}

bool KoObject::ParseDate(Date& out, const String& value)
{
    if (value.Len() != 8)
    {
        ReportError("expected date i.e. \"30041997\"");
        return false;
    }
    // DDMMYYYY read as one number, repacked as YYYYMMDD.
    LONG n = static_cast<LONG>(value);
    // For "30041997" n is 30041997: 1997 * 10000 gives 19970000, the month 4 adds 400 and the day
    // adds 30, making 19970430.
    out = Date(static_cast<ULONG>((n % 10000) * 10000 + ((n / 10000) % 100) * 100 + (n / 1000000) % 100));
    return true;
}

bool KoObject::ParseTime(Time& out, const String& value)
{
    if (value.Len() != 4)
    {
        ReportError("expected time i.e. \"0400\"");
        return false;
    }
    LONG n = static_cast<LONG>(value);
    // "1230" splits into 1230 / 100 = 12 hours and 1230 % 100 = 30 minutes. A leading zero does no
    // harm: "0400" is read as 400 and gives 4 and 0.
    out = Time(static_cast<ULONG>(n / 100), static_cast<ULONG>(n % 100), 0, 0);
    return true;
}

bool KoObject::IsWindows() const
{
    return m_builder->GetOs() == KO_OS_WINDOWS;
}

bool KoObject::IsOs2() const
{
    return m_builder->GetOs() == KO_OS_OS2;
}

bool KoObject::IsMacintosh() const
{
    return m_builder->GetOs() == KO_OS_MACINTOSH;
}

bool KoObject::IsUnix() const
{
    return m_builder->GetOs() == KO_OS_UNIX;
}
