#include "setup/script/KoScriptWriter.h"

#include "setup/script/KoCharSetStream.h"
#include "setup/script/KoDataCarrier.h"
#include "setup/script/KoDirectory.h"
#include "setup/script/KoFile.h"
#include "setup/script/KoFolder.h"
#include "setup/script/KoInstallation.h"
#include "setup/script/KoLexer.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoOs2Objects.h"
#include "setup/script/KoProcedure.h"
#include "setup/script/KoProfile.h"
#include "setup/script/KoRegistry.h"
#include "setup/script/KoScript.h"
#include "setup/script/KoScriptBuilder.h"
#include "setup/script/KoUnixHardLink.h"
#include "tools/stream/LuStream.h"

#include <string>

namespace
{
const char kEncodedPrefix[] = "KoId_";

// Marks a name as written; the written set needs a value that is not null.
void* const kWritten = reinterpret_cast<void*>(1);

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The lexer reads the text as one identifier token, and the builder resolves it as an object
// rather than as a constant.
bool IsReadableId(const String& id)
{
    if (id.Len() == 0 || !IsLetter(id.GetStr()[0]))
        return false;
    for (USHORT i = 1; i < id.Len(); ++i)
    {
        const char c = id.GetStr()[i];
        if (!IsLetter(c) && !IsDigit(c) && c != '_')
            return false;
    }
    return FindKeyword(id.GetStr()) == KoTokenKind::Identifier && !KoScriptBuilder::IsConstantName(id);
}

String EncodeId(const String& id)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string text(kEncodedPrefix);
    for (USHORT i = 0; i < id.Len(); ++i)
    {
        const char c = id.GetStr()[i];
        if (IsLetter(c) || IsDigit(c))
            text.push_back(c);
        else
        {
            const BYTE b = static_cast<BYTE>(c);
            text.push_back('_');
            text.push_back(hex[b >> 4]);
            text.push_back(hex[b & 15]);
        }
    }
    // Room for the counter that tells two equal encodings apart.
    if (text.size() > STRING_MAXLEN - 12)
        text.resize(STRING_MAXLEN - 12);
    return String(text.data(), static_cast<USHORT>(text.size()));
}

// Doubles every run of backslashes that stands before the closing character or at the end, and
// puts a backslash before the closing character.
std::string Escape(const String& text, char close)
{
    std::string out;
    out.reserve(text.Len() + 2);
    std::size_t run = 0;
    for (USHORT i = 0; i < text.Len(); ++i)
    {
        const char c = text.GetStr()[i];
        if (c == '\\')
        {
            ++run;
            out.push_back(c);
            continue;
        }
        if (c == close)
        {
            out.append(run, '\\');
            out.push_back('\\');
        }
        run = 0;
        out.push_back(c);
    }
    out.append(run, '\\');
    return out;
}

String ToString(const std::string& text)
{
    return String(text.data(),
                  static_cast<USHORT>(text.size() < STRING_MAXLEN ? text.size() : STRING_MAXLEN));
}

void WriteTwoDigits(LuStream& stream, ULONG value)
{
    WriteChar(stream, static_cast<char>('0' + value / 10 % 10));
    WriteChar(stream, static_cast<char>('0' + value % 10));
}
} // namespace

KoScriptWriter::KoScriptWriter(LuStream& stream)
    : m_stream(stream), m_written(2017, false, 0.8, 2.0), m_idOwners(2017, false, 0.8, 2.0)
{
}

KoScriptWriter::~KoScriptWriter() = default;

String KoScriptWriter::GetScriptId(const KoObject* object)
{
    auto known = m_ids.find(object);
    if (known != m_ids.end())
        return known->second;

    // An identifier is free when no other object was given it and no other object of the
    // script, to be written later, has it as its own.
    auto isFree = [&](const String& id)
    {
        const void* owner = m_idOwners.Find(id);
        if (owner != nullptr && owner != object)
            return false;
        const KoObject* holder = m_script != nullptr ? m_script->Find(id) : nullptr;
        return holder == nullptr || holder == object;
    };
    const String& own = object->GetId();
    String id = own;
    if (!IsReadableId(own) || !isFree(own))
    {
        const String base = EncodeId(own);
        id = base;
        for (ULONG n = 2; !isFree(id); ++n)
            id = base + "_" + String(static_cast<LONG>(n));
    }
    m_idOwners.Insert(id, const_cast<KoObject*>(object));
    m_ids.emplace(object, id);
    return id;
}

