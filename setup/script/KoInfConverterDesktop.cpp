// The INF sections about fonts, profiles, desktop objects, extended attributes and the registry.
#include "setup/script/KoDirectory.h"
#include "setup/script/KoFile.h"
#include "setup/script/KoFolder.h"
#include "setup/script/KoInfConverter.h"
#include "setup/script/KoInfFields.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoOs2Objects.h"
#include "setup/script/KoProfile.h"
#include "setup/script/KoRegistry.h"
#include "setup/script/KoScript.h"
#include "tools/fs/DirEntry.h"

#include <unordered_map>
#include <vector>

using koinf::As;
using koinf::BeginsWith;
using koinf::Erased;
using koinf::Extension;
using koinf::LeadingTrimmed;
using koinf::Token;
using koinf::Trimmed;
using koinf::WholeValue;
using koinf::WithoutBrackets;

namespace
{
// The last level of a path in capitals: the key of the program table.
String ProgramName(const String& path)
{
    // Directories are dropped and the extension stays, so "C:\bin\app.exe" gives "APP.EXE".
    return DirEntry(path).GetName().Upper();
}
} // namespace

// Fields 0 to 2 name the module, field 3 the font and field 4 the number of a file from pass 1:
// the value "0,2,0,Helv,17" joins FILE17 to MODULE2. A line that does not start with "font" ends
// the section, while one whose module or file is not found is passed over.
void KoInfConverter::ReadFonts()
{
    String line;
    while (SectionLine(line))
    {
        const String entry = Erased(line);
        if (!BeginsWith(entry, "font"))
            return;
        const String value = koinf::Value(entry);
        KoModule* module = FindModule(value);
        KoFile* file = FindFile(NormalizeName("FILE" + Token(value, 4, ',')));
        if (module == nullptr || file == nullptr)
            continue;
        if (Extension(file->GetFileName()) == "pfb")
        {
            // The present directory has to be saved as NetDir before the next line replaces Dir.
            SetRef(*file, "NetDir", file->GetDir());
            SetRef(*file, "Dir", FindObject(String("PREDEFINED_OSSYSTEMFONTDIR")));
        }
        else
        {
            file->SetString(String("Styles"), String("FONT"));
            file->SetString(String("FontName"), Token(value, 3, ','));
        }
        // The file may already be in this module's list, and it must not be entered twice.
        if (module->GetFiles().GetPos(file) == CONTAINER_ENTRY_NOTFOUND)
            module->SetId(String("Files"), file);
    }
}

// Fields 0 to 2 name the module, field 3 the identifier, field 4 the path and field 5 the kind.
// Each profile that the script accepts is also entered in m_profiles, which lets ReadPass2
// recognise the section with its entries later in the description.
void KoInfConverter::ReadProfiles()
{
    String line;
    while (SectionLine(line))
    {
        // The whole line goes to lower case, so the kinds below are compared in lower case, and
        // the profile's file name is stored that way too.
        const String entry = Erased(line.Lower());
        if (!BeginsWith(entry, "profile"))
            return;
        const String value = koinf::Value(entry);
        const String path = Token(value, 4, ',');
        if (path == "-")
            continue;
        KoModule* module = FindModule(value);
        String id = NormalizeName(Token(value, 3, ','));
        // The field can carry options after semicolons: "win.ini;x;nd" is normalised to
        // "WININI;X;ND", whose third part removes the module and whose first part, "WININI",
        // remains as the identifier. Normalising has made capitals of it, hence the Lower before
        // the comparison.
        if (id.GetTokenCount(';') > 1)
        {
            if (Token(id, 2, ';').Lower() == "nd")
                module = nullptr;
            id = Token(id, 0, ';');
        }
        const DirEntry file{path};
        KoProfile* profile = new KoProfile(id, m_builder);
        profile->SetString(String("Name"), file.GetName());
        SetRef(*profile, "ModuleID", module);
        SetRef(*profile, "Dir", GetDirectory(file.GetPath().GetFull()));
        // For "ossystem" the directory set just above is replaced by the predefined one. The
        // directory objects that GetDirectory made for the path stay in the script.
        const String kind = Token(value, 5, ',');
        if (kind == "progpath")
            profile->SetString(String("Styles"), String("NETWORK"));
        else if (kind == "ossystem")
            SetRef(*profile, "Dir", FindObject(String("PREDEFINED_OSDIR")));
        // The table only tells that a section of this name holds the profile's entries.
        if (Insert(profile))
            m_profiles.Insert(id, reinterpret_cast<void*>(1));
    }
}

