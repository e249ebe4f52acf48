/*
 * Turns the parser's callbacks into script objects: BeginObject builds one, the property callbacks
 * fill it, and EndObject checks it and hands it to the KoScript. Until then the builder owns it
 * through m_current; afterwards the script does, unless it refuses the object, which is then
 * discarded. BeginProperty sets the name and index under which the following values are passed on.
 * Identifiers are looked up the moment they are read, so an object must stand in the text before
 * its first use, and Parse inserts the predefined ones before reading anything.
 */
#include "setup/script/KoScriptBuilder.h"

#include "setup/script/KoDataCarrier.h"
#include "setup/script/KoDirectory.h"
#include "setup/script/KoFile.h"
#include "setup/script/KoFolder.h"
#include "setup/script/KoInstallation.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoOs2Objects.h"
#include "setup/script/KoProcedure.h"
#include "setup/script/KoProfile.h"
#include "setup/script/KoRegistry.h"
#include "setup/script/KoScript.h"
#include "setup/script/KoUnixHardLink.h"
#include "setup/services/Os2Services.h"

#include <cstdint>

namespace
{
// Each stands for its own text; inserted in this order.
const char* const kConstants[] = {
    "NULL",
    "YES",
    "NO",
    "NETWORK",
    "WORKSTATION",
    "STANDALONE",
    "OS2_MODIFY_PATH",
    "WIN_REQUIRES_SHARE",
    "ARCHIVE",
    "PACKED",
    "UNPACKED",
    "FONT",
    "CHECK_VERSION",
    "DELETE_ALL",
    "DELETE_ONLY",
    "DONT_DELETE",
    "DONT_OVERWRITE",
    "OVERWRITE_ONLY",
    "UNIX_SOFTLINK",
    "INSTALL_INFO",
    "HEX_VALUE",
    "DISKETTE",
    "CD",
    "INSTALL",
    "UNINSTALL",
    "README",
    "KEEP_OLD_VERSION",
    "OLD_VERSION_REQUIRED",
};

// The platform constants of other systems' builds all stand for NO.
const char* const kPlatformConstants[] = {
    "YES_IF_SINIX_MIPS",  "YES_IF_SOLARIS_SPARC", "YES_IF_SOLARIS_X86",
    "YES_IF_HPUX_HP9000", "YES_IF_AIX_RS6000",    "YES_IF_LINUX_X86",
};
// The index in kConstants of the text NO.
constexpr size_t kNoIndex = 2;
// A constant added to the list needs this number and the size of m_constantTexts raised together,
// and kNoIndex moved if it goes in before NO.
static_assert(sizeof kConstants / sizeof kConstants[0] == 28,
              "m_constantTexts holds one String per constant");

// Each root becomes an object named with PREDEFINED_ in front, so that a script can write
// PD_HKEY_USERS for the object PREDEFINED_HKEY_USERS.
const char* const kRegistryRoots[] = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE",
    "HKEY_USERS",        "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA",
};

} // namespace

KoScriptBuilder::KoScriptBuilder(LuStream& script, LONG os, LONG language)
    : KoParser(script), m_language(language), m_os(os), m_constants(100, false, 0.8, 2.0)
{
    for (size_t i = 0; i < sizeof kConstants / sizeof kConstants[0]; ++i)
    {
        m_constantTexts[i] = String(kConstants[i]);
        // The table keeps the address of the String, so the entries of m_constantTexts must stay
        // in place as long as the table is used.
        m_constants.Insert(m_constantTexts[i], &m_constantTexts[i]);
    }
    for (const char* name : kPlatformConstants)
        m_constants.Insert(String(name), &m_constantTexts[kNoIndex]);
}

// Needs no builder, so it searches the arrays instead of m_constants; both must cover the same
// names. KoScriptWriter encodes an identifier that matches one, so that it cannot be read back as
// a constant.
bool KoScriptBuilder::IsConstantName(const String& name)
{
    for (const char* constant : kConstants)
        if (name == constant)
            return true;
    for (const char* constant : kPlatformConstants)
        if (name == constant)
            return true;
    return false;
}

