/*
 * Takes a file's description from the setup script one member at a time and checks that it is
 * complete. Each setter compares the member name with those it knows, stores the value in its
 * field and hands unknown names on to KoObject. A member or style bound to another operating
 * system is reported and its value is not stored. CheckMandatory judges the stored fields, so it
 * belongs after the setters.
 */
#include "setup/script/KoFile.h"

#include "setup/script/KoDataCarrier.h"
#include "setup/script/KoDirectory.h"
#include "setup/script/KoOs2Objects.h"

namespace
{
// Pairs a style's script spelling with its bit, so a new style without special rules needs just
// another table row.
struct StyleName
{
    const char* name;
    USHORT bit;
};

// The styles that simply set their bit; PACKED, UNPACKED and UNIX_SOFTLINK have rules of their own.
constexpr StyleName kSetStyles[] = {
    {"ARCHIVE", KO_FILE_ARCHIVE},
    {"FONT", KO_FILE_FONT},
    {"WORKSTATION", KO_FILE_WORKSTATION},
    {"CHECK_VERSION", KO_FILE_CHECK_VERSION},
    {"DELETE_ONLY", KO_FILE_DELETE_ONLY},
    {"DONT_DELETE", KO_FILE_DONT_DELETE},
    {"DONT_OVERWRITE", KO_FILE_DONT_OVERWRITE},
    {"OVERWRITE_ONLY", KO_FILE_OVERWRITE_ONLY},
    {"README", KO_FILE_README},
};
} // namespace

KO_IMPLEMENT_TYPE(KoFile)

KoFile::KoFile(const String& id, KoScriptBuilder* builder, bool predefined)
    : KoObject(id, builder, predefined), m_contains(16, 16, 16), m_parts(16, 16, 16), m_hardLinks(16, 16, 16)
{
}

KoFile::~KoFile()
{
    // Only the archive member names are owned here, since AddContains allocates them. The files
    // and links in the other two lists are merely pointed to and must not be deleted.
    for (ULONG i = 0; i < m_contains.Count(); ++i)
        delete static_cast<String*>(m_contains.GetObject(i));
}

void KoFile::AddContains(const String& name)
{
    m_contains.Insert(new String(name));
}

bool KoFile::SetString(const String& name, const String& value)
{
    if (IsText(name, "Name"))
        m_name = value;
    else if (IsText(name, "PackedName"))
        m_packedName = value;
    else if (IsText(name, "FontName"))
        m_fontName = value;
    else if (IsText(name, "Date"))
        return ParseDate(m_date, value);
    else if (IsText(name, "Time"))
        return ParseTime(m_time, value);
    else if (IsText(name, "Contains"))
        AddContains(value);
    else if (IsText(name, "Styles"))
    {
        // Each call carries one style name and the bits add up: PACKED then ARCHIVE gives 1 | 2 =
        // 3, and a later UNPACKED leaves 2.
        if (IsText(value, "PACKED"))
            m_styles.Set(KO_FILE_PACKED);
        else if (IsText(value, "UNPACKED"))
            m_styles.Clear(KO_FILE_PACKED);
        else if (IsText(value, "UNIX_SOFTLINK"))
        {
            if (IsUnix())
                m_styles.Set(KO_FILE_UNIX_SOFTLINK);
            else
                ReportIllegalOnOs("Styles");
        }
        else
        {
            for (const StyleName& style : kSetStyles)
                if (value == style.name)
                {
                    m_styles.Set(style.bit);
                    return true;
                }
            // Reached only when no table row matched, because a match returns from inside the
            // loop.
            ReportError("illegal value");
            return false;
        }
    }
    else if (IsText(name, "MacCreator"))
    {
        // The length is checked on the Macintosh only; elsewhere the call still returns true after
        // its report.
        if (!IsMacintosh())
            ReportIllegalOnOs("MacCreator");
        else if (value.Len() != 4)
        {
            ReportError("MacCreator must be 4 characters long (i.e. LUvr)");
            return false;
        }
        else
            m_macCreator = value;
    }
    else
        return KoObject::SetString(name, value);
    return true;
}

bool KoFile::SetInteger(const String& name, LONG value)
{
    if (IsText(name, "Size"))
        m_size = static_cast<ULONG>(value);
    else if (IsText(name, "Part"))
        m_part = value;
    else if (IsText(name, "UnixRights"))
    {
        // Off Unix the field stays 0 and the call still returns true.
        if (IsUnix())
            m_unixRights = value;
        else
            ReportIllegalOnOs("UnixRights");
    }
    else
        return KoObject::SetInteger(name, value);
    return true;
}

bool KoFile::SetId(const String& name, KoObject* value)
{
    if (IsText(name, "Dir"))
        return SetRef(m_dir, value, " is not a directory");
    if (IsText(name, "NetDir"))
        return SetRef(m_netDir, value, " is not a directory");
    if (IsText(name, "Carrier"))
        return SetRef(m_carrier, value, " is not a data carrier");
    if (IsText(name, "PartOf"))
        return SetRef(m_partOf, value, " is not a file");
    if (IsText(name, "Os2CreatorID") || IsText(name, "Os2EAFile"))
    {
        if (!IsOs2())
        {
            // Reported as illegal here, and then as no member at all.
            ReportIllegalOnOs(name.GetStr());
            return KoObject::SetId(name, value);
        }
        if (IsText(name, "Os2CreatorID"))
            return SetRef(m_os2Creator, value, " is not an OS/2 creator ");
        return SetRef(m_os2EAFile, value, " is not a file");
    }
    return KoObject::SetId(name, value);
}

bool KoFile::CheckMandatory()
{
    // The chain stops at the first requirement that fails. Part 0 means the file is no piece of
    // another, so only a nonzero Part, say 2, needs PartOf as well.
    return RequireString(m_name, "Name") && RequireRef(m_dir, "Dir") && RequireRef(m_carrier, "Carrier") &&
           (m_part == 0 || RequireRef(m_partOf, "PartOf"));
}

String KoFile::GetName()
{
    // Without a directory the separator still leads: the Name a.txt gives //a.txt.
    return (m_dir != nullptr ? m_dir->GetName() : String()) + "//" + m_name;
}