// The identifier comes normalised from ReadPass2, in the form under which ReadProfiles inserted
// the profile. Fields 0 to 2 name the module, field 3 the section, field 4 the key, and what
// follows is the value.
void KoInfConverter::ReadProfileSection(const String& profileId)
{
    KoProfile* profile = As<KoProfile>(FindObject(profileId));
    const bool installInfo = profileId == "VERSIONSKONTROLLE";
    // Serves as both the identifier's suffix and the Order, giving WININI1, WININI2 and so on. A
    // line passed over for want of a module uses up no number, so the order has no gap there.
    LONG n = 1;
    String line;
    while (FormLine(line, "Line"))
    {
        const String value = WholeValue(line);
        KoModule* module = FindModule(value);
        // An entry assigned to a module without a parent, such as the root, follows the profile's
        // own module if it has one, so that it is installed together with its profile.
        if (module != nullptr && module->GetParent() == nullptr && profile != nullptr &&
            profile->GetModule() != nullptr)
            module = profile->GetModule();
        if (module == nullptr || profile == nullptr)
            continue;
        KoProfileItem* item = new KoProfileItem(profileId + String(n), m_builder);
        SetRef(*item, "ModuleID", module);
        SetRef(*item, "ProfileID", profile);
        item->SetString(String("Section"), Trimmed(Token(value, 3, ',')));
        item->SetInteger(String("Order"), n);
        item->SetString(String("Key"), Trimmed(Token(value, 4, ',')));
        // Taken as the whole rest of the line, since Token would cut a value at its first comma.
        item->SetString(String("Value"), Trimmed(koinf::AfterField(value, 4)));
        if (installInfo)
            item->SetString(String("Styles"), String("INSTALL_INFO"));
        Insert(item);
        ++n;
    }
}

// Field 3 is the group, field 4 the title and field 5 the program's path, of which only the file
// name is used to find the file that pass 1 registered. Without such a file the line creates
// neither a folder nor an item.
void KoInfConverter::ReadProgman()
{
    String line;
    while (FormLine(line, "Line"))
    {
        const String value = koinf::Value(line);
        KoModule* module = FindModule(value);
        const String group = Token(value, 3, ',');
        const String title = LeadingTrimmed(Token(value, 4, ','));
        KoFile* program = FindProgram(ProgramName(Token(value, 5, ',')));
        if (program == nullptr)
            continue;
        KoFolder* folder;
        // The autostart group maps to the predefined folder, which keeps its own name; other
        // groups get a folder under their normalised name.
        if (group.ICompare("Autostart") == 0)
            folder = As<KoFolder>(FindObject(String("PREDEFINED_AUTOSTART")));
        else
        {
            folder = GetFolder(NormalizeName(group));
            if (folder != nullptr)
                folder->SetString(String("Name"), group);
        }
        // The folder's identifier is part of the item's, so that equal titles in different groups
        // stay apart: "MYTOOLS" and "Read Me" give "MYTOOLSREADME".
        const String folderId = folder != nullptr ? folder->GetId() : NormalizeName(group);
        KoFolderItem* item = new KoFolderItem(NormalizeName(folderId + title), m_builder);
        item->SetString(String("Name"), title);
        SetRef(*item, "FolderID", folder);
        SetRef(*item, "ModuleID", module);
        SetRef(*item, "FileID", program);
        Insert(item);
    }
}

// Field 4 is the folder's identifier in brackets, field 5 its visible name. ReadObjects asks for
// folders by the same form of identifier, so whichever section comes first creates the folder and
// this one completes it.
void KoInfConverter::ReadFolder()
{
    String line;
    while (FormLine(line, "Line"))
    {
        const String value = koinf::Value(line);
        const String os2Id = WithoutBrackets(Token(value, 4, ','));
        KoFolder* folder = GetFolder(os2Id);
        // From the second line on, GetIconFile returns the objects made for the first, so the
        // folders share one pair of icon files.
        KoObject* closeIcon = GetIconFile(String("FOLDER0_ICO"), String("folder0.ico"));
        KoObject* openIcon = GetIconFile(String("FOLDER1_ICO"), String("folder1.ico"));
        if (folder == nullptr)
            continue;
        folder->SetString(String("Os2ID"), os2Id);
        folder->SetString(String("Name"), Token(value, 5, ','));
        SetRef(*folder, "Os2CloseIcon", closeIcon);
        SetRef(*folder, "Os2OpenIcon", openIcon);
    }
}