bool KoScriptWriter::WriteNew(KoScript& script, LONG mode, const String& sourcePath, bool installFromNet)
{
    m_mode = mode;
    m_script = &script;
    KoInstallation* target = script.GetInstallation();
    KoInstallation* temporary = nullptr;
    if (target == nullptr)
        target = temporary = new KoInstallation(String("INSTALLATION"), nullptr);
    target->SetSourcePath(sourcePath);
    target->SetMode(mode);
    target->SetInstallFromNet(installFromNet);
    IndexMembers(script.GetRootModule());
    WriteObject(target);
    WriteDirectories(script.GetRootDirectories());
    WriteModule(script.GetRootModule());
    if (temporary != nullptr)
    {
        // Its identifier stays taken, by no object, since it was written.
        auto known = m_ids.find(temporary);
        if (known != m_ids.end())
        {
            m_idOwners.Remove(known->second);
            m_idOwners.Insert(known->second, this);
            m_ids.erase(known);
        }
        delete temporary;
    }
    return true;
}

bool KoScriptWriter::Write(KoScript& script)
{
    KoInstallation* installation = script.GetInstallation();
    if (installation == nullptr)
        return false;
    m_mode = installation->GetMode();
    m_script = &script;
    IndexMembers(script.GetRootModule());
    WriteObject(installation);
    WriteDirectories(script.GetRootDirectories());
    WriteModule(script.GetRootModule());
    return true;
}

bool KoScriptWriter::WriteObject(KoObject* object)
{
    if (object == nullptr || object->IsPredefined())
        return false;
    const String id = GetScriptId(object);
    if (m_written.Find(id) != nullptr)
        return false;
    m_written.Insert(id, kWritten);
    return object->Write(*this);
}

void KoScriptWriter::LineEnd()
{
    endl(m_stream);
}

void KoScriptWriter::BeginObject(const char* keyword, const KoObject* object)
{
    WriteText(m_stream, keyword);
    WriteChar(m_stream, ' ');
    WriteText(m_stream, GetScriptId(object));
    LineEnd();
}

void KoScriptWriter::EndObject()
{
    WriteText(m_stream, "End");
    LineEnd();
    LineEnd();
}

void KoScriptWriter::WritePropertyName(const char* name)
{
    const std::size_t length = std::char_traits<char>::length(name);
    WriteChar(m_stream, '\t');
    WriteText(m_stream, name);
    if (length < 12)
        for (std::size_t i = 0; i < 3 - length / 4; ++i)
            WriteChar(m_stream, '\t');
    WriteText(m_stream, " = ");
}

void KoScriptWriter::EndProperty()
{
    WriteChar(m_stream, ';');
    LineEnd();
}

void KoScriptWriter::BeginList()
{
    m_listCount = 0;
    WriteChar(m_stream, '(');
}

void KoScriptWriter::EndList()
{
    m_listCount = 0;
    WriteChar(m_stream, ')');
}

void KoScriptWriter::NextListItem()
{
    if (m_listCount > 0)
    {
        WriteText(m_stream, ", ");
        if (m_listCount % 10 == 0)
        {
            LineEnd();
            WriteText(m_stream, "\t\t\t\t\t");
        }
    }
    ++m_listCount;
}

void KoScriptWriter::WriteValueText(const String& text)
{
    // A quoted string cannot hold a line end; a brace block can (a carriage return only after a
    // backslash, the one way the reader keeps it). The escaped text may be longer than a String.
    const bool block = text.Search('\n') != STRING_NOTFOUND || text.Search('\r') != STRING_NOTFOUND;
    const std::string escaped = Escape(text, block ? '}' : '"');
    WriteChar(m_stream, block ? '{' : '"');
    m_stream.Write(escaped.data(), static_cast<ULONG>(escaped.size()));
    WriteChar(m_stream, block ? '}' : '"');
}

void KoScriptWriter::WriteListString(const String& text)
{
    NextListItem();
    WriteValueText(text);
}

void KoScriptWriter::WriteListInteger(LONG value)
{
    NextListItem();
    WriteDecimal(m_stream, static_cast<ULONG>(value));
}

void KoScriptWriter::WriteListIdentifier(const char* text)
{
    NextListItem();
    WriteText(m_stream, text);
}

void KoScriptWriter::WriteListReference(const KoObject* object)
{
    NextListItem();
    WriteText(m_stream, object != nullptr ? GetScriptId(object) : String("NULL"));
}

