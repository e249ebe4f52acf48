// The INF sections about the installation, disks, files, directories and modules.
#include "setup/script/KoDataCarrier.h"
#include "setup/script/KoDirectory.h"
#include "setup/script/KoFile.h"
#include "setup/script/KoInfConverter.h"
#include "setup/script/KoInfFields.h"
#include "setup/script/KoInstallation.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoScript.h"
#include "tools/fs/DirEntry.h"

using koinf::As;
using koinf::BeginsWith;
using koinf::Erased;
using koinf::Extension;
using koinf::Token;
using koinf::Trimmed;

namespace
{
// One row per type letter. The style slots are filled from the front and padded with nullptr,
// which the reader skips, so a row can hold at most three styles.
struct TypeStyles
{
    char letter;
    const char* styles[3];
};

// A letter with no row here, the empty type included, adds no style. The letter c has no row
// because ReadFiles handles it apart.
const TypeStyles kTypeStyles[] = {
    {'p', {"PACKED", nullptr, nullptr}},
    {'x', {"PACKED", "DONT_DELETE", nullptr}},
    {'y', {"DONT_DELETE", nullptr, nullptr}},
    {'f', {"PACKED", "DONT_DELETE", "CHECK_VERSION"}},
    {'g', {"DONT_DELETE", "CHECK_VERSION", nullptr}},
    {'a', {"PACKED", "DONT_DELETE", "DONT_OVERWRITE"}},
    {'b', {"DONT_DELETE", "DONT_OVERWRITE", nullptr}},
};

// Ends the reading loops: the first line without "=" stops a list even if more lines follow in the
// section, and that line is already consumed.
bool HasEquals(const String& line)
{
    return line.Search('=') != STRING_NOTFOUND;
}

} // namespace

// Collects the settings on one object and inserts it after the loop, so an empty section still
// yields an installation. Keys are compared in small letters and may come in any order; unknown
// keys are passed over.
void KoInfConverter::ReadProgram()
{
    KoInstallation* installation = new KoInstallation(String("INSTALLATION"), m_builder);
    bool modifyPath = true;
    String line;
    while (SectionLine(line) && HasEquals(line))
    {
        // Not trimmed: a blank before the "=" makes the key match nothing.
        const String key = koinf::Key(line).Lower();
        const String value = Trimmed(koinf::Value(line));
        if (key == "name")
            CreateRootModule(value);
        else if (key == "installpath")
            installation->SetString(String("DefaultDestPath"), value);
        else if (key == "updatefor")
            installation->SetString(String("UpdateFor"), value);
        else if (key == "upgradefor")
            installation->SetString(String("UpgradeFor"), value);
        else if (key == "forceoverwrite")
        {
            // Just the exact text 1 switches this on; a value such as yes or 01 leaves the setting
            // untouched. The two keys below follow the same rule.
            if (value == "1")
                installation->SetString(String("ForceOverwrite"), String("YES"));
        }
        else if (key == "keepoldversion")
        {
            if (value == "1")
                installation->SetString(String("Styles"), String("KEEP_OLD_VERSION"));
        }
        else if (key == "nolibpath")
        {
            if (value == "1")
                modifyPath = false;
        }
    }
    // Decided after the loop because nolibpath may stand on any line. Without that key the path
    // style is requested by default.
    if (modifyPath)
        installation->SetString(String("Styles"), String("OS2_MODIFY_PATH"));
    Insert(installation);
}

// ReadProgMod looks up ROOT as the parent of its modules, so the name line must have been read
// before the module sections.
void KoInfConverter::CreateRootModule(const String& name)
{
    KoModule* root = new KoModule(String("ROOT"), m_builder);
    root->SetString(String("Default"), String("YES"));
    root->SetString(String("Name"), name);
    Insert(root);
}

// The disks must exist before ReadFiles runs, since it finds each carrier by the DISK id made
// here.
void KoInfConverter::ReadDisks()
{
    String line;
    while (SectionLine(line) && HasEquals(line))
    {
        const String id = NormalizeName(koinf::Key(line));
        KoDataCarrier* disk = new KoDataCarrier(id, m_builder);
        disk->SetString(String("Name"), koinf::Value(line));
        // The number is what follows the four letters of the id: DISK2 gives 2.
        disk->SetInteger(String("DiskNo"), LONG(id.Copy(4)));
        Insert(disk);
    }
}

