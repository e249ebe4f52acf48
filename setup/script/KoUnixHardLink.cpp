/*
 * Takes a hard link's Name and FileID from the script's properties and hands the others to
 * KoObject. CheckMandatory asks for both, Name first.
 */
#include "setup/script/KoUnixHardLink.h"

#include "setup/script/KoFile.h"

KO_IMPLEMENT_TYPE(KoUnixHardLink)

KoUnixHardLink::KoUnixHardLink(const String& id, KoScriptBuilder* builder, bool predefined)
    : KoObject(id, builder, predefined)
{
}

KoUnixHardLink::~KoUnixHardLink() = default;

bool KoUnixHardLink::SetString(const String& name, const String& value)
{
    if (name != "Name")
        return KoObject::SetString(name, value);
    m_name = value;
    return true;
}

bool KoUnixHardLink::SetId(const String& name, KoObject* value)
{
    if (IsText(name, "FileID"))
        return SetRef(m_file, value, " is not a file");
    return KoObject::SetId(name, value);
}

bool KoUnixHardLink::CheckMandatory()
{
    return RequireString(m_name, "Name") && RequireRef(m_file, "FileID");
}

String KoUnixHardLink::GetName()
{
    // Works without a file too: a link named "b" then gives "//b".
    return (m_file != nullptr ? m_file->GetName() : String()) + "//" + m_name;
}
