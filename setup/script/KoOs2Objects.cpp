/*
 * Fills and checks the three OS/2 script objects. Property values arrive through SetString and
 * SetId, which keep the names the class knows and hand others to KoObject; CheckMandatory then
 * decides whether enough was set. A template is added to the module of its class, so that class
 * needs its module before the template's Os2ClassID is set.
 */
#include "setup/script/KoOs2Objects.h"

#include "setup/script/KoDirectory.h"
#include "setup/script/KoFile.h"
#include "setup/script/KoModule.h"

KO_IMPLEMENT_TYPE(KoOs2Class)

KoOs2Class::KoOs2Class(const String& id, KoScriptBuilder* builder, bool predefined)
    : KoObject(id, builder, predefined)
{
}

KoOs2Class::~KoOs2Class() = default;

bool KoOs2Class::SetString(const String& name, const String& value)
{
    if (name != "Name")
        return KoObject::SetString(name, value);
    m_name = value;
    return true;
}

bool KoOs2Class::SetId(const String& name, KoObject* value)
{
    // Join gets both the m_module field and the KoModule method for adding this type, so the two
    // sides of the link are handled in one call.
    if (IsText(name, "ModuleID"))
        return KoModule::Join(*this, m_module, value, &KoModule::AddOs2Class);
    if (IsText(name, "DLL"))
        return SetRef(m_dll, value, " is not a KoFile");
    return KoObject::SetId(name, value);
}

bool KoOs2Class::CheckMandatory()
{
    return RequireString(m_name, "Name");
}

KO_IMPLEMENT_TYPE(KoOs2Creator)

KoOs2Creator::KoOs2Creator(const String& id, KoScriptBuilder* builder, bool predefined)
    : KoObject(id, builder, predefined)
{
}

KoOs2Creator::~KoOs2Creator() = default;

bool KoOs2Creator::SetString(const String& name, const String& value)
{
    if (IsText(name, "Name"))
        m_name = value;
    else if (IsText(name, "Icon"))
        m_icon = value;
    else
        return KoObject::SetString(name, value);
    return true;
}

bool KoOs2Creator::SetId(const String& name, KoObject* value)
{
    if (IsText(name, "IconDir"))
        return SetRef(m_iconDir, value, " is not a directory");
    return KoObject::SetId(name, value);
}

bool KoOs2Creator::CheckMandatory()
{
    // The chain stops at the first property that fails: with Icon and IconDir both missing, only
    // Icon is tested.
    return RequireString(m_name, "Name") && RequireString(m_icon, "Icon") && RequireRef(m_iconDir, "IconDir");
}

KO_IMPLEMENT_TYPE(KoOs2Template)

KoOs2Template::KoOs2Template(const String& id, KoScriptBuilder* builder, bool predefined)
    : KoObject(id, builder, predefined)
{
}

KoOs2Template::~KoOs2Template() = default;

bool KoOs2Template::SetString(const String& name, const String& value)
{
    if (name != "ID")
        return KoObject::SetString(name, value);
    m_templateId = value;
    return true;
}

bool KoOs2Template::SetId(const String& name, KoObject* value)
{
    if (IsText(name, "Os2ClassID"))
    {
        // The reference has to be stored first, because the module is then reached through
        // m_os2Class.
        if (!SetRef(m_os2Class, value, " is not an OS/2 class"))
            return false;
        // A template is installed with its class.
        if (m_os2Class != nullptr && m_os2Class->GetModule() != nullptr)
            m_os2Class->GetModule()->AddOs2Template(this);
        // Also true when nothing was added: a class that has no module at this point does not make
        // the assignment fail.
        return true;
    }
    if (IsText(name, "Icon"))
        return SetRef(m_icon, value, " is not a file");
    return KoObject::SetId(name, value);
}

bool KoOs2Template::CheckMandatory()
{
    return RequireString(m_templateId, "ID") && RequireRef(m_os2Class, "Os2ClassID") &&
           RequireRef(m_icon, "Icon");
}