// The comma fields of a line are destination path, disk number, type, packed path, size, date and
// time. A field that is absent reads as empty text. The files must be in place before the readers
// that look them up by number, such as ReadCopy, ReadSystem and AddFilesToModule.
void KoInfConverter::ReadFiles()
{
    String line;
    while (SectionLine(line) && HasEquals(line))
    {
        const String id = NormalizeName(koinf::Key(line));
        const String value = koinf::Value(line);
        const DirEntry dest{Trimmed(Token(value, 0, ','))};
        const String diskNo = Erased(Token(value, 1, ','));
        const String type = Erased(Token(value, 2, ',')).Lower();
        const char letter = type.Len() != 0 ? type[0] : '\0';
        const DirEntry packed{Trimmed(Token(value, 3, ','))};
        const String size = Erased(Token(value, 4, ','));
        String date = Erased(Token(value, 5, ','));
        const String time = Erased(Token(value, 6, ','));

        KoFile* file = new KoFile(id, m_builder);
        const String name = dest.GetName();
        SetRef(*file, "Dir", GetDirectory(dest.GetPath().GetFull()));
        file->SetString(String("Name"), name);
        file->SetString(String("PackedName"), packed.GetName());
        // A disk that [disks] does not name leaves the file without carrier.
        KoObject* disk = FindObject(NormalizeName("DISK" + diskNo));
        // A bare packed name lies directly on the disk. With a directory in front, the last
        // directory name selects a carrier derived from that disk, which needs a real
        // KoDataCarrier; without one the file gets no carrier.
        if (packed.Level() < 2)
            SetRef(*file, "Carrier", disk);
        else if (KoDataCarrier* carrier = As<KoDataCarrier>(disk))
            SetRef(*file, "Carrier", GetDiskCarrier(packed.GetPath().GetName(), *carrier));

        // A file that is only to be deleted takes no size, date or time, even if the line gives
        // them.
        if (letter == 'c')
            file->SetString(String("Styles"), String("DELETE_ONLY"));
        else
        {
            file->SetInteger(String("Size"), LONG(ULONG(size)));
            if (date.Len() != 0)
            {
                // DDMMYY: the century of these descriptions is always 19.
                date.Insert("19", 4);
                // The insertion point is behind day and month: 150397 becomes 15031997.
                file->SetString(String("Date"), date);
            }
            if (time.Len() != 0)
                file->SetString(String("Time"), time);
        }
        // Each style goes in with its own call. Type f, for example, sets PACKED, DONT_DELETE and
        // CHECK_VERSION.
        for (const TypeStyles& entry : kTypeStyles)
            if (entry.letter == letter)
                for (const char* style : entry.styles)
                    if (style != nullptr)
                        file->SetString(String("Styles"), String(style));
        const String lowerName = name.Lower();
        // The match needs a character after the prefix, so readme.txt qualifies and a bare readme
        // does not. These styles come on top of those from the type letter.
        if (BeginsWith(lowerName, "readme"))
            file->SetString(String("Styles"), String("WORKSTATION"));
        else if (BeginsWith(lowerName, "wpsdoc3"))
        {
            file->SetString(String("Styles"), String("WORKSTATION"));
            file->SetString(String("Styles"), String("DONT_OVERWRITE"));
        }
        // A refused file must not reach m_programs, which would otherwise point to an object that
        // the script does not hold.
        if (!Insert(file))
            continue;
        const String extension = Extension(name);
        // Extension returns small letters while the map key is in capitals, so Write.EXE passes
        // the test and is stored as WRITE.EXE.
        if (extension == "exe" || extension == "dll")
            m_programs.Insert(name.Upper(), file);
    }

    // The setup program is added without a line in the description. Its carrier is looked up as
    // DISK1, another reason to read the disks first, and its size is a fixed figure.
    KoFile* setup = new KoFile(String("SETUP_ZIP"), m_builder);
    setup->SetString(String("Name"), String("setup.exe"));
    setup->SetString(String("PackedName"), String("setup2.zip"));
    SetRef(*setup, "Carrier", FindObject(String("DISK1")));
    SetRef(*setup, "Dir", GetDirectory(String("WORKPATH")));
    setup->SetString(String("Styles"), String("PACKED"));
    setup->SetString(String("Styles"), String("ARCHIVE"));
    setup->SetInteger(String("Size"), 1000000);
    if (Insert(setup))
        m_programs.Insert(String("SETUP.EXE"), setup);
}