KoScriptBuilder::~KoScriptBuilder()
{
    // An object begun but never ended is still the builder's. Discarding it goes through the
    // script, which must therefore outlive the builder in that case.
    if (m_current != nullptr)
        Discard(m_current);
}

bool KoScriptBuilder::Parse(KoScript& script, LONG maxRecoveries)
{
    m_script = &script;
    m_failed = false;
    CreatePredefinedObjects(script);
    LONG recoveries = 0;
    if (!ParseObjects())
    {
        for (;;)
        {
            ++recoveries;
            if (IsSyntaxError())
            {
                SkipToEnd();
                // The half-read object is finished and inserted like any other.
                if (m_current != nullptr)
                    EndObject();
            }
            ResetError();
            // The count is tested before reading on: with maxRecoveries 3 the third failure is
            // still cleaned up but the text after it stays unread, and with 0 or 1 the first
            // failure ends the reading.
            if (recoveries >= maxRecoveries || ParseObjects())
                break;
        }
    }
    // Has to wait for the whole text, since a module further down may still list a file.
    script.AdoptOrphanFiles();
    // A recovered parse still gives false, even when the rest of the text was read without
    // trouble.
    return recoveries == 0 && !m_failed;
}

void KoScriptBuilder::CreatePredefinedObjects(KoScript& script)
{
    if (m_os == KO_OS_WINDOWS || m_os == KO_OS_OS2)
    {
        KoFolder* autostart = new KoFolder(String("PREDEFINED_AUTOSTART"), this, true);
        autostart->SetString(String("Os2ID"), String("WP_START"));
        // In a script that already has this identifier the existing object stays and the new one
        // is dropped without a report; the same holds for the other predefined objects below.
        if (!script.Insert(autostart, this))
            delete autostart;
    }
    if (m_os == KO_OS_OS2)
    {
        KoOs2Class* program = new KoOs2Class(String("PREDEFINED_OS2_PROGRAMCLASS"), this, true);
        program->SetString(String("Name"), String("WPProgram"));
        if (!script.Insert(program, this))
            delete program;
    }
    struct PredefinedDir
    {
        const char* id;
        bool system;
    };
    const PredefinedDir dirs[] = {
        {"PREDEFINED_OSDIR", true},    {"PREDEFINED_OSSYSTEMDIR", true}, {"PREDEFINED_OSSYSTEMFONTDIR", true},
        {"PREDEFINED_PROGDIR", false}, {"PREDEFINED_WORKDIR", false},
    };
    // Runs parallel to dirs: entry i is the host name of directory i, so both lists must change
    // together.
    const String hostNames[] = {Os2GetOsDir(), Os2GetSystemDir(), Os2GetFontDir(), String("."), String(".")};
    for (size_t i = 0; i < sizeof dirs / sizeof dirs[0]; ++i)
    {
        KoDirectory* dir = new KoDirectory(String(dirs[i].id), this, true, dirs[i].system);
        if (!script.Insert(dir, this))
        {
            delete dir;
            continue;
        }
        dir->SetString(String("HostName"), hostNames[i]);
        // Index 4 is PREDEFINED_WORKDIR; a row put in before it shifts this number.
        if (i == 4)
            dir->SetString(String("Styles"), String("WORKSTATION"));
    }
    // The registry roots exist for every system, so that an installed script with registry
    // entries reads back wherever it is read.
    for (const char* root : kRegistryRoots)
    {
        KoRegistryItem* item = new KoRegistryItem(String("PREDEFINED_") + root, this, true);
        item->SetRootKeyName(String(root));
        if (!script.Insert(item, this))
            delete item;
    }
}

void KoScriptBuilder::ReportError(const String& text)
{
    static const String head("error:");
    // Set here and not in Error, so that Parse gives false for a report even though reading goes
    // on.
    m_failed = true;
    Error(GetLine(), head, text);
}