// The class is inserted under its name in capitals, the form in which ReadObjects and
// ReadTemplates look it up. This section therefore has to come before those two, or their class
// references stay unset.
void KoInfConverter::ReadWps()
{
    String line;
    while (FormLine(line, "Line"))
    {
        const String value = LeadingTrimmed(koinf::Value(line));
        const String name = Token(value, 5, ',');
        KoOs2Class* os2Class = new KoOs2Class(name.Upper(), m_builder);
        SetRef(*os2Class, "ModuleID", FindModule(value));
        os2Class->SetString(String("Name"), name);
        // Field 4 goes into the lookup without ProgramName, so it has to be a bare file name and
        // not a path.
        SetRef(*os2Class, "DLL", FindProgram(Token(value, 4, ',').Upper()));
        Insert(os2Class);
    }
}

// Fields 3 to 5 are lists with semicolons. From "<GRP>;Editor", "<EDIT>;WPProgram;<WP_START>" and
// "C:\BIN\EDIT.EXE" come the item FI_EDIT titled "Editor" in folder GRP, running EDIT.EXE, and a
// shadow FI_EDIT2 in the autostart folder. After the lines, one more item for the setup program is
// added.
void KoInfConverter::ReadObjects()
{
    String lastFolderId;
    String line;
    while (FormLine(line, "Line"))
    {
        const String value = WholeValue(line);
        KoModule* module = FindModule(value);
        const String place = Token(value, 3, ',');
        const String object = Token(value, 4, ',');
        const String folderId = WithoutBrackets(Token(place, 0, ';'));
        const String title = Token(place, 1, ';');
        const String itemId = "FI_" + WithoutBrackets(Erased(Token(object, 0, ';')));
        // Classes from [wps] are found by their name in capitals, but the predefined program class
        // has an identifier of its own and has to be translated.
        String className = Token(object, 1, ';').Upper();
        if (className == "WPPROGRAM")
            className = String("PREDEFINED_OS2_PROGRAMCLASS");
        const String program = ProgramName(Erased(Token(Token(value, 5, ','), 0, ';')));
        // Kept past the loop because the setup item goes into the folder of the last line.
        lastFolderId = folderId;

        KoFolderItem* item = new KoFolderItem(itemId, m_builder);
        SetRef(*item, "ModuleID", module);
        item->SetString(String("Name"), title);
        SetRef(*item, "FolderID", GetFolder(folderId));
        SetRef(*item, "FileID", FindProgram(program));
        item->SetString(String("Os2ID"), itemId);
        SetRef(*item, "Os2ClassID", FindObject(className));

        // Each call of Setting reports here whether its setting occurs in the line, so the flag
        // must be tested before the next call.
        bool present = false;
        const String filter = koinf::Setting(value, "ASSOCFILTER=", present);
        if (present)
            item->SetString(String("Os2Filters"), filter);
        const String type = koinf::Setting(value, "ASSOCTYPE=", present);
        if (present)
        {
            // ReadEa builds the same identifier from the type to find this creator again.
            const String creatorId = NormalizeName("CREATOR_" + type);
            KoOs2Creator* creator = new KoOs2Creator(creatorId, m_builder);
            creator->SetString(String("Name"), type);
            const USHORT iconPos = value.Search("ICONFILE=");
            if (iconPos != STRING_NOTFOUND)
            {
                // "ICONFILE=" has 9 characters. The icon is the part behind the first backslash,
                // so "X\APP.ICO" gives "APP.ICO"; without a backslash the creator gets no icon.
                const String icon = Token(value.Copy(iconPos + 9), 1, '\\');
                if (icon.Len() != 0)
                {
                    creator->SetString(String("Icon"), icon);
                    SetRef(*creator, "IconDir", GetDirectory(String("WORKPATH")));
                }
            }
            // A creator of the same type made before keeps its place and serves this item too.
            Insert(creator);
            // Looked up again instead of using the pointer, which is dead if Insert refused the
            // creator.
            SetRef(*item, "Os2CreatorID", FindObject(creatorId));
        }
        // The item goes in before its shadow, so that the shadow refers to the item that the
        // script holds under this identifier.
        Insert(item);
        if (Token(object, 2, ';') == "<WP_START>")
        {
            KoFolderItem* shadow = new KoFolderItem(itemId + "2", m_builder);
            shadow->SetString(String("Os2ID"), itemId + "2");
            SetRef(*shadow, "ModuleID", module);
            shadow->SetString(String("Name"), title);
            SetRef(*shadow, "FolderID", FindObject(String("PREDEFINED_AUTOSTART")));
            // The lookup is needed for the same reason: item no longer exists if the script
            // refused it.
            SetRef(*shadow, "Os2ReferenceID", FindObject(itemId));
            Insert(shadow);
        }
    }
    KoFolderItem* setup = new KoFolderItem(String("SETUP_FOLDERITEM"), m_builder);
    SetRef(*setup, "ModuleID", FindModule(String("99,99,99")));
    setup->SetString(String("Name"), String("Setup"));
    SetRef(*setup, "FolderID", GetFolder(lastFolderId));
    SetRef(*setup, "FileID", FindObject(String("SETUP_ZIP")));
    setup->SetString(String("Os2ID"), String("Setup2Beta"));
    SetRef(*setup, "Os2ClassID", FindObject(String("PREDEFINED_OS2_PROGRAMCLASS")));
    Insert(setup);
}