void KoScriptWriter::WriteYesNo(const char* name, bool value)
{
    WritePropertyName(name);
    WriteText(m_stream, value ? "YES" : "NO");
    EndProperty();
}

void KoScriptWriter::WriteInteger(const char* name, LONG value)
{
    WriteInteger(name, static_cast<ULONG>(value));
}

void KoScriptWriter::WriteInteger(const char* name, ULONG value)
{
    if (value != 0)
        WriteIntegerValue(name, static_cast<LONG>(value));
}

void KoScriptWriter::WriteIntegerValue(const char* name, LONG value)
{
    WritePropertyName(name);
    WriteDecimal(m_stream, static_cast<ULONG>(value));
    EndProperty();
}

void KoScriptWriter::WriteString(const char* name, const String& text)
{
    if (text.Len() == 0)
        return;
    WritePropertyName(name);
    WriteValueText(text);
    EndProperty();
}

void KoScriptWriter::WriteIdentifier(const char* name, const char* text)
{
    if (text == nullptr || *text == 0)
        return;
    WritePropertyName(name);
    WriteText(m_stream, text);
    EndProperty();
}

void KoScriptWriter::WriteReference(const char* name, const KoObject* object)
{
    if (object == nullptr)
        return;
    WritePropertyName(name);
    WriteText(m_stream, GetScriptId(object));
    EndProperty();
}

void KoScriptWriter::WriteModuleReference(const char* name, const KoObject* member, const KoModule* module)
{
    std::vector<KoModule*> others;
    auto listed = m_memberModules.find(member);
    if (listed != m_memberModules.end())
        others = listed->second;
    for (auto it = others.begin(); it != others.end(); ++it)
        if (*it == module)
        {
            others.erase(it);
            break;
        }
    if (others.empty())
    {
        WriteReference(name, module);
        return;
    }
    WritePropertyName(name);
    BeginList();
    for (const KoModule* other : others)
        WriteListReference(other);
    WriteListReference(module);
    EndList();
    EndProperty();
}

void KoScriptWriter::WriteDate(const char* name, const Date& date)
{
    if (date.GetYear() == 0)
        return;
    WritePropertyName(name);
    WriteChar(m_stream, '"');
    WriteTwoDigits(m_stream, date.GetDay());
    WriteTwoDigits(m_stream, date.GetMonth());
    // Four digits: the reader takes the date by digit position from exactly eight.
    WriteTwoDigits(m_stream, date.GetYear() / 100);
    WriteTwoDigits(m_stream, date.GetYear() % 100);
    WriteChar(m_stream, '"');
    EndProperty();
}

void KoScriptWriter::WriteTime(const char* name, const Time& time)
{
    const LONG packed = time.GetTime();
    const ULONG magnitude = packed < 0 ? 0u - static_cast<ULONG>(packed) : static_cast<ULONG>(packed);
    WritePropertyName(name);
    WriteChar(m_stream, '"');
    WriteTwoDigits(m_stream, magnitude / 1000000);
    WriteTwoDigits(m_stream, magnitude / 10000 % 100);
    WriteChar(m_stream, '"');
    EndProperty();
}

String KoScriptWriter::QuoteString(const String& text)
{
    return ToString(Escape(text, '"'));
}

String KoScriptWriter::QuoteBlock(const String& text)
{
    return ToString(Escape(text, '}'));
}

bool KoScriptWriter::Enter(const KoObject* object)
{
    return m_visiting.insert(object).second;
}

void KoScriptWriter::Leave(const KoObject* object)
{
    m_visiting.erase(object);
}

bool KoScriptWriter::WriteDirectoryChain(KoDirectory* dir)
{
    if (dir == nullptr || !Enter(dir))
        return true;
    WriteDirectoryChain(dir->GetParent());
    WriteObject(dir);
    Leave(dir);
    return true;
}

bool KoScriptWriter::WriteDirectories(Container& dirs)
{
    for (ULONG i = 0; i < dirs.Count(); ++i)
    {
        KoDirectory* dir = static_cast<KoDirectory*>(dirs.GetObject(i));
        if (m_mode != KO_MODE_WORKSTATION || dir->IsWorkstationDir())
            WriteDirectoryChain(dir);
        if (Enter(dir))
        {
            WriteDirectories(dir->GetSubdirectories());
            Leave(dir);
        }
    }
    return true;
}

