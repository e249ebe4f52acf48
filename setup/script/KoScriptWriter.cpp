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

#include <cstdint>
#include <string>

namespace
{
const char kEncodedPrefix[] = "KoId_";

// Entries of a list up to which reaching one by its position costs no more than reading the
// list once in order.
constexpr ULONG kShortList = 64;

// The record table starts with room for this many objects.
constexpr std::size_t kFirstRecords = 1024;

// Addresses differ mostly in their middle bits: a multiplication spreads them over the word.
std::size_t SlotOf(const void* key, std::size_t mask)
{
    unsigned long long h = static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(key));
    h *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h ^ (h >> 32)) & mask;
}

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

KoScriptWriter::KoScriptWriter(LuStream& stream) : m_stream(stream), m_idOwners(2017, false, 0.8, 2.0)
{
    ReserveRecords(kFirstRecords);
}

void KoScriptWriter::SetScript(KoScript& script)
{
    // The identifiers that the previous script answered for are owned in the table from now on.
    if (m_script != nullptr && m_script != &script)
        for (const Slot& slot : m_slots)
            if (slot.key != nullptr && (slot.record->flags & IdUnlisted) != 0)
            {
                m_idOwners.Insert(slot.record->id, const_cast<void*>(slot.key));
                slot.record->flags &= ~IdUnlisted;
            }
    if (m_script != &script && m_idOwners.GetCount() != 0)
        m_ownersUnchecked = true;
    m_script = &script;
    ReserveRecords(script.GetObjects().GetCount() + 1);
}

void KoScriptWriter::ReserveRecords(std::size_t count)
{
    // At most half the slots in use, so that a probe ends soon.
    std::size_t size = 16;
    while (size < 2 * count)
        size *= 2;
    if (size <= m_slots.size())
        return;
    std::vector<Slot> slots(size, Slot{nullptr, nullptr});
    const std::size_t mask = size - 1;
    for (const Slot& slot : m_slots)
    {
        if (slot.key == nullptr)
            continue;
        std::size_t i = SlotOf(slot.key, mask);
        while (slots[i].key != nullptr)
            i = (i + 1) & mask;
        slots[i] = slot;
    }
    m_slots.swap(slots);
    m_slotMask = mask;
}

KoScriptWriter::Record* KoScriptWriter::FindRecord(const void* object) const
{
    for (std::size_t i = SlotOf(object, m_slotMask);; i = (i + 1) & m_slotMask)
    {
        const Slot& slot = m_slots[i];
        if (slot.key == object)
            return slot.record;
        if (slot.key == nullptr)
            return nullptr;
    }
}

KoScriptWriter::Record& KoScriptWriter::GetRecord(const void* object)
{
    std::size_t i = SlotOf(object, m_slotMask);
    for (; m_slots[i].key != nullptr; i = (i + 1) & m_slotMask)
        if (m_slots[i].key == object)
            return *m_slots[i].record;
    if (2 * (m_records.size() + 1) > m_slots.size())
    {
        ReserveRecords(m_records.size() + 1);
        i = SlotOf(object, m_slotMask);
        while (m_slots[i].key != nullptr)
            i = (i + 1) & m_slotMask;
    }
    Record& record = m_records.emplace_back();
    m_slots[i] = Slot{object, &record};
    return record;
}

bool KoScriptWriter::HasFlag(const void* object, ULONG flag) const
{
    const Record* record = FindRecord(object);
    return record != nullptr && (record->flags & flag) != 0;
}

bool KoScriptWriter::SetFlag(const void* object, ULONG flag)
{
    Record& record = GetRecord(object);
    if ((record.flags & flag) != 0)
        return false;
    record.flags |= flag;
    return true;
}

void KoScriptWriter::ClearFlag(const void* object, ULONG flag)
{
    if (Record* record = FindRecord(object))
        record->flags &= ~flag;
}

KoScriptWriter::~KoScriptWriter() = default;