// The first number of a line is the whole file, the others are its parts. With 3,4,5 file 4
// becomes part 1 of file 3 and file 5 becomes part 2.
void KoInfConverter::ReadCopy()
{
    String line;
    while (SectionLine(line) && HasEquals(line))
    {
        const String value = koinf::Value(Erased(line.Lower()));
        KoFile* whole = FindFile(NormalizeName("File" + Token(value, 0, ',')));
        if (whole == nullptr)
            continue;
        const USHORT count = value.GetTokenCount(',');
        for (USHORT i = 1; i < count; ++i)
        {
            KoFile* part = FindFile(NormalizeName("File" + Token(value, i, ',')));
            // A file is no part of itself, a part belongs to one whole only (so it is listed
            // once), and no file becomes a part of its own part: the parts stay a tree.
            if (part == nullptr || part == whole || part->GetPartOf() != nullptr)
                continue;
            bool above = false;
            for (const KoFile* up = whole->GetPartOf(); up != nullptr && !above; up = up->GetPartOf())
                above = up == part;
            if (above)
                continue;
            // The name must be taken over before the packed name is cleared below, or it would be
            // lost. A part without a packed name keeps its own name.
            if (part->GetPackedName().Len() != 0)
                part->SetString(String("Name"), part->GetPackedName());
            part->SetString(String("PackedName"), String());
            part->SetId(String("PartOf"), whole);
            // The number is the position in the line, not a running count: if file 4 is unknown in
            // 3,4,5, file 5 still becomes part 2.
            part->SetInteger(String("Part"), i);
            // Raised once for each entry in the part list; the PartOf test above keeps a repeated
            // number from raising it twice.
            part->IncOwnerCount();
            whole->AddPart(part);
        }
    }
}

// Reads a single line of file numbers. It moves the directory of each file below the system
// directory, so other files in that directory move along. If the predefined directory is not
// found, NetDir is still set.
void KoInfConverter::ReadOsSystem()
{
    String line;
    if (!SectionLine(line))
        return;
    const String value = koinf::Value(Erased(line.Lower()));
    KoDirectory* osDir = As<KoDirectory>(FindObject(String("PREDEFINED_OSDIR")));
    const USHORT count = value.GetTokenCount(',');
    for (USHORT i = 0; i < count; ++i)
    {
        KoFile* file = FindFile(NormalizeName("FILE" + Token(value, i, ',')));
        if (file == nullptr)
            continue;
        if (file->GetDir() != nullptr && osDir != nullptr)
            MoveDirectory(*file->GetDir(), *osDir);
        file->SetId(String("NetDir"), FindObject(String("WORKPATH")));
    }
}

// Moves a directory together with what lies below it. The parent reference and the subdirectory
// lists must change together, otherwise walking up and walking down the tree would give different
// answers.
void KoInfConverter::MoveDirectory(KoDirectory& dir, KoDirectory& parent)
{
    // The tree stays a tree: a directory never goes below itself.
    for (const KoDirectory* above = &parent; above != nullptr; above = above->GetParent())
        if (above == &dir)
            return;
    if (dir.GetParent() == &parent)
        return;
    // Must be fetched before ParentID changes, because afterwards GetParent would lead to the new
    // list. A directory without parent is held in the script's root list.
    Container& from =
        dir.GetParent() != nullptr ? dir.GetParent()->GetSubdirectories() : m_script->GetRootDirectories();
    // A refused parent leaves both lists as they were.
    if (!dir.SetId(String("ParentID"), &parent))
        return;
    // Inserted directories are linked below their parent; the move keeps that link true.
    const ULONG pos = from.GetPos(&dir);
    if (pos != CONTAINER_ENTRY_NOTFOUND)
        from.Remove(pos);
    parent.AddSubdirectory(&dir);
}

// Unlike ReadOsSystem, this redirects just the listed files; their former directory and the other
// files in it stay where they are.
void KoInfConverter::ReadSystem()
{
    String line;
    if (!SectionLine(line))
        return;
    const String value = koinf::Value(Erased(line.Lower()));
    const USHORT count = value.GetTokenCount(',');
    for (USHORT i = 0; i < count; ++i)
    {
        KoFile* file = FindFile(NormalizeName("FILE" + Token(value, i, ',')));
        if (file == nullptr)
            continue;
        SetRef(*file, "Dir", FindObject(String("PREDEFINED_OSSYSTEMDIR")));
        file->SetId(String("NetDir"), FindObject(String("WORKPATH")));
        file->SetString(String("Styles"), String("CHECK_VERSION"));
        file->SetString(String("Styles"), String("DONT_DELETE"));
    }
}

void KoInfConverter::ReadDirectories()
{
    String line;
    while (SectionLine(line) && HasEquals(line))
    {
        const String value = koinf::Value(Erased(line));
        KoDirectory* dir = GetDirectory(DirEntry(Token(value, 1, ',')).GetFull());
        // Only a first field of 0 sets the style. A directory without parent qualifies, one
        // directly below a system directory does not.
        if (dir != nullptr && Token(value, 0, ',') == "0" &&
            (dir->GetParent() == nullptr || !dir->GetParent()->IsSystemDir()))
            dir->SetString(String("Styles"), String("WORKSTATION"));
    }
}

