// The base of the script object classes: an owner, an identifier and a predefined flag, the
// virtual operations through which the builder sets properties, checks and writes an object,
// the type identity, and the property checks and messages that the classes share.
#pragma once

#include "tools/TypeId.h"
#include "tools/Types.h"
#include "tools/intl/Date.h"
#include "tools/intl/Time.h"
#include "tools/text/String.h"

#include <cstddef>
#include <cstring>

class KoScriptBuilder;

// A String equal to a literal, as String's comparison with a C string has it (the text up to
// its first 0), inline: the property setters test a name against a row of literals. The text
// holds its terminator, so N bytes can be read when it has N - 1 characters or more.
template <std::size_t N> inline bool IsText(const String& text, const char (&literal)[N])
{
    return text.Len() >= N - 1 && std::memcmp(text.GetStr(), literal, N) == 0;
}
class KoScriptWriter;

// Declares the type identity of a class derived directly from KoObject (the address of its
// CreateType is its type id); KO_IMPLEMENT_TYPE defines it.
#define KO_DECLARE_TYPE()                                                                                    \
    static void* CreateType();                                                                               \
    static bool IsOf(TypeId type);                                                                           \
    TypeId Type() const override;                                                                            \
    bool IsA(TypeId type) const override

#define KO_IMPLEMENT_TYPE(Class)                                                                             \
    void* Class::CreateType()                                                                                \
    {                                                                                                        \
        return nullptr;                                                                                      \
    }                                                                                                        \
    bool Class::IsOf(TypeId type)                                                                            \
    {                                                                                                        \
        return type == &Class::CreateType || KoObject::IsOf(type);                                           \
    }                                                                                                        \
    TypeId Class::Type() const                                                                               \
    {                                                                                                        \
        return &Class::CreateType;                                                                           \
    }                                                                                                        \
    bool Class::IsA(TypeId type) const                                                                       \
    {                                                                                                        \
        return Class::IsOf(type);                                                                            \
    }

class KoObject
{
public:
    // The builder owns the reports and answers the operating-system tests; it is not owned and
    // must outlive the object.
    KoObject(const String& id, KoScriptBuilder* builder, bool predefined);
    virtual ~KoObject();

    KoObject(const KoObject&) = delete;
    KoObject& operator=(const KoObject&) = delete;

    // Property setters: true when the property was taken (also after a warning that left it
    // unset), false after an error. A class answers the names it knows and passes the others
    // here, which reports that the object has no such member.
    virtual bool SetString(const String& name, const String& value);
    virtual bool SetInteger(const String& name, LONG value);
    // value is null for the identifier NULL.
    virtual bool SetId(const String& name, KoObject* value);
    virtual bool CheckMandatory();
    virtual bool Write(KoScriptWriter& writer) = 0;
    // The object's name for matching objects between two scripts.
    virtual String GetName() = 0;

    static void* CreateType();
    static bool IsOf(TypeId type);
    virtual TypeId Type() const;
    virtual bool IsA(TypeId type) const;

    const String& GetId() const { return m_id; }
    bool IsPredefined() const { return m_predefined; }

    void ReportError(const String& text);
    void ReportWarning(const String& text);
    // "Object <id> is missing <property>" (an error).
    void ReportMissing(const char* property);
    // "<property> is obsolete in Object <id>" (a warning).
    void ReportObsolete(const char* property);
    // "<property> in Object <id> is illegal on this operating system" (a warning).
    void ReportIllegalOnOs(const char* property);

    // True when the value is given, else reports it missing.
    bool RequireString(const String& value, const char* property);
    bool RequireRef(const KoObject* value, const char* property);
    // True when the value is not given, else reports it obsolete.
    bool ObsoleteString(const String& value, const char* property);
    bool ObsoleteRef(const KoObject* value, const char* property);

    // Each leaves the target unchanged and reports an error when the text does not fit.
    // YES or NO, exactly.
    bool ParseYesNo(bool& out, const String& value);
    // DDMMYYYY; the digits are taken by position without a range test.
    bool ParseDate(Date& out, const String& value);
    // HHMM.
    bool ParseTime(Time& out, const String& value);

    bool IsWindows() const;
    bool IsOs2() const;
    bool IsMacintosh() const;
    bool IsUnix() const;

protected:
    KoScriptBuilder* GetBuilder() const { return m_builder; }

    // Sets a reference property: null (the identifier NULL) clears it; an object of another
    // class is refused with its identifier followed by wrongClass, leaving the field as it was.
    template <class T> bool SetRef(T*& field, KoObject* value, const char* wrongClass)
    {
        if (value != nullptr && !value->IsA(&T::CreateType))
        {
            ReportError(value->GetId() + wrongClass);
            return false;
        }
        field = static_cast<T*>(value);
        return true;
    }

private:
    // The script renames the objects it owns when it prefixes their identifiers.
    friend class KoScript;

    KoScriptBuilder* m_builder;
    String m_id;
    bool m_predefined;
};