bool KoScriptWriter::WriteFile(KoFile* file)
{
    if (file == nullptr)
        return true;
    // A part names its whole file, which is written first and writes its parts after it, in
    // their order, this one among them.
    if (file->GetPartOf() != nullptr && m_partsVisiting.insert(file).second)
    {
        WriteFile(file->GetPartOf());
        m_partsVisiting.erase(file);
    }
    if (!Enter(file))
        return true;
    WriteDirectoryChain(file->GetDir());
    WriteDirectoryChain(file->GetNetDir() != nullptr ? file->GetNetDir() : file->GetDir());
    WriteObject(file->GetCarrier());
    WriteFile(file->GetOs2EAFile());
    WriteOs2Creator(file->GetOs2Creator());
    WriteObject(file);
    if (m_mode != KO_MODE_WORKSTATION)
    {
        Container& parts = file->GetParts();
        for (ULONG i = 0; i < parts.Count(); ++i)
            WriteFile(static_cast<KoFile*>(parts.GetObject(i)));
    }
    Container& links = file->GetHardLinks();
    for (ULONG i = 0; i < links.Count(); ++i)
    {
        KoUnixHardLink* link = static_cast<KoUnixHardLink*>(links.GetObject(i));
        // A link of a file that is not the link's own any more names that file first.
        if (link->GetFile() != file)
            WriteFile(link->GetFile());
        WriteObject(link);
    }
    Leave(file);
    return true;
}

bool KoScriptWriter::WriteProcedure(KoProcedure* procedure)
{
    WriteObject(procedure);
    return true;
}

bool KoScriptWriter::WriteOs2Creator(KoOs2Creator* creator)
{
    if (creator == nullptr)
        return true;
    WriteDirectoryChain(creator->GetIconDir());
    WriteObject(creator);
    return true;
}

bool KoScriptWriter::WriteOs2Class(KoOs2Class* os2Class)
{
    if (os2Class == nullptr)
        return true;
    WriteFile(os2Class->GetDll());
    WriteMember(os2Class, os2Class->GetModule());
    return true;
}

bool KoScriptWriter::WriteOs2Template(KoOs2Template* os2Template)
{
    if (os2Template == nullptr)
        return true;
    WriteFile(os2Template->GetIcon());
    WriteOs2Class(os2Template->GetOs2Class());
    WriteObject(os2Template);
    return true;
}

bool KoScriptWriter::WriteFolder(KoFolder* folder)
{
    if (folder == nullptr)
        return true;
    WriteFile(folder->GetOs2OpenIcon());
    WriteFile(folder->GetOs2CloseIcon());
    WriteObject(folder);
    return true;
}

bool KoScriptWriter::WriteFolderItem(KoFolderItem* item)
{
    if (item == nullptr || !Enter(item))
        return true;
    WriteFolder(item->GetFolder());
    WriteFile(item->GetFile());
    WriteFolderItem(item->GetOs2Reference());
    WriteOs2Class(item->GetOs2Class());
    WriteOs2Creator(item->GetOs2Creator());
    WriteMember(item, item->GetModule());
    Leave(item);
    return true;
}

bool KoScriptWriter::WriteRegistryItemChain(KoRegistryItem* item)
{
    if (item == nullptr || !Enter(item))
        return true;
    WriteRegistryItemChain(item->GetParent());
    WriteMember(item, item->GetModule());
    Leave(item);
    return true;
}

bool KoScriptWriter::IsProfileWritten(const KoObject* profile) const
{
    if (m_mode == KO_MODE_STANDALONE || m_mode == KO_MODE_NETWORK)
        return true;
    return m_mode == KO_MODE_WORKSTATION && !static_cast<const KoProfile*>(profile)->IsNetwork();
}

void KoScriptWriter::WriteModuleHead(KoModule* module)
{
    if (module == nullptr || module->IsPredefined() || m_written.Find(GetScriptId(module)) != nullptr ||
        !m_headsVisiting.insert(module).second)
        return;
    WriteModuleHead(module->GetParent());
    Container& files = module->GetFiles();
    for (ULONG i = 0; i < files.Count(); ++i)
        WriteFile(static_cast<KoFile*>(files.GetObject(i)));
    Container& procedures = module->GetProcedures();
    for (ULONG i = 0; i < procedures.Count(); ++i)
        WriteProcedure(static_cast<KoProcedure*>(procedures.GetObject(i)));
    WriteObject(module);
    m_headsVisiting.erase(module);
}