// Leaves m_failed alone, and the head makes Error drop the text, so a warning affects neither the
// result nor the display.
void KoScriptBuilder::ReportWarning(const String& text)
{
    static const String head("warning:");
    Error(GetLine(), head, text);
}

void KoScriptBuilder::BeginObject(KoTokenKind kind, const String& id)
{
    // The parser finishes every object it begins; one left over is not inserted.
    if (m_current != nullptr)
        Discard(m_current);
    m_current = nullptr;
    m_expected = nullptr;
    LONG requiredOs = 0;
    const char* wrongOs = nullptr;
    // A kind bound to one system is still built on another, with only a warning. A kind not listed
    // leaves m_current null; its properties are then ignored and EndObject does nothing.
    switch (kind)
    {
    case KoTokenKind::Module:
        m_current = new KoModule(id, this);
        break;
    case KoTokenKind::Directory:
        m_current = new KoDirectory(id, this);
        break;
    case KoTokenKind::File:
        m_current = new KoFile(id, this);
        break;
    case KoTokenKind::DataCarrier:
        m_current = new KoDataCarrier(id, this);
        break;
    case KoTokenKind::Folder:
        m_current = new KoFolder(id, this);
        break;
    case KoTokenKind::FolderItem:
        m_current = new KoFolderItem(id, this);
        break;
    case KoTokenKind::Profile:
        m_current = new KoProfile(id, this);
        break;
    case KoTokenKind::ProfileItem:
        m_current = new KoProfileItem(id, this);
        break;
    case KoTokenKind::Procedure:
        m_current = new KoProcedure(id, this);
        break;
    case KoTokenKind::RegistryItem:
        m_current = new KoRegistryItem(id, this);
        requiredOs = KO_OS_WINDOWS;
        wrongOs = "wrong operating system for <RegistryItem>";
        break;
    case KoTokenKind::RegistryArea:
        m_current = new KoRegistryArea(id, this);
        requiredOs = KO_OS_WINDOWS;
        wrongOs = "wrong operating system for <RegistryArea>";
        break;
    case KoTokenKind::Os2Creator:
        m_current = new KoOs2Creator(id, this);
        requiredOs = KO_OS_OS2;
        wrongOs = "wrong operating system for <Os2Creater>";
        break;
    case KoTokenKind::Os2Template:
        m_current = new KoOs2Template(id, this);
        requiredOs = KO_OS_OS2;
        wrongOs = "wrong operating system for <Os2Template>";
        break;
    case KoTokenKind::Os2Class:
        m_current = new KoOs2Class(id, this);
        requiredOs = KO_OS_OS2;
        wrongOs = "wrong operating system for <Os2Class>";
        break;
    case KoTokenKind::UnixHardLink:
        m_current = new KoUnixHardLink(id, this);
        requiredOs = KO_OS_UNIX;
        wrongOs = "wrong operating system for <UnixHardLink>";
        break;
    case KoTokenKind::Installation:
        m_current = new KoInstallation(id, this);
        break;
    default:
        break;
    }
    if (wrongOs != nullptr && m_os != requiredOs)
        ReportWarning(String(wrongOs));
    // The object is inserted at its End, after its properties: its table places are read in
    // the meantime.
    if (m_script != nullptr && m_current != nullptr)
    {
        // The hashes hold for this identifier only, so m_expected remembers which object they
        // belong to and EndObject passes them on for no other.
        m_expectedHashes = m_script->Expect(id);
        m_expected = m_current;
    }
}

void KoScriptBuilder::EndObject()
{
    KoObject* object = m_current;
    // Ownership leaves the builder before the insert; otherwise the destructor or the next
    // BeginObject would destroy an object that the script owns.
    m_current = nullptr;
    // The object's identifier is the one the script was told when it is the object expected.
    const bool expected = object != nullptr && object == m_expected;
    m_expected = nullptr;
    if (object == nullptr)
        return;
    // Reports are the check's only effect; the object is inserted either way.
    object->CheckMandatory();
    if (m_script == nullptr)
        delete object;
    else if (!m_script->Insert(object, this, expected ? &m_expectedHashes : nullptr))
    {
        // The report comes before Discard, because it reads the identifier from the object.
        ReportError("duplicate identifier <" + object->GetId() + ">");
        Discard(object);
    }
}

