/*
 * Takes in the properties of a profile and of its entries, and checks them once they are set. An
 * entry points to its profile by ProfileID, and both join a module by ModuleID. Names are built
 * along these links: an entry's name starts with its profile's, which starts with the directory's.
 * CheckMandatory also warns about settings that are allowed but doubtful, and such a warning does
 * not alter its result.
 */
#include "setup/script/KoProfile.h"

#include "setup/script/KoDirectory.h"
#include "setup/script/KoModule.h"

#include <cstring>

KO_IMPLEMENT_TYPE(KoProfile)

KoProfile::KoProfile(const String& id, KoScriptBuilder* builder, bool predefined)
    : KoObject(id, builder, predefined)
{
}

KoProfile::~KoProfile() = default;

bool KoProfile::SetString(const String& name, const String& value)
{
    if (IsText(name, "Name"))
        m_name = value;
    else if (IsText(name, "Styles"))
    {
        if (value != "NETWORK")
        {
            ReportError("illegal value");
            return false;
        }
        m_network = true;
    }
    else
        return KoObject::SetString(name, value);
    return true;
}

bool KoProfile::SetId(const String& name, KoObject* value)
{
    if (IsText(name, "Dir"))
        return SetRef(m_dir, value, " is not a directory");
    if (IsText(name, "ModuleID"))
        return KoModule::Join(*this, m_module, value, &KoModule::AddProfile);
    return KoObject::SetId(name, value);
}

bool KoProfile::CheckMandatory()
{
    if (RequireString(m_name, "Name"))
        RequireRef(m_dir, "Dir");
    // m_dir is tested again because this line runs even when the check above found no Dir. Styles
    // NETWORK turns the warning off.
    if (!m_network && m_dir != nullptr && !m_dir->IsWorkstationDir())
    {
        // Met by most profiles of a script; the installer's builder drops it at once.
        static const String warning("local profile lays in net-directory");
        ReportWarning(warning);
    }
    return true;
}

String KoProfile::GetName()
{
    // Without a directory the name begins at the slashes: Name a.ini gives //a.ini.
    return (m_dir != nullptr ? m_dir->GetName() : String()) + "//" + m_name;
}

KO_IMPLEMENT_TYPE(KoProfileItem)

KoProfileItem::KoProfileItem(const String& id, KoScriptBuilder* builder, bool predefined)
    : KoObject(id, builder, predefined)
{
}

KoProfileItem::~KoProfileItem() = default;

bool KoProfileItem::SetString(const String& name, const String& value)
{
    if (IsText(name, "Section"))
        m_section = value;
    else if (IsText(name, "Key"))
        m_key = value;
    else if (IsText(name, "Value"))
        m_value = value;
    else if (IsText(name, "Styles"))
    {
        if (value != "INSTALL_INFO")
        {
            ReportError("illegal value");
            return false;
        }
        m_installInfo = true;
    }
    else
        return KoObject::SetString(name, value);
    return true;
}

bool KoProfileItem::SetInteger(const String& name, LONG value)
{
    if (name != "Order")
        return KoObject::SetInteger(name, value);
    m_order = value;
    return true;
}

bool KoProfileItem::SetId(const String& name, KoObject* value)
{
    if (IsText(name, "ProfileID"))
        return SetRef(m_profile, value, " is not a file");
    if (IsText(name, "ModuleID"))
        return KoModule::Join(*this, m_module, value, &KoModule::AddProfileItem);
    return KoObject::SetId(name, value);
}

bool KoProfileItem::CheckMandatory()
{
    // Worked out before the macro test, so missing properties are found whether or not Value
    // contains a "<". The chain stops at the first one that fails.
    const bool complete = RequireRef(m_profile, "ProfileID") && RequireRef(m_module, "ModuleID") &&
                          RequireString(m_section, "Section") && RequireString(m_key, "Key");
    // The engine replaces the work-path macro only in lower case.
    if (std::memchr(m_value.GetStr(), '<', m_value.Len()) == nullptr)
        return complete;
    // Any mix of cases matches in the upper-case copy; the position found there is then used to
    // look at the original text.
    const String upper = m_value.Upper();
    // In a<workpath><WorkPath> the match at 1 is lower case and passes; the search from 2 finds
    // 11, where the 10 characters are mixed case, and warns. Each such macro gets its own warning.
    for (USHORT pos = upper.Search("<WORKPATH>"); pos != STRING_NOTFOUND;
         pos = upper.Search("<WORKPATH>", static_cast<USHORT>(pos + 1)))
        if (!m_value.Copy(pos, 10).IsLower())
            ReportWarning("macros have to be lower case");
    return complete;
}

String KoProfileItem::GetName()
{
    return (m_profile != nullptr ? m_profile->GetName() : String()) + "//" + m_section + m_key;
}