// Field 4 holds the template's identifier in brackets and its class, field 5 the icon's file name.
// The class is searched by its name in capitals, as ReadWps stores it.
void KoInfConverter::ReadTemplates()
{
    String line;
    while (FormLine(line, "Line"))
    {
        const String value = WholeValue(line);
        KoModule* module = FindModule(value);
        if (module == nullptr)
            continue;
        const String object = Token(value, 4, ',');
        const String templateId = WithoutBrackets(Token(object, 0, ';'));
        const String className = Token(object, 1, ';').Upper();
        const String iconName = Token(value, 5, ',');
        // The icon file exists before the template refers to it; templates sharing an icon
        // share its file.
        KoObject* icon = GetIconFile(NormalizeName(iconName), iconName);

        KoOs2Template* os2Template = new KoOs2Template(templateId, m_builder);
        SetRef(*os2Template, "Os2ClassID", FindObject(className));
        os2Template->SetString(String("ID"), templateId);
        SetRef(*os2Template, "Icon", icon);
        // Insert has to stand first in the condition: if it fails, the template is destroyed and
        // must not be passed to GetPos. The second test keeps the module from listing a template
        // twice.
        if (Insert(os2Template) && module->GetOs2Templates().GetPos(os2Template) == CONTAINER_ENTRY_NOTFOUND)
            module->AddOs2Template(os2Template);
    }
}

// Field 0 is a type and the others are file numbers: "Text,3,7" gives FILE3 and FILE7 the creator
// CREATOR_TEXT. The creators come from the ASSOCTYPE settings in [objects], so that section must
// be read earlier; a type without a creator is passed over, as is a number without a file.
void KoInfConverter::ReadEa()
{
    String line;
    while (FormLine(line, "line"))
    {
        const String value = WholeValue(line);
        KoObject* creator = FindObject(NormalizeName("CREATOR_" + Token(value, 0, ',')));
        if (creator == nullptr)
            continue;
        const USHORT count = value.GetTokenCount(',');
        for (USHORT i = 1; i < count; ++i)
            if (KoFile* file = FindFile("FILE" + Erased(Token(value, i, ','))))
                file->SetId(String("Os2CreatorID"), creator);
    }
}

// Field 4 is matched as a bare file name in capitals against the programs of pass 1; field 5
// becomes the creator code of the file found.
void KoInfConverter::ReadApplication()
{
    String line;
    while (FormLine(line, "Line"))
    {
        const String value = WholeValue(line);
        if (KoFile* file = FindProgram(Token(value, 4, ',').Upper()))
            file->SetString(String("MacCreator"), Token(value, 5, ','));
    }
}

