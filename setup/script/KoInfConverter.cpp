/*
 * Runs the conversion and holds the helpers that the section readers share. Convert creates the
 * predefined objects, then the two pass loops look at section headers and hand each known section
 * to its reader. A reader pulls its lines through SectionLine or FormLine; a header met on the way
 * goes back through m_pending, so that the loop sees it next. Objects refer to each other by
 * identifier through m_script, and a reference whose target is not found stays unset, which makes
 * the order of passes and sections matter. New objects go through Insert, which destroys those the
 * script refuses.
 */
#include "setup/script/KoInfConverter.h"

#include "setup/script/KoDataCarrier.h"
#include "setup/script/KoDirectory.h"
#include "setup/script/KoFile.h"
#include "setup/script/KoFolder.h"
#include "setup/script/KoInfFields.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoOs2Objects.h"
#include "setup/script/KoRegistry.h"
#include "setup/script/KoScript.h"
#include "setup/services/Os2Services.h"
#include "tools/fs/DirEntry.h"
#include "tools/stream/LuFileStream.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

using koinf::As;
using koinf::BeginsWith;

namespace
{
// Each name becomes the identifier "PREDEFINED_" + name in CreatePredefinedObjects;
// ReadRegistrationDatabase finds its two roots under exactly that spelling.
const char* const kRegistryRoots[] = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE",
    "HKEY_USERS",        "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA",
};

constexpr USHORT kMaxWorkPath = 65530;

// Only the first character counts, so a header with a blank before it is an ordinary line. The
// length test keeps an empty line from being indexed.
bool IsHeader(const String& line)
{
    return line.Len() != 0 && line[0] == '[';
}

// Identifier and path of a directory: "." and the empty path stand for the current directory.
void ResolveDirectory(String path, String& id, String& hostPath)
{
    // A drive's root keeps its delimiter as host name: without it the drive letter alone would
    // name the drive's current directory, and every directory below it would move with that.
    const bool driveRoot = path.Len() == 3 && path[1] == ':' && path[2] == '\\';
    // Saved before the delimiter goes: "C:\" yields the identifier "C_" from the shortened text,
    // but the host path "C:\" from this copy.
    const String root = path;
    if (path.Len() != 0 && path[path.Len() - 1] == '\\')
        path.Erase(path.Len() - 1);
    // Tested after the delimiter is removed, so that ".\" is treated like ".".
    if (path.Len() == 0 || path == "." || path == ":")
    {
        id = String("WORKPATH");
        DirEntry current(FSYS_FLAG_RELROOT);
        current.ToAbs();
        path = current.GetFull(FSYS_STYLE_HOST, FALSE, kMaxWorkPath);
        if (path.Len() > 1 && path[path.Len() - 1] == '\\')
            path.Erase(path.Len() - 1);
    }
    else
        id = path;
    // Separators become "_" so that the levels of a path stay apart in its identifier: "bin\x-1"
    // ends as "BIN_X1".
    for (USHORT i = 0; i < id.Len(); ++i)
    {
        const char c = id[i];
        if (c == '\\' || c == '~' || c == '/' || c == ':')
            id[i] = '_';
    }
    id = KoInfConverter::NormalizeName(id);
    hostPath = driveRoot ? root : path;
}
} // namespace

// Both tables hold bare values that they do not own; the file pointers in m_programs are good only
// as long as the script keeps those files.
KoInfConverter::KoInfConverter(LuFileStream& stream, KoScriptBuilder* builder)
    : m_stream(stream), m_builder(builder), m_profiles(51, false, 0.8, 2.0), m_programs(201, false, 0.8, 2.0)
{
}

KoInfConverter::~KoInfConverter() = default;

// The order matters: the readers look up the predefined objects, and pass 2 refers to modules,
// files and programs that pass 1 has put into the script and the tables.
bool KoInfConverter::Convert(KoScript& script)
{
    m_script = &script;
    CreatePredefinedObjects();
    ReadPass1();
    m_stream.Seek(0);
    m_hasPending = false;
    ReadPass2();
    // Waits for the end of pass 2, since ReadFonts may still put a file into the module it names.
    m_script->AdoptOrphanFiles();

    const String infName = m_stream.GetFileName();
    // Replacing the last level keeps the directory: "D:\pkg\setup.inf" leads to "D:\pkg\reg.inf".
    // Both paths are made absolute so that their texts can be compared below.
    DirEntry registry{infName};
    registry.SetName(String("reg.inf"));
    registry.ToAbs();
    // A description that is itself called reg.inf is not read a second time.
    const String registryName = registry.GetFull();
    DirEntry description{infName};
    description.ToAbs();
    if (registry.Exists() && registryName.ICompare(description.GetFull()) != 0)
    {
        m_stream.Close();
        m_stream.Open(registryName, StreamRead | StreamNoCreate | StreamShareDenyNone);
        m_hasPending = false;
        // The same script, tables and counters are used again, so entries found here add to those
        // of the description. Pass 2 does not run on this file, so sections such as [fonts] in it
        // have no effect.
        ReadPass1();
        // The files of its [files] section join the root module like those of the description.
        m_script->AdoptOrphanFiles();
    }
    m_script = nullptr;
    return true;
}