void KoInfConverter::MarkArchive(USHORT n)
{
    if (KoFile* file = FindFile(NormalizeName(String("FILE") + String(n))))
        file->SetString(String("Styles"), String("ARCHIVE"));
}

// Creates its module itself, whereas ReadModule and ReadOption only fill modules that a sublist
// one level up has created. The order must therefore be PROGMOD, MODULE, OPTION; a section whose
// module does not exist yet is skipped.
void KoInfConverter::ReadProgMod(USHORT n)
{
    const String id = NormalizeName(String("PROGMOD") + String(n));
    KoModule* module = new KoModule(id, m_builder);
    SetRef(*module, "ParentID", FindObject(String("ROOT")));
    ReadModuleBody(module, "MODULE", true);
}

void KoInfConverter::ReadModule(USHORT n)
{
    if (KoModule* module = As<KoModule>(FindObject(NormalizeName(String("MODULE") + String(n)))))
        ReadModuleBody(module, "OPTION", false);
}

void KoInfConverter::ReadOption(USHORT n)
{
    if (KoModule* module = As<KoModule>(FindObject(NormalizeName(String("OPTION") + String(n)))))
        ReadModuleBody(module, nullptr, false);
}

// Reads by position: name, description, an optional empty line, then one list line. A line with
// another key in the first two places is consumed without effect. The sub prefix names the next
// level down, and nullptr means that a sublist is ignored.
void KoInfConverter::ReadModuleBody(KoModule* module, const char* subPrefix, bool insert)
{
    String line;
    bool more = SectionLine(line);
    if (more && BeginsWith(koinf::Key(line), "name"))
        module->SetString(String("Name"), koinf::LeadingTrimmed(koinf::Value(line)));
    if (more)
        more = SectionLine(line);
    if (more && BeginsWith(koinf::Key(line), "description"))
        module->SetString(String("Description"), koinf::LeadingTrimmed(koinf::Value(line)));
    // Kept before Insert, because after a refusal the new object is not touched again and the id
    // is needed to find the existing one. That one keeps its own name and description.
    const String id = module->GetId();
    if (insert && !Insert(module))
    {
        // A second section of the same module gives its list to the module that exists.
        module = As<KoModule>(FindObject(id));
        if (module == nullptr)
            return;
    }
    if (more)
        more = SectionLine(line);
    if (more && line.Len() == 0)
        more = SectionLine(line);
    if (!more)
        return;
    const String entry = Erased(line.Lower());
    const String key = koinf::Key(entry);
    const String value = koinf::Value(entry);
    if (key == "filelist")
        AddFilesToModule(*module, value);
    else if (key == "sublist" && subPrefix != nullptr)
    {
        const USHORT count = value.GetTokenCount(',');
        for (USHORT i = 0; i < count; ++i)
        {
            // In a PROGMOD section a sublist of 1,2 creates MODULE1 and MODULE2 with nothing but
            // an id and a parent; their own sections supply the rest.
            KoModule* sub = new KoModule(NormalizeName(subPrefix + Token(value, i, ',')), m_builder);
            sub->SetId(String("ParentID"), module);
            Insert(sub);
        }
    }
}

void KoInfConverter::AddFilesToModule(KoModule& module, const String& fields)
{
    const USHORT count = fields.GetTokenCount(',');
    for (USHORT i = 0; i < count; ++i)
    {
        KoFile* file = FindFile(NormalizeName("FILE" + Token(fields, i, ',')));
        // Keeps a file from being listed twice in one module, whether a list repeats a number or a
        // second section of the module names it again. Other modules may still list the same file.
        if (file != nullptr && module.GetFiles().GetPos(file) == CONTAINER_ENTRY_NOTFOUND)
            module.SetId(String("Files"), file);
    }
}

// The flag is the name of the property set to YES. With modulelist=1,3 it is set on MODULE1 and
// MODULE3; numbers without a module are ignored, so the modules must be read first. The first line
// with another key ends the reading.
void KoInfConverter::ReadModuleFlags(const char* flag)
{
    String line;
    while (SectionLine(line))
    {
        const String entry = Erased(line.Lower());
        const String key = koinf::Key(entry);
        const char* prefix = key == "progmodlist"  ? "PROGMOD"
                             : key == "modulelist" ? "MODULE"
                             : key == "optionlist" ? "OPTION"
                                                   : nullptr;
        if (prefix == nullptr)
            return;
        const String value = koinf::Value(entry);
        const USHORT count = value.GetTokenCount(',');
        for (USHORT i = 0; i < count; ++i)
            if (KoModule* module = As<KoModule>(FindObject(NormalizeName(prefix + Token(value, i, ',')))))
                module->SetString(String(flag), String("YES"));
    }
}