// Field 3 is the key path, with an optional value name behind "##", and the rest of the line is
// the value, commas included. Entries of the root module written as "99,99,99" are styled
// DONT_DELETE, the others DELETE_ALL.
void KoInfConverter::ReadRegistrationDatabase()
{
    String line;
    while (FormLine(line, "Line"))
    {
        const String value = koinf::Value(line);
        KoModule* module = FindModule(value);
        const bool rootEntry = BeginsWith(Erased(value), "99,99,99");
        String keyPath = Trimmed(Token(value, 3, ','));
        const String registryValue = Trimmed(koinf::AfterField(value, 3));
        String valueName;
        const USHORT hashes = keyPath.Search("##");
        if (hashes != STRING_NOTFOUND)
        {
            // The name is copied before the path is cut at the marks:
            // "HKEY_CLASSES_ROOT\.abc##Icon" leaves "Icon" here and ".abc" as the subkey once the
            // root is removed.
            valueName = keyPath.Copy(hashes + 2);
            keyPath.Erase(hashes);
        }
        KoObject* root;
        // The root becomes the parent object, so its name leaves the path together with one
        // backslash: 17 + 1 characters for HKEY_CLASSES_ROOT, 18 + 1 for HKEY_LOCAL_MACHINE.
        if (BeginsWith(keyPath, "HKEY_CLASSES_ROOT"))
        {
            root = FindObject(String("PREDEFINED_HKEY_CLASSES_ROOT"));
            keyPath.Erase(0, 18);
        }
        else
        {
            root = FindObject(String("PREDEFINED_HKEY_LOCAL_MACHINE"));
            keyPath.Erase(0, 19);
        }
        // Numbered on across every section of both files, so that the entries of "reg.inf"
        // and of a second section keep identifiers of their own.
        KoRegistryItem* item = new KoRegistryItem(NextFreeId("RI", m_nextRegistryItem), m_builder);
        SetRef(*item, "ParentID", root);
        SetRef(*item, "ModuleID", module);
        item->SetString(String("Subkey"), keyPath);
        item->SetString(String("Name"), valueName);
        item->SetString(String("Value"), registryValue);
        item->SetString(String("Styles"), String(rootEntry ? "DONT_DELETE" : "DELETE_ALL"));
        Insert(item);
    }
}

// The lines are joined into one list, "A,B" and "C" becoming "A,B,C". The list is a member because
// ReadClsidKeys uses it in a later section, and it goes on growing with further sections.
void KoInfConverter::ReadClsidSection()
{
    String line;
    while (FormLine(line, "Line"))
    {
        if (m_clsidList.Len() != 0)
            m_clsidList += ',';
        m_clsidList += koinf::Value(line);
    }
}

// Creates one registry area for each pair of a line, which gives the source and target key, and a
// subkey of the list. The list must be complete by then, so [clsid-section] has to come before
// this section.
void KoInfConverter::ReadClsidKeys()
{
    KoModule* module = FindModule(String("99,99,99"));
    // The list is split once; asking for each entry by its number would walk the list again.
    std::vector<String> subkeys;
    subkeys.reserve(m_clsidList.GetTokenCount(','));
    // GetToken moves index on to the next entry, and the number of entries ends the loop.
    for (USHORT index = 0, count = m_clsidList.GetTokenCount(','); subkeys.size() < count;)
        subkeys.push_back(m_clsidList.GetToken(0, ',', index));
    // Numbers found taken, each with the first number after it that may be free: the numbers of
    // long lists overlap those of the next line, which must not probe the same run again.
    std::unordered_map<ULONG, ULONG> taken;
    // Follows the known links from number to a candidate, lets NextFreeId probe from there, and
    // then points every number it passed straight at the result. This relies on identifiers
    // staying taken once they are in the script.
    auto nextFree = [&](ULONG number, ULONG& found)
    {
        std::vector<ULONG> path;
        for (auto it = taken.find(number); it != taken.end(); it = taken.find(number))
        {
            path.push_back(number);
            number = it->second;
        }
        ULONG probe = number;
        const String id = NextFreeId("RA", probe);
        // NextFreeId leaves probe one past the number it chose.
        found = probe - 1;
        // These numbers were probed and found taken, for example by an earlier section, whose
        // links are gone because the map is local to one call.
        for (ULONG n = number; n < found; ++n)
            taken[n] = found;
        for (ULONG n : path)
            taken[n] = found;
        return id;
    };
    ULONG lineNo = 1;
    String line;
    while (FormLine(line, "Line"))
    {
        const String value = koinf::Value(line);
        const String fromKey = Token(value, 0, ',');
        const String toKey = Token(value, 1, ',');
        for (std::size_t i = 0; i < subkeys.size(); ++i)
        {
            // A list of ten entries or more, or a second section, would repeat identifiers;
            // the next free number keeps every area.
            ULONG number = 0;
            KoRegistryArea* area = new KoRegistryArea(nextFree(lineNo * 10 + ULONG(i), number), m_builder);
            SetRef(*area, "ModuleID", module);
            area->SetString(String("Subkey"), subkeys[i]);
            area->SetString(String("FromKey"), fromKey);
            area->SetString(String("ToKey"), toKey);
            // A number is marked only if its area went in; a refused one leaves the identifier
            // free for the next.
            if (Insert(area))
                taken[number] = number + 1;
        }
        ++lineNo;
    }
}