// "_My-File.1 x" becomes "MYFILE1X". A second call can change the result again, since each one
// takes a single underscore: "__A" gives "_A" and then "A".
String KoInfConverter::NormalizeName(const String& text)
{
    String name = text.Upper();
    name.EraseAllChars(' ');
    name.EraseAllChars('-');
    name.EraseAllChars('.');
    // Comes after the erasures, so that "-_x" loses its underscore as well and gives "X".
    if (name.Len() != 0 && name[0] == '_')
        name.Erase(0, 1);
    return name;
}

KoObject* KoInfConverter::FindObject(const String& id) const
{
    // m_script is set only while Convert runs, so this and the methods built on it must not be
    // called outside it.
    return m_script->Find(id);
}

KoFile* KoInfConverter::FindFile(const String& id) const
{
    return As<KoFile>(FindObject(id));
}

KoFile* KoInfConverter::FindProgram(const String& name) const
{
    // The cast trusts the table to hold nothing but KoFile pointers, stored as such. Keys are file
    // names in capitals, and the caller has to supply the name in that form.
    return static_cast<KoFile*>(m_programs.Find(name));
}

KoDirectory* KoInfConverter::GetDirectory(const String& path)
{
    // The chain of parents is walked up to the first directory that exists and then created
    // downwards, so that a deep path costs no recursion. A path is parsed once: the text of each
    // parent is a prefix of the printed path, so that every level costs its own length only.
    struct Level
    {
        String id;
        String hostPath;
        USHORT depth;
        String name;
    };
    // Deepest level first, in the order in which the walk upwards meets them.
    std::vector<Level> missing;
    std::unordered_set<std::string> seen;
    KoObject* top = nullptr;
    String text = path;
    bool parsed = false;
    // The levels of the parsed path, top first, and where the printed path of each one ends.
    std::vector<const DirEntry*> nodes;
    std::vector<std::size_t> ends;
    std::string full;
    // Owns the chain that the pointers in nodes refer to, so nodes has to be filled again whenever
    // entry is replaced.
    std::unique_ptr<DirEntry> entry;
    std::size_t depth = 0;
    for (;;)
    {
        Level level;
        ResolveDirectory(text, level.id, level.hostPath);
        top = FindObject(level.id);
        if (top != nullptr)
            break;
        // An identifier met again further up (a path that names itself) ends the chain.
        if (!seen.insert(std::string(level.id.GetStr(), level.id.Len())).second)
            break;
        // An unchanged text is a prefix of the path already parsed, so nodes and depth still fit
        // it. A "." turns into the absolute current directory and needs a new parse.
        if (!parsed || level.hostPath != text)
        {
            // A text that resolving changed is parsed anew.
            entry = std::make_unique<DirEntry>(level.hostPath);
            nodes.clear();
            for (const DirEntry* node = entry.get(); node != nullptr; node = (*node)[1])
                nodes.push_back(node);
            std::reverse(nodes.begin(), nodes.end());
            full.clear();
            ends.assign(nodes.size(), 0);
            // Names are joined by a backslash unless the node above is a root or a volume. Nodes
            // A, B and C with normal flags print as "A\B\C", with ends 1, 3 and 5. A leading "."
            // is dropped again from the text.
            for (std::size_t i = 0; i < nodes.size(); ++i)
            {
                const String name = nodes[i]->GetName();
                const DirEntryFlag flag = i > 0 ? nodes[i - 1]->GetFlag() : FSYS_FLAG_NORMAL;
                if (i == 0 || (i == 1 && flag == FSYS_FLAG_RELROOT && nodes[0]->GetName() == "."))
                    full.clear();
                else if (flag != FSYS_FLAG_ABSROOT && flag != FSYS_FLAG_RELROOT && flag != FSYS_FLAG_VOLUME)
                    full.push_back('\\');
                full.append(name.GetStr(), name.Len());
                ends[i] = full.size();
            }
            depth = nodes.size();
            parsed = true;
        }
        level.depth = USHORT(depth);
        level.name = nodes[depth - 1]->GetName();
        missing.push_back(level);
        // The top level has no parent to look for; it is created below with its whole host path.
        if (depth < 2)
            break;
        --depth;
        // The "." was dropped from full, so its entry in ends marks no prefix there; the text is
        // set directly and resolves to WORKPATH.
        if (depth == 1 && nodes[0]->GetFlag() == FSYS_FLAG_RELROOT && nodes[0]->GetName() == ".")
            text = String(".");
        else
        {
            // With "A\B\C" and depth down from 3 to 2, ends[1] is 3 and the parent is "A\B".
            std::string parent = full.substr(0, ends[depth - 1]);
            // The levels were joined with backslashes, so a path with a protocol gets its slashes
            // back.
            if (parent.find("://") != std::string::npos)
                std::replace(parent.begin(), parent.end(), '\\', '/');
            // The length is limited before the cast, which would otherwise wrap to a small number.
            text = String(parent.data(), USHORT(std::min<std::size_t>(parent.size(), STRING_MAXLEN)));
        }
    }
    KoDirectory* parent = As<KoDirectory>(top);
    if (missing.empty())
        return parent;
    // Counting down creates each parent before its child, which needs it for ParentID.
    for (size_t i = missing.size(); i-- > 0;)
    {
        KoDirectory* dir = new KoDirectory(missing[i].id, m_builder);
        if (missing[i].depth < 2)
            dir->SetString(String("HostName"), missing[i].hostPath);
        else
        {
            SetRef(*dir, "ParentID", parent);
            dir->SetString(String("HostName"), missing[i].name);
        }
        // Insert has already destroyed the directory here; parents created in earlier rounds stay
        // in the script.
        if (!Insert(dir))
            return nullptr;
        parent = dir;
    }
    return parent;
}