void KoScriptWriter::WriteMember(KoObject* object, KoModule* module)
{
    if (object == nullptr || object->IsPredefined() || m_written.Find(GetScriptId(object)) != nullptr)
        return;
    // The reader appends a member to a list where it stands in the text, so the members before
    // it in its lists come first, also when something else makes it be written early.
    auto lists = m_memberLists.find(object);
    if (lists != m_memberLists.end() && m_predecessorsVisiting.insert(object).second)
    {
        for (const auto& [module, kind] : lists->second)
        {
            Container& list = GetList(*module, kind);
            for (ULONG i = 0; i < list.Count() && list.GetObject(i) != object; ++i)
                WriteListMember(static_cast<KoObject*>(list.GetObject(i)), kind);
        }
        m_predecessorsVisiting.erase(object);
        if (m_written.Find(GetScriptId(object)) != nullptr)
            return;
    }
    auto listed = m_memberModules.find(object);
    if (listed != m_memberModules.end())
        for (KoModule* other : listed->second)
            WriteModuleHead(other);
    WriteModuleHead(module);
    WriteObject(object);
}

void KoScriptWriter::IndexMembers(KoModule* module)
{
    if (module == nullptr || !Enter(module))
        return;
    const MemberList kinds[] = {Profiles,      ProfileItems, RegistryItems,
                                RegistryAreas, FolderItems,  Os2Classes};
    for (MemberList kind : kinds)
    {
        Container& list = GetList(*module, kind);
        for (ULONG i = 0; i < list.Count(); ++i)
        {
            const KoObject* member = static_cast<KoObject*>(list.GetObject(i));
            m_memberModules[member].push_back(module);
            auto& lists = m_memberLists[member];
            if (lists.empty() || lists.back().first != module || lists.back().second != kind)
                lists.emplace_back(module, kind);
        }
    }
    Container& submodules = module->GetSubmodules();
    for (ULONG i = 0; i < submodules.Count(); ++i)
        IndexMembers(static_cast<KoModule*>(submodules.GetObject(i)));
    Leave(module);
}

bool KoScriptWriter::WriteModule(KoModule* module)
{
    if (module == nullptr || !Enter(module))
        return true;
    WriteModuleHead(module);

    Container& submodules = module->GetSubmodules();
    for (ULONG i = 0; i < submodules.Count(); ++i)
        WriteModule(static_cast<KoModule*>(submodules.GetObject(i)));
    const MemberList order[] = {FolderItems,   Profiles,      ProfileItems,
                                RegistryItems, RegistryAreas, Os2Classes};
    for (MemberList kind : order)
    {
        Container& list = GetList(*module, kind);
        for (ULONG i = 0; i < list.Count(); ++i)
            WriteListMember(static_cast<KoObject*>(list.GetObject(i)), kind);
    }
    Container& templates = module->GetOs2Templates();
    for (ULONG i = 0; i < templates.Count(); ++i)
        WriteOs2Template(static_cast<KoOs2Template*>(templates.GetObject(i)));
    Leave(module);
    return true;
}

Container& KoScriptWriter::GetList(KoModule& module, MemberList kind)
{
    switch (kind)
    {
    case Profiles:
        return module.GetProfiles();
    case ProfileItems:
        return module.GetProfileItems();
    case RegistryItems:
        return module.GetRegistryItems();
    case RegistryAreas:
        return module.GetRegistryAreas();
    case FolderItems:
        return module.GetFolderItems();
    case Os2Classes:
        break;
    }
    return module.GetOs2Classes();
}

void KoScriptWriter::WriteListMember(KoObject* member, MemberList kind)
{
    switch (kind)
    {
    case Profiles:
    {
        KoProfile* profile = static_cast<KoProfile*>(member);
        if (!IsProfileWritten(profile))
            return;
        WriteDirectoryChain(profile->GetDir());
        WriteMember(profile, profile->GetModule());
        return;
    }
    case ProfileItems:
    {
        KoProfileItem* item = static_cast<KoProfileItem*>(member);
        KoProfile* profile = item->GetProfile();
        if (profile == nullptr || !IsProfileWritten(profile))
            return;
        WriteDirectoryChain(profile->GetDir());
        WriteMember(profile, profile->GetModule());
        WriteMember(item, item->GetModule());
        return;
    }
    case RegistryItems:
        WriteRegistryItemChain(static_cast<KoRegistryItem*>(member));
        return;
    case RegistryAreas:
        WriteMember(member, static_cast<KoRegistryArea*>(member)->GetModule());
        return;
    case FolderItems:
        WriteFolderItem(static_cast<KoFolderItem*>(member));
        return;
    case Os2Classes:
        WriteOs2Class(static_cast<KoOs2Class*>(member));
        return;
    }
}