String KoScriptWriter::GetScriptId(const KoObject* object)
{
    Record& record = GetRecord(object);
    if ((record.flags & HasId) != 0)
        return record.id;

    // An identifier is free when no other object was given it and no other object of the
    // script, to be written later, has it as its own. One that an object of the script has as
    // its own is given to that object only, so the script alone answers for it and the table of
    // owners is spared it, unless identifiers were given before this script was the one.
    bool held = false;
    const String& own = object->GetId();
    auto isFree = [&](const String& id)
    {
        const KoObject* holder = m_script != nullptr ? m_script->Find(id) : nullptr;
        // A predefined object stands for the same thing in every script: one brought in by a
        // merge is the written script's own of its identifier, which the reader resolves.
        if (holder != nullptr && holder != object && holder->IsPredefined() && object->IsPredefined() &&
            holder->GetId() == own)
            holder = object;
        if (holder != nullptr && holder != object)
            return false;
        if (holder == nullptr || m_ownersUnchecked)
        {
            const void* owner = m_idOwners.Find(id);
            if (owner != nullptr && owner != object)
                return false;
        }
        held = holder != nullptr;
        return true;
    };
    String id = own;
    if (!IsReadableId(own) || !isFree(own))
    {
        const String base = EncodeId(own);
        id = base;
        for (ULONG n = 2; !isFree(id); ++n)
            id = base + "_" + String(static_cast<LONG>(n));
    }
    if (held)
        record.flags |= IdUnlisted;
    else
        m_idOwners.Insert(id, const_cast<KoObject*>(object));
    record.id = id;
    record.flags |= HasId;
    return id;
}