// The first field that is not zero decides: "2,0,0" gives PROGMOD2, "0,3,1" gives MODULE3 and
// "0,0,5" gives OPTION5. Both "0,0,0" and "99,99,99" stand for the root module.
KoModule* KoInfConverter::FindModule(const String& fields) const
{
    const String value = koinf::Erased(fields);
    const USHORT a = USHORT(koinf::Token(value, 0, ','));
    const USHORT b = USHORT(koinf::Token(value, 1, ','));
    const USHORT c = USHORT(koinf::Token(value, 2, ','));
    String id;
    if (a == 99 && b == 99 && c == 99)
        id = String("ROOT");
    else if (a != 0)
        id = String("PROGMOD") + String(a);
    else if (b != 0)
        id = String("MODULE") + String(b);
    else if (c != 0)
        id = String("OPTION") + String(c);
    else
        id = String("ROOT");
    return As<KoModule>(FindObject(NormalizeName(id)));
}

KoDataCarrier* KoInfConverter::GetDiskCarrier(const String& name, KoDataCarrier& disk)
{
    const String id = NormalizeName("DISK_" + name);
    // A carrier made earlier for the same name is returned as it is, without taking over the
    // number or name of this disk.
    if (KoObject* existing = FindObject(id))
        return As<KoDataCarrier>(existing);
    KoDataCarrier* carrier = new KoDataCarrier(id, m_builder);
    carrier->SetString(String("Name"), disk.GetName());
    carrier->SetInteger(String("DiskNo"), disk.GetDiskNo());
    carrier->SetString(String("Archive"), name);
    return Insert(carrier) ? carrier : nullptr;
}

KoFolder* KoInfConverter::GetFolder(const String& id)
{
    if (KoObject* existing = FindObject(id))
        return As<KoFolder>(existing);
    KoFolder* folder = new KoFolder(id, m_builder);
    return Insert(folder) ? folder : nullptr;
}

void KoInfConverter::CreatePredefinedObjects()
{
    KoFolder* autostart = new KoFolder(String("PREDEFINED_AUTOSTART"), m_builder, true);
    autostart->SetString(String("Os2ID"), String("WP_START"));
    Insert(autostart);

    KoOs2Class* program = new KoOs2Class(String("PREDEFINED_OS2_PROGRAMCLASS"), m_builder, true);
    program->SetString(String("Name"), String("WPProgram"));
    Insert(program);

    const char* const dirIds[] = {"PREDEFINED_OSDIR", "PREDEFINED_OSSYSTEMDIR", "PREDEFINED_OSSYSTEMFONTDIR"};
    const String hostNames[] = {Os2GetOsDir(), Os2GetSystemDir(), Os2GetFontDir()};
    // The two arrays are paired by index, so they must keep the same length and order, and the
    // bound must follow them.
    for (size_t i = 0; i < 3; ++i)
    {
        KoDirectory* dir = new KoDirectory(String(dirIds[i]), m_builder, true, true);
        dir->SetString(String("HostName"), hostNames[i]);
        Insert(dir);
    }
    for (const char* root : kRegistryRoots)
    {
        KoRegistryItem* item = new KoRegistryItem(String("PREDEFINED_") + root, m_builder, true);
        item->SetRootKeyName(String(root));
        Insert(item);
    }
}