void KoScriptBuilder::Discard(KoObject* object)
{
    // Modules hold plain pointers to their members, so the object must leave their lists before it
    // is deleted.
    if (m_script != nullptr)
        m_script->Unlink(object);
    // The files it listed no longer count it as an owner, so that the root can adopt them.
    if (object->IsA(&KoModule::CreateType))
    {
        Container& files = static_cast<KoModule*>(object)->GetFiles();
        for (ULONG i = 0; i < files.Count(); ++i)
            static_cast<KoFile*>(files.GetObject(i))->DecOwnerCount();
    }
    delete object;
}

void KoScriptBuilder::BeginProperty(const String& name, LONG index)
{
    const auto address = reinterpret_cast<std::uintptr_t>(name.GetStr());
    // The low three address bits are dropped, and the top 7 bits of the product pick one of the
    // 128 slots, so the index cannot leave the array. Two names that meet in one slot merely
    // replace each other.
    String& slot = m_propertyNames[((address >> 3) * 0x9E3779B97F4A7C15ull) >> (64 - kPropertyNameBits)];
    // A slot holding the same buffer holds the same text: the slot's share keeps it unchanged.
    if (slot.GetStr() != name.GetStr())
        slot = name;
    // Points into the slot, which is stable until the next BeginProperty may overwrite it; the
    // value callbacks in between read it.
    m_propertyName = &slot;
    m_propertyIndex = index;
}

void KoScriptBuilder::SetInteger(LONG value)
{
    // A value for another language is dropped silently: with builder language 49, index 0 and 49
    // pass and index 1 does not.
    if (m_current != nullptr && IsLanguageSelected())
        m_current->SetInteger(*m_propertyName, value);
}

void KoScriptBuilder::SetString(const String& value)
{
    if (m_current != nullptr && IsLanguageSelected())
        m_current->SetString(*m_propertyName, value);
}

void KoScriptBuilder::SetIdentifier(const String& value)
{
    // Tested before the lookup, so that an unknown identifier in another language's property is
    // not reported.
    if (m_current == nullptr || !IsLanguageSelected())
        return;
    KoObject* object = m_script != nullptr ? m_script->Find(value) : nullptr;
    // Only tried when no object has the name as written: PD_PROGDIR loses its first three
    // characters and is looked up as PREDEFINED_PROGDIR.
    if (object == nullptr && m_script != nullptr && value.Len() > 3 && value.Compare("PD_", 3) == 0)
        object = m_script->Find("PREDEFINED_" + value.Copy(3));
    // NULL reaches the object as a null reference, before the constant of the same name is
    // considered; an object really called NULL would win.
    if (object != nullptr || IsText(value, "NULL"))
    {
        m_current->SetId(*m_propertyName, object);
        return;
    }
    // Objects take precedence over constants. YES_IF_LINUX_X86, for one, arrives at the object as
    // the string NO.
    if (const String* text = static_cast<const String*>(m_constants.Find(value)))
    {
        SetString(*text);
        return;
    }
    // The property stays unset and reading goes on, but the parse counts as failed.
    ReportError("unknown identifier " + value);
}

void KoScriptBuilder::ListInteger(LONG value)
{
    // Each list entry is one more setting of the same property, so a list of three calls the
    // object's setter three times and the object has to collect them.
    SetInteger(value);
}

void KoScriptBuilder::ListString(const String& value)
{
    SetString(value);
}

void KoScriptBuilder::ListIdentifier(const String& value)
{
    SetIdentifier(value);
}

void KoScriptBuilder::Error(LONG line, const String& head, const String& text)
{
    // 0xFFFF is the search's answer for not found. The parser's own reports pass through this
    // filter too, not just those of ReportWarning.
    if (head.Search("warning") != 0xFFFF)
        return;
    KoParser::Error(line, head, text);
}