bool KoScriptWriter::WriteNew(KoScript& script, LONG mode, const String& sourcePath, bool installFromNet)
{
    m_mode = mode;
    SetScript(script);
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
        if (Record* record = FindRecord(temporary))
        {
            if ((record->flags & HasId) != 0)
            {
                m_idOwners.Remove(record->id);
                m_idOwners.Insert(record->id, this);
            }
            // Its address may be another object's later.
            *record = Record();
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
    SetScript(script);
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
    // An identifier is given to one object only, so that none is written twice.
    if (HasFlag(object, Written))
        return false;
    GetScriptId(object);
    SetFlag(object, Written);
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
    // The modules that list the member but its own, the first time its own is there left out.
    static const std::vector<KoModule*> kNone;
    const Record* record = FindRecord(member);
    const std::vector<KoModule*>& listed = record != nullptr ? record->modules : kNone;
    std::size_t own = 0;
    while (own < listed.size() && listed[own] != module)
        ++own;
    if (listed.size() - (own < listed.size() ? 1 : 0) == 0)
    {
        WriteReference(name, module);
        return;
    }
    WritePropertyName(name);
    BeginList();
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (i != own)
            WriteListReference(listed[i]);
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
    return SetFlag(object, Visiting);
}

void KoScriptWriter::Leave(const KoObject* object)
{
    ClearFlag(object, Visiting);
}

// Every traversal runs as frames on a stack of the writer's own, so that no chain or tree of any
// depth recurses. A frame's step says where it goes on when the frame it called has finished.
void KoScriptWriter::Run(Task task, KoObject* object, Container* list)
{
    const std::size_t base = m_frames.size();
    Call(task, object, list, Profiles, nullptr);
    while (m_frames.size() > base)
        Step();
}

void KoScriptWriter::Call(Task task, KoObject* object, Container* list, MemberList kind, KoModule* module)
{
    Frame frame;
    frame.task = task;
    frame.object = object;
    frame.list = list;
    frame.kind = kind;
    frame.module = module;
    m_frames.push_back(frame);
}

bool KoScriptWriter::IsDone(const KoObject* object) const
{
    return HasFlag(object, Done);
}

void KoScriptWriter::Step()
{
    // The frame is copied back before any call, since a call may move the stack.
    Frame frame = m_frames.back();
    auto call = [&](Task task, KoObject* object, Container* list = nullptr)
    {
        m_frames.back() = frame;
        Call(task, object, list, Profiles, nullptr);
    };
    auto callMember = [&](KoObject* object, KoModule* module)
    {
        m_frames.back() = frame;
        Call(Task::Member, object, nullptr, Profiles, module);
    };
    auto finish = [&]() { m_frames.pop_back(); };
    const ULONG step = frame.step++;

    switch (frame.task)
    {
    case Task::DirectoryChain:
    {
        KoDirectory* dir = static_cast<KoDirectory*>(frame.object);
        if (step == 0)
        {
            if (dir == nullptr || IsDone(dir) || !Enter(dir))
                return finish();
            return call(Task::DirectoryChain, dir->GetParent());
        }
        WriteObject(dir);
        Leave(dir);
        SetFlag(dir, Done);
        return finish();
    }
    case Task::Directories:
    {
        // For each directory (index): its chain (index2 0), then its subdirectories (index2 1).
        // The walk of the tree keeps a set of its own, so that a chain is never cut short by
        // the tree above it.
        const ListView dirs = Items(*frame.list);
        for (;;)
        {
            if (frame.index2 == 2)
            {
                if (frame.walking)
                    ClearFlag(dirs.GetObject(frame.index), TreeVisiting);
                frame.walking = false;
                frame.index2 = 0;
                ++frame.index;
            }
            if (frame.index >= dirs.Count())
                return finish();
            KoDirectory* dir = static_cast<KoDirectory*>(dirs.GetObject(frame.index));
            if (frame.index2 == 0)
            {
                frame.index2 = 1;
                if (m_mode != KO_MODE_WORKSTATION || IsWorkstationDir(dir))
                    return call(Task::DirectoryChain, dir);
            }
            frame.index2 = 2;
            if (SetFlag(dir, TreeVisiting))
            {
                frame.walking = true;
                return call(Task::Directories, nullptr, &dir->GetSubdirectories());
            }
        }
    }
    case Task::File:
        return StepFile(frame, step);
    case Task::Os2Creator:
    {
        KoOs2Creator* creator = static_cast<KoOs2Creator*>(frame.object);
        if (creator == nullptr)
            return finish();
        if (step == 0)
            return call(Task::DirectoryChain, creator->GetIconDir());
        WriteObject(creator);
        return finish();
    }
    case Task::Os2Class:
    {
        KoOs2Class* os2Class = static_cast<KoOs2Class*>(frame.object);
        if (os2Class == nullptr || step == 2)
            return finish();
        if (step == 0)
            return call(Task::File, os2Class->GetDll());
        return callMember(os2Class, os2Class->GetModule());
    }
    case Task::Os2Template:
    {
        KoOs2Template* os2Template = static_cast<KoOs2Template*>(frame.object);
        if (os2Template == nullptr)
            return finish();
        if (step == 0)
            return call(Task::File, os2Template->GetIcon());
        if (step == 1)
            return call(Task::Os2Class, os2Template->GetOs2Class());
        WriteObject(os2Template);
        return finish();
    }
    case Task::Folder:
    {
        KoFolder* folder = static_cast<KoFolder*>(frame.object);
        if (folder == nullptr)
            return finish();
        if (step == 0)
            return call(Task::File, folder->GetOs2OpenIcon());
        if (step == 1)
            return call(Task::File, folder->GetOs2CloseIcon());
        WriteObject(folder);
        return finish();
    }
    case Task::FolderItem:
    {
        KoFolderItem* item = static_cast<KoFolderItem*>(frame.object);
        switch (step)
        {
        case 0:
            if (item == nullptr || IsDone(item) || !Enter(item))
                return finish();
            return call(Task::Folder, item->GetFolder());
        case 1:
            return call(Task::File, item->GetFile());
        case 2:
            return call(Task::FolderItem, item->GetOs2Reference());
        case 3:
            return call(Task::Os2Class, item->GetOs2Class());
        case 4:
            return call(Task::Os2Creator, item->GetOs2Creator());
        case 5:
            return callMember(item, item->GetModule());
        default:
            Leave(item);
            SetFlag(item, Done);
            return finish();
        }
    }
    case Task::RegistryItemChain:
    {
        KoRegistryItem* item = static_cast<KoRegistryItem*>(frame.object);
        switch (step)
        {
        case 0:
            if (item == nullptr || IsDone(item) || !Enter(item))
                return finish();
            return call(Task::RegistryItemChain, item->GetParent());
        case 1:
            return callMember(item, item->GetModule());
        default:
            Leave(item);
            SetFlag(item, Done);
            return finish();
        }
    }
    case Task::ModuleHead:
        return StepModuleHead(frame, step);
    case Task::Member:
        return StepMember(frame, step);
    case Task::ListMember:
        return StepListMember(frame, step);
    case Task::Module:
        return StepModule(frame, step);
    }
}

void KoScriptWriter::StepFile(Frame& frame, ULONG step)
{
    KoFile* file = static_cast<KoFile*>(frame.object);
    auto call = [&](Task task, KoObject* object)
    {
        m_frames.back() = frame;
        Call(task, object, nullptr, Profiles, nullptr);
    };
    auto finish = [&]() { m_frames.pop_back(); };
    // Steps 0-1 the whole of a part, 2-7 what the file needs and the file, then its parts
    // (index), then its hard links (index2, two steps each).
    switch (step)
    {
    case 0:
        if (file == nullptr || IsDone(file))
            return finish();
        // A part names its whole file, which is written first and writes its parts after it,
        // in their order, this one among them.
        if (file->GetPartOf() != nullptr && SetFlag(file, PartsVisiting))
        {
            frame.index = 1;
            return call(Task::File, file->GetPartOf());
        }
        m_frames.back() = frame;
        return;
    case 1:
        if (frame.index == 1)
            ClearFlag(file, PartsVisiting);
        frame.index = 0;
        if (IsDone(file) || !Enter(file))
            return finish();
        return call(Task::DirectoryChain, file->GetDir());
    case 2:
        return call(Task::DirectoryChain, file->GetNetDir() != nullptr ? file->GetNetDir() : file->GetDir());
    case 3:
        WriteObject(file->GetCarrier());
        return call(Task::File, file->GetOs2EAFile());
    case 4:
        return call(Task::Os2Creator, file->GetOs2Creator());
    case 5:
        WriteObject(file);
        if (m_mode == KO_MODE_WORKSTATION)
            ++frame.step;
        m_frames.back() = frame;
        return;
    case 6:
    {
        const ListView parts = Items(file->GetParts());
        if (frame.index < parts.Count())
        {
            --frame.step;
            return call(Task::File, static_cast<KoFile*>(parts.GetObject(frame.index++)));
        }
        m_frames.back() = frame;
        return;
    }
    default:
    {
        const ListView links = Items(file->GetHardLinks());
        const ULONG i = (step - 7) / 2;
        if (i >= links.Count())
        {
            Leave(file);
            SetFlag(file, Done);
            return finish();
        }
        KoUnixHardLink* link = static_cast<KoUnixHardLink*>(links.GetObject(i));
        if ((step - 7) % 2 == 0)
        {
            // A link of a file that is not the link's own any more names that file first.
            if (link->GetFile() != file)
                return call(Task::File, link->GetFile());
            m_frames.back() = frame;
            return;
        }
        WriteObject(link);
        m_frames.back() = frame;
        return;
    }
    }
}

bool KoScriptWriter::WriteDirectoryChain(KoDirectory* dir)
{
    Run(Task::DirectoryChain, dir);
    return true;
}

bool KoScriptWriter::WriteDirectories(Container& dirs)
{
    Run(Task::Directories, nullptr, &dirs);
    return true;
}

bool KoScriptWriter::WriteFile(KoFile* file)
{
    Run(Task::File, file);
    return true;
}

bool KoScriptWriter::WriteProcedure(KoProcedure* procedure)
{
    WriteObject(procedure);
    return true;
}

bool KoScriptWriter::WriteOs2Creator(KoOs2Creator* creator)
{
    Run(Task::Os2Creator, creator);
    return true;
}

bool KoScriptWriter::WriteOs2Class(KoOs2Class* os2Class)
{
    Run(Task::Os2Class, os2Class);
    return true;
}

bool KoScriptWriter::WriteOs2Template(KoOs2Template* os2Template)
{
    Run(Task::Os2Template, os2Template);
    return true;
}

bool KoScriptWriter::WriteFolder(KoFolder* folder)
{
    Run(Task::Folder, folder);
    return true;
}

bool KoScriptWriter::WriteFolderItem(KoFolderItem* item)
{
    Run(Task::FolderItem, item);
    return true;
}

bool KoScriptWriter::WriteRegistryItemChain(KoRegistryItem* item)
{
    Run(Task::RegistryItemChain, item);
    return true;
}

bool KoScriptWriter::WriteModule(KoModule* module)
{
    Run(Task::Module, module);
    return true;
}

bool KoScriptWriter::IsWorkstationDir(KoDirectory* dir)
{
    // As KoDirectory::IsWorkstationDir, with what is known of each directory kept: asked for
    // every directory of a deep tree, each would walk its parents and its whole subtree again.
    {
        const Record& known = GetRecord(dir);
        if ((known.flags & WorkstationKnown) != 0)
            return (known.flags & Workstation) != 0;
    }

    // A system directory by its own mark or one above it.
    std::vector<const KoDirectory*> chain;
    bool system = false;
    for (const KoDirectory* up = dir; up != nullptr; up = up->GetParent())
    {
        Record& record = GetRecord(up);
        if ((record.flags & SystemKnown) != 0)
        {
            system = (record.flags & System) != 0;
            break;
        }
        if ((record.flags & OnChain) != 0)
            break;
        record.flags |= OnChain;
        chain.push_back(up);
    }
    for (std::size_t i = chain.size(); i-- > 0;)
    {
        system = system || chain[i]->IsOwnSystemDir();
        Record& record = GetRecord(chain[i]);
        record.flags = (record.flags & ~OnChain) | SystemKnown | (system ? ULONG(System) : 0u);
    }

    // Marked itself, or a subdirectory anywhere below it, after its own subdirectories.
    struct Visit
    {
        KoDirectory* dir;
        ULONG next;
        bool marked;
    };
    std::vector<Visit> stack{{dir, 0, dir->IsWorkstation() || dir->IsOwnSystemDir()}};
    SetFlag(dir, Open);
    while (!stack.empty())
    {
        Visit& top = stack.back();
        const ListView subdirs = Items(top.dir->GetSubdirectories());
        if (!top.marked && top.next < subdirs.Count())
        {
            KoDirectory* sub = static_cast<KoDirectory*>(subdirs.GetObject(top.next++));
            Record& below = GetRecord(sub);
            if ((below.flags & MarkedKnown) != 0)
                top.marked = (below.flags & Marked) != 0;
            else if ((below.flags & Open) == 0)
            {
                below.flags |= Open;
                stack.push_back(Visit{sub, 0, sub->IsWorkstation() || sub->IsOwnSystemDir()});
            }
            continue;
        }
        const Visit done = top;
        stack.pop_back();
        Record& record = GetRecord(done.dir);
        record.flags = (record.flags & ~(Open | Marked)) | MarkedKnown | (done.marked ? ULONG(Marked) : 0u);
        if (!stack.empty())
            stack.back().marked = stack.back().marked || done.marked;
    }
    Record& record = GetRecord(dir);
    const bool result = system || (record.flags & Marked) != 0;
    record.flags |= WorkstationKnown | (result ? ULONG(Workstation) : 0u);
    return result;
}

bool KoScriptWriter::IsProfileWritten(const KoObject* profile) const
{
    if (m_mode == KO_MODE_STANDALONE || m_mode == KO_MODE_NETWORK)
        return true;
    return m_mode == KO_MODE_WORKSTATION && !static_cast<const KoProfile*>(profile)->IsNetwork();
}

bool KoScriptWriter::IsWritten(const KoObject* object)
{
    // Every object is written under an identifier of its own, so that an identifier in the set
    // of written ones is that of an object written.
    return HasFlag(object, Written);
}

KoScriptWriter::ListView KoScriptWriter::Items(Container& list)
{
    // Each list is read once in order through its own cursor, which is put back: reaching an
    // entry by its position walks the blocks before it.
    // A short list is reached by position as fast.
    if (list.Count() <= kShortList)
        return ListView{&list, nullptr};
    auto known = m_items.find(&list);
    if (known == m_items.end())
    {
        std::vector<void*> items;
        items.reserve(list.Count());
        const ULONG current = list.GetCurPos();
        for (void* entry = list.First(); items.size() < list.Count(); entry = list.Next())
            items.push_back(entry);
        if (current != CONTAINER_ENTRY_NOTFOUND)
            list.Seek(current);
        known = m_items.emplace(&list, std::move(items)).first;
    }
    return ListView{&list, &known->second};
}

void KoScriptWriter::StepModuleHead(Frame& frame, ULONG step)
{
    KoModule* module = static_cast<KoModule*>(frame.object);
    auto call = [&](Task task, KoObject* object)
    {
        m_frames.back() = frame;
        Call(task, object, nullptr, Profiles, nullptr);
    };
    // Step 0 the parent, then the files (index), then the procedures and the module.
    if (step == 0)
    {
        if (module == nullptr || module->IsPredefined() || IsWritten(module) ||
            !SetFlag(module, HeadVisiting))
        {
            m_frames.pop_back();
            return;
        }
        return call(Task::ModuleHead, module->GetParent());
    }
    const ListView files = Items(module->GetFiles());
    if (frame.index < files.Count())
        return call(Task::File, static_cast<KoFile*>(files.GetObject(frame.index++)));
    const ListView procedures = Items(module->GetProcedures());
    for (ULONG i = 0; i < procedures.Count(); ++i)
        WriteProcedure(static_cast<KoProcedure*>(procedures.GetObject(i)));
    WriteObject(module);
    ClearFlag(module, HeadVisiting);
    m_frames.pop_back();
}

void KoScriptWriter::StepMember(Frame& frame, ULONG step)
{
    KoObject* object = frame.object;
    auto finish = [&]() { m_frames.pop_back(); };
    if (step == 0)
    {
        if (object == nullptr || object->IsPredefined() || IsWritten(object))
            return finish();
        const Record* record = FindRecord(object);
        // index2 counts the lists done; index is the next place to look at in the current one.
        frame.index = frame.index2 = 0;
        frame.walking = record != nullptr && !record->places.empty() && SetFlag(object, PredecessorsVisiting);
        m_frames.back() = frame;
        return;
    }
    if (frame.walking)
    {
        // The reader appends a member to a list where it stands in the text, so the members
        // before it in its lists come first, also when something else makes it be written
        // early. Each list remembers how far its members have been written in order, so that
        // no member is walked past twice.
        const std::vector<ListPlace>& places = FindRecord(object)->places;
        if (frame.index != 0)
        {
            // The member before index has just been written with what it needs.
            ULONG& done = m_listDone[places[frame.index2].list];
            if (done < frame.index)
                done = frame.index;
        }
        while (frame.index2 < places.size())
        {
            const ListPlace& place = places[frame.index2];
            const ULONG done = m_listDone[place.list];
            if (frame.index < done)
                frame.index = done;
            if (frame.index < place.position)
            {
                KoObject* member = static_cast<KoObject*>(Items(*place.list).GetObject(frame.index++));
                m_frames.back() = frame;
                Call(Task::ListMember, member, place.list, place.kind, nullptr);
                return;
            }
            ++frame.index2;
            frame.index = 0;
        }
        ClearFlag(object, PredecessorsVisiting);
        frame.walking = false;
        if (IsWritten(object))
            return finish();
        frame.index = 0;
    }
    // Then the modules that list it and its own, with what they need, and the member.
    const Record* listed = FindRecord(object);
    const ULONG others = listed != nullptr ? ULONG(listed->modules.size()) : 0;
    if (frame.index < others)
    {
        KoModule* other = listed->modules[frame.index++];
        m_frames.back() = frame;
        Call(Task::ModuleHead, other, nullptr, Profiles, nullptr);
        return;
    }
    if (frame.index == others)
    {
        ++frame.index;
        m_frames.back() = frame;
        Call(Task::ModuleHead, frame.module, nullptr, Profiles, nullptr);
        return;
    }
    WriteObject(object);
    finish();
}

void KoScriptWriter::StepListMember(Frame& frame, ULONG step)
{
    KoObject* member = frame.object;
    auto call = [&](Task task, KoObject* object)
    {
        m_frames.back() = frame;
        Call(task, object, nullptr, Profiles, nullptr);
    };
    auto callMember = [&](KoObject* object, KoModule* module)
    {
        m_frames.back() = frame;
        Call(Task::Member, object, nullptr, Profiles, module);
    };
    auto finish = [&]() { m_frames.pop_back(); };
    switch (frame.kind)
    {
    case Profiles:
    {
        KoProfile* profile = static_cast<KoProfile*>(member);
        if (step == 2 || !IsProfileWritten(profile))
            return finish();
        if (step == 0)
            return call(Task::DirectoryChain, profile->GetDir());
        return callMember(profile, profile->GetModule());
    }
    case ProfileItems:
    {
        KoProfileItem* item = static_cast<KoProfileItem*>(member);
        KoProfile* profile = item->GetProfile();
        if (step == 3 || profile == nullptr || !IsProfileWritten(profile))
            return finish();
        if (step == 0)
            return call(Task::DirectoryChain, profile->GetDir());
        if (step == 1)
            return callMember(profile, profile->GetModule());
        return callMember(item, item->GetModule());
    }
    case RegistryItems:
        if (step == 1)
            return finish();
        return call(Task::RegistryItemChain, member);
    case RegistryAreas:
        if (step == 1)
            return finish();
        return callMember(member, static_cast<KoRegistryArea*>(member)->GetModule());
    case FolderItems:
        if (step == 1)
            return finish();
        return call(Task::FolderItem, member);
    case Os2Classes:
        if (step == 1)
            return finish();
        return call(Task::Os2Class, member);
    }
}

void KoScriptWriter::StepModule(Frame& frame, ULONG step)
{
    KoModule* module = static_cast<KoModule*>(frame.object);
    auto call = [&](Task task, KoObject* object, MemberList kind = Profiles)
    {
        m_frames.back() = frame;
        Call(task, object, nullptr, kind, nullptr);
    };
    // Step 0 the head, then the submodules (index), then each member list in turn (index2 the
    // list, index its members), then the templates.
    static const MemberList order[] = {FolderItems,   Profiles,      ProfileItems,
                                       RegistryItems, RegistryAreas, Os2Classes};
    constexpr ULONG kLists = sizeof(order) / sizeof(order[0]);
    if (step == 0)
    {
        if (module == nullptr || !Enter(module))
        {
            m_frames.pop_back();
            return;
        }
        frame.index = frame.index2 = 0;
        return call(Task::ModuleHead, module);
    }
    if (frame.index2 == 0)
    {
        const ListView submodules = Items(module->GetSubmodules());
        if (frame.index < submodules.Count())
            return call(Task::Module, static_cast<KoModule*>(submodules.GetObject(frame.index++)));
        frame.index = 0;
        frame.index2 = 1;
    }
    while (frame.index2 <= kLists)
    {
        const MemberList kind = order[frame.index2 - 1];
        Container& list = GetList(*module, kind);
        if (frame.index < Items(list).Count())
        {
            KoObject* member = static_cast<KoObject*>(Items(list).GetObject(frame.index++));
            m_frames.back() = frame;
            Call(Task::ListMember, member, &list, kind, nullptr);
            return;
        }
        frame.index = 0;
        ++frame.index2;
    }
    const ListView templates = Items(module->GetOs2Templates());
    if (frame.index < templates.Count())
        return call(Task::Os2Template, static_cast<KoOs2Template*>(templates.GetObject(frame.index++)));
    Leave(module);
    m_frames.pop_back();
}

void KoScriptWriter::IndexMembers(KoModule* root)
{
    // Depth first with a stack of its own, each module entered on the way down and left when
    // all below it are done, so that a module listed below itself ends the descent.
    struct Visit
    {
        KoModule* module;
        ULONG next;
    };
    std::vector<Visit> stack;
    auto enter = [&](KoModule* module)
    {
        if (module == nullptr || !Enter(module))
            return;
        const MemberList kinds[] = {Profiles,      ProfileItems, RegistryItems,
                                    RegistryAreas, FolderItems,  Os2Classes};
        for (MemberList kind : kinds)
        {
            Container& list = GetList(*module, kind);
            const ListView items = Items(list);
            for (ULONG i = 0; i < items.Count(); ++i)
            {
                const KoObject* member = static_cast<KoObject*>(items.GetObject(i));
                Record& record = GetRecord(member);
                record.modules.push_back(module);
                std::vector<ListPlace>& places = record.places;
                if (places.empty() || places.back().list != &list)
                    places.push_back(ListPlace{&list, kind, i});
            }
        }
        stack.push_back(Visit{module, 0});
    };
    enter(root);
    while (!stack.empty())
    {
        Visit& top = stack.back();
        const ListView submodules = Items(top.module->GetSubmodules());
        if (top.next < submodules.Count())
        {
            enter(static_cast<KoModule*>(submodules.GetObject(top.next++)));
            continue;
        }
        Leave(top.module);
        stack.pop_back();
    }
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