bool KoInfConverter::NextLine(String& line)
{
    // The line handed back comes before the stream. There is room for one, which is enough because
    // it is taken here before another line is read.
    if (m_hasPending)
    {
        m_hasPending = false;
        line = m_pending;
        return true;
    }
    return m_stream.ReadLine(line) != FALSE;
}

bool KoInfConverter::SectionLine(String& line)
{
    if (!NextLine(line))
        return false;
    if (IsHeader(line))
    {
        m_pending = line;
        m_hasPending = true;
        return false;
    }
    return true;
}

// A line of another form, even a blank one, ends the caller's loop; the pass loop then skips the
// rest of that section up to the next header. A header is not lost, since SectionLine hands it
// back.
bool KoInfConverter::FormLine(String& line, const char* prefix)
{
    return SectionLine(line) && BeginsWith(line, prefix) && line.Search('=') != STRING_NOTFOUND;
}

void KoInfConverter::ReadPass1()
{
    String line;
    while (NextLine(line))
    {
        if (!IsHeader(line))
            continue;
        const String header = line.Lower();
        // For the numbered sections further down, Copy skips the fixed prefix: "[progmod" has 8
        // characters, so "[progmod3]" leaves "3]" for the number. A changed prefix needs its count
        // changed too.
        if (header == "[program]")
            ReadProgram();
        else if (header == "[disks]")
            ReadDisks();
        else if (header == "[files]")
            ReadFiles();
        else if (header == "[copy]")
            ReadCopy();
        else if (header == "[ossystem]")
            ReadOsSystem();
        else if (header == "[system]")
            ReadSystem();
        else if (header == "[directories]")
            ReadDirectories();
        else if (header == "[registration database]")
            ReadRegistrationDatabase();
        else if (header == "[clsid-keys]")
            ReadClsidKeys();
        else if (header == "[clsid-section]")
            ReadClsidSection();
        else if (BeginsWith(header, "[archieve"))
            MarkArchive(USHORT(header.Copy(9)));
        else if (BeginsWith(header, "[progmod"))
            ReadProgMod(USHORT(header.Copy(8)));
        else if (BeginsWith(header, "[module"))
            ReadModule(USHORT(header.Copy(7)));
        else if (BeginsWith(header, "[option"))
            ReadOption(USHORT(header.Copy(7)));
    }
}

void KoInfConverter::ReadPass2()
{
    String line;
    while (NextLine(line))
    {
        if (!IsHeader(line))
            continue;
        const String header = line.Lower();
        if (header == "[fonts]")
            ReadFonts();
        else if (header == "[minimal]")
            ReadModuleFlags("Minimal");
        else if (header == "[default]")
            ReadModuleFlags("Default");
        else if (header == "[profiles]")
            ReadProfiles();
        else if (header == "[progman]")
            ReadProgman();
        else if (header == "[folder]")
            ReadFolder();
        else if (header == "[wps]")
            ReadWps();
        else if (header == "[objects]")
            ReadObjects();
        else if (header == "[templates]")
            ReadTemplates();
        else if (header == "[ea]")
            ReadEa();
        else if (header == "[application]")
            ReadApplication();
        else
        {
            // A profile's section is recognised only once ReadProfiles has entered its name, so
            // [profiles] has to come before it. The fixed names above win over a profile of the
            // same name.
            const String name = NormalizeName(koinf::WithoutBrackets(line));
            if (m_profiles.Find(name) != nullptr)
                ReadProfileSection(name);
        }
    }
}

bool KoInfConverter::Insert(KoObject* object)
{
    if (m_script->Insert(object, m_builder))
        return true;
    // The setters may already have entered the object in lists of others, so it leaves those
    // before it is deleted. After a false result the caller's pointer is dead.
    m_script->Unlink(object);
    delete object;
    return false;
}

void KoInfConverter::SetRef(KoObject& object, const char* name, KoObject* value)
{
    if (value != nullptr)
        object.SetId(String(name), value);
}

KoObject* KoInfConverter::GetIconFile(const String& id, const String& name)
{
    if (KoObject* existing = FindObject(id))
        return existing;
    KoFile* file = new KoFile(id, m_builder);
    file->SetString(String("Name"), name);
    SetRef(*file, "Carrier", FindObject(String("DISK1")));
    SetRef(*file, "Dir", GetDirectory(String("WORKPATH")));
    file->SetString(String("Styles"), String("DELETE_ONLY"));
    return Insert(file) ? file : nullptr;
}

String KoInfConverter::NextFreeId(const char* prefix, ULONG& start) const
{
    String id;
    // The increment happens for the free number as well: with RI1 and RI2 taken, a start of 1
    // returns "RI3" and leaves 4. The identifier is not reserved until an object is inserted under
    // it.
    do
        id = String(prefix) + String(start++);
    while (FindObject(id) != nullptr);
    return id;
}
