/*
 * Finds typed resource records in loaded modules and tracks the ones being read on a stack in each
 * manager. Opening a record pushes a context and makes that manager current; the reader then
 * advances through the record's own part, and popping the context gives back its block and the
 * previous current manager. A lookup tries the children of the record on top before the module's
 * top-level resources, so nested records must be opened while their parent is still open. The
 * module list, the default manager and the current manager live in one shared record, created on
 * first need. Modules in the list are shared by name and counted.
 */
#include "gui/base/ResMgr.h"

#include "gui/base/LuData.h"
#include "gui/base/ResourceData.h"
#include "os2/DosModules.h"
#include "os2/DosSystem.h"
#include "os2/WinPointers.h"
#include "tools/intl/International.h"
#include "tools/intl/NationalSettings.h"

#include <cstring>

namespace
{
// The module that CreateResMgr has just opened for the ResMgr it builds next.
ResModule* g_preparedModule = nullptr;
constexpr HWND kDesktop = 1;

// The record's slot: LUDATA's, or one of the library's own while no LUDATA is registered.
ResMgrData*& Slot()
{
    // The result is a reference to the slot itself, so callers can fill or clear it. The choice is
    // made anew on each call and follows whether LUDATA is registered at that moment.
    static ResMgrData* unregistered = nullptr;
    LUDATA* d = GetLUData();
    return d ? d->roots : unregistered;
}

ResMgrData& Data()
{
    // Creates the record when the slot is empty. Code that cleans up uses Slot() instead, so that
    // tearing down does not bring a new record into being.
    ResMgrData*& slot = Slot();
    if (!slot)
        slot = CreateResMgrData();
    return *slot;
}

USHORT LittleWord(const BYTE* p)
{
    // Built from single bytes, so alignment and the byte order of the machine do not matter: 0x37
    // 0x01 gives 0x0137, which is 311.
    return static_cast<USHORT>(p[0] | (p[1] << 8));
}

// The sizes of a record that may use `room` bytes: total at least the header, first child from
// 8 to the total, all inside the room.
bool RecordFits(const BYTE* record, ULONG room)
{
    gfx::ResourceHeader header;
    return gfx::ReadResourceHeader(record, room, header);
}

// Size of the record with its children. The header is four words: id at 0, type at 2, total size
// at 4, own size at 6.
USHORT TotalSize(const BYTE* record)
{
    return LittleWord(record + 4);
}

// Size of the header and the record's own fields, which is also the offset of the first child. It
// equals the total size when there are no children.
USHORT OwnSize(const BYTE* record)
{
    return LittleWord(record + 6);
}

ResModule* LoadResourceModule(const char* name)
{
    std::string load(name);
    // A bare name loses a three-letter extension, so "app01.dll" is loaded as "app01"; a name with
    // a backslash is passed on unchanged. The module keeps the full name as given, because
    // AcquireModule compares that spelling.
    if (load.find('\\') == std::string::npos && load.size() > 4 && load[load.size() - 4] == '.')
        load.erase(load.size() - 4);
    HMODULE handle = 0;
    if (DosLoadModule(nullptr, 0, load.c_str(), &handle) != 0)
        return nullptr;
    auto* module = new ResModule;
    module->refCount = 1;
    module->handle = handle;
    const std::size_t length = std::strlen(name);
    module->name = new char[length + 1];
    std::memcpy(module->name, name, length + 1);
    return module;
}

void FreeResourceModule(ResModule* module)
{
    // The program's own module has handle 0 and was never loaded here, so there is nothing to
    // unload for it.
    if (module->handle)
        DosFreeModule(module->handle);
    delete[] module->name;
    delete module;
}

bool IsResourceAvailable(const ResModule* module, USHORT type, USHORT id)
{
    PVOID block = nullptr;
    // The resource is fetched just to see whether it exists and is given back at once, so no
    // context or block remains.
    if (DosGetResource(module->handle, type, id, &block) != 0 || !block)
        return false;
    DosFreeResource(block);
    return true;
}

// The block of a top-level record, NULL when missing or when its sizes do not fit the block.
const BYTE* GetResourceData(const ResModule* module, USHORT type, USHORT id, void*& block)
{
    block = nullptr;
    ULONG size = 0;
    if (DosQueryResourceSize(module->handle, type, id, &size) != 0 ||
        DosGetResource(module->handle, type, id, &block) != 0)
        return nullptr;
    // The size word inside the record is checked against the real size of the resource, because
    // later walks rely on the header alone. On success the caller owns the block and gives it back
    // with FreeResourceData.
    if (!RecordFits(static_cast<const BYTE*>(block), size))
    {
        DosFreeResource(block);
        block = nullptr;
        return nullptr;
    }
    return static_cast<const BYTE*>(block);
}

void FreeResourceData(void* block)
{
    if (block)
        DosFreeResource(block);
}

// First and second choice of module code of a language.
void LanguageCodes(USHORT language, const char*& first, const char*& second)
{
    // The second choice is null for most languages, but the first is set on every path, including
    // the default, and CreateResMgr compares it without a null check.
    second = nullptr;
    switch (language)
    {
    case 9:
    case 2057:
    case 6153:
        first = "44";
        break;
    case 20:
    case 1044:
        first = "47";
        break;
    case 1029:
        first = "42";
        break;
    case 1030:
        first = "45";
        break;
    case 1031:
    case 2055:
    case 3079:
        first = "49";
        break;
    case 1034:
    case 2058:
    case 3082:
        first = "34";
        break;
    case 1035:
        first = "05";
        break;
    case 1036:
    case 2060:
    case 4108:
        first = "33";
        break;
    case 1038:
        first = "36";
        break;
    case 1040:
    case 2064:
        first = "39";
        break;
    case 1043:
    case 2067:
        first = "31";
        break;
    case 1045:
        first = "48";
        break;
    case 1046:
        first = "55";
        second = "03";
        break;
    case 1049:
        first = "07";
        break;
    case 1051:
        first = "04";
        break;
    case 1053:
        first = "46";
        break;
    case 2070:
        first = "03";
        break;
    case 3081:
    case 5129:
        first = "61";
        break;
    case 3084:
        first = "02";
        second = "33";
        break;
    default:
        first = "01";
        break;
    }
}
} // namespace

ResMgrData* CreateResMgrData()
{
    return new ResMgrData;
}

void DestroyResMgrData(ResMgrData* data)
{
    if (!data)
        return;
    ResMgrData*& slot = Slot();
    if (slot != data)
    {
        // Not the one in use: nothing of it is reachable, so its modules cannot be freed here.
        delete data;
        return;
    }
    // The record must still be in its slot here: FreeAllModules and the destructor of the default
    // manager both reach it through Slot(). The slot is cleared last.
    ResMgr::FreeAllModules();
    delete data;
    slot = nullptr;
}

ResMgrData* GetResMgrData()
{
    return Slot();
}

void UnloadAllResourceModules()
{
    DestroyResMgrData(Slot());
}

void ReportResourceError(SHORT code)
{
    LUDATA* d = GetLUData();
    // The hook may return, so callers must leave their state consistent before reporting and still
    // handle the failure themselves. Without a hook this function does not return.
    if (d && d->resExceptionHook)
    {
        d->resExceptionHook(code);
        return;
    }
    UnloadAllResourceModules();
    DosExit(EXIT_PROCESS, 0xFFFF);
}

HPOINTER LoadLibPointer(USHORT id)
{
    static HMODULE libModule = 0;
    // Asks for a module that is already loaded and does not load it. A failed query leaves 0, so
    // the next call tries again, while a found handle is kept.
    if (!libModule && DosQueryModuleHandle("LUGUI", &libModule) != 0)
        libModule = 0;
    return libModule ? WinLoadPointer(kDesktop, libModule, id) : 0;
}

HPOINTER LoadResourcePointer(const ResModule* module, USHORT id)
{
    // Handle 0, as in the program's own module, makes WinLoadPointer look in the program's
    // executable.
    return module ? WinLoadPointer(kDesktop, module->handle, id) : 0;
}

// --- modules -------------------------------------------------------------------------------

ResModule* ResMgr::AcquireModule(const char* name)
{
    ResMgrData& data = Data();
    if (!name)
    {
        // One shared entry serves every request without a name. It stays out of the list and its
        // count is not raised, so ReleaseModule leaves it alone and FreeAllModules frees it.
        if (!data.programModule)
        {
            data.programModule = new ResModule;
            data.programModule->refCount = 1;
        }
        return data.programModule;
    }
    // Follows the walk so that a new module goes at the tail, or at the head of an empty list,
    // which keeps the order of first loading.
    ResModule* last = nullptr;
    for (ResModule* m = data.modules; m; m = m->next)
    {
        if (std::strcmp(m->name, name) == 0)
        {
            ++m->refCount;
            return m;
        }
        last = m;
    }
    ResModule* module = LoadResourceModule(name);
    if (!module)
        return nullptr;
    (last ? last->next : data.modules) = module;
    return module;
}

void ResMgr::ReleaseModule(ResModule* module)
{
    // Looked for by address first: after FreeAllModules a manager may still hold a module that
    // is gone, and the program's own module is never in the list.
    if (!module || !Slot())
        return;
    // Walks the links rather than the modules, so the first entry and a later one are unhooked in
    // the same way.
    for (ResModule** link = &Slot()->modules; *link; link = &(*link)->next)
    {
        if (*link != module)
            continue;
        if (module->refCount > 1)
        {
            --module->refCount;
            return;
        }
        *link = module->next;
        FreeResourceModule(module);
        return;
    }
}

void ResMgr::FreeAllModules()
{
    if (!Slot())
        return;
    // Frees the modules whatever their reference counts. Each one is unhooked first, so the list
    // never leads to a freed entry.
    while (ResModule* m = Slot()->modules)
    {
        Slot()->modules = m->next;
        FreeResourceModule(m);
    }
    // The default manager goes before the program module it uses. Its destructor compares the
    // module by address with the emptied list and so releases nothing.
    delete Slot()->defaultMgr; // clears the slot
    Slot()->defaultMgr = nullptr;
    if (Slot()->programModule)
    {
        FreeResourceModule(Slot()->programModule);
        Slot()->programModule = nullptr;
    }
}

// --- the manager ---------------------------------------------------------------------------

ResMgr::ResMgr(const char* moduleName)
{
    // A prepared module already carries the reference taken for this manager, and the name
    // argument is ignored. The variable is cleared at once so that the next manager does not take
    // the same module.
    if (g_preparedModule)
    {
        m_module = g_preparedModule;
        g_preparedModule = nullptr;
    }
    else
        m_module = AcquireModule(moduleName);
    m_top = 0;
    // Entry 0 has no record, so a child search from it finds nothing and the lookup goes on to the
    // module.
    m_stack[0] = ResContext();
    if (!m_module)
        ReportResourceError(RSC_ERROR_MISSING);
}

ResMgr::~ResMgr()
{
    // Records still open give their blocks back; nothing may point here afterwards.
    while (m_top > 0)
    {
        // Only records fetched from a module own a block. Children and records given by address
        // lie in memory held elsewhere.
        if (m_stack[m_top].flags & RES_CONTEXT_BLOCK)
            FreeResourceData(m_stack[m_top].block);
        --m_top;
    }
    if (Slot())
    {
        if (Slot()->currentMgr == this)
            Slot()->currentMgr = nullptr;
        if (Slot()->defaultMgr == this)
            Slot()->defaultMgr = nullptr;
    }
    ReleaseModule(m_module);
}

ResMgr* ResMgr::CreateResMgr(const String& prefix, USHORT language)
{
    if (language == 0x3FF)
    {
        LUDATA* d = GetLUData();
        language = d && d->resLanguageHook ? d->resLanguageHook() : GetSystemLanguage(0xFFFF);
    }
    // Also catches a language hook that answers 0.
    if (language == 0)
        language = GetSystemLanguage(0xFFFF);
    const char* candidates[5] = {nullptr, nullptr, "01", "44", "49"};
    LanguageCodes(language, candidates[0], candidates[1]);
    // Drops a fallback equal to the first choice so that a failed load is not tried twice.
    // Language 1031 tries "49", "01", "44"; language 3084 tries "02", "33", "01", "44", "49".
    for (int i = 2; i < 5; ++i)
        if (std::strcmp(candidates[0], candidates[i]) == 0)
            candidates[i] = nullptr;
    for (const char* code : candidates)
    {
        if (!code)
            continue;
        const std::string name = std::string(prefix.GetStr(), prefix.Len()) + code;
        if (ResModule* module = AcquireModule(name.c_str()))
        {
            // Hands the module over to the constructor on the next line, which then skips its own
            // lookup. Nothing may build another manager in between.
            g_preparedModule = module;
            return new ResMgr(nullptr);
        }
    }
    return nullptr;
}

const BYTE* ResMgr::FindSubResource(const ResContext& context, USHORT type, USHORT id)
{
    if (!context.base)
        return nullptr;
    // Visits direct children only, since each step skips a child with everything inside it. With
    // an own size of 20 and a total of 60, the first child is at offset 20; if its total is 16,
    // the next is at 36. The first match wins, and bit 15 of the stored id is ignored.
    const BYTE* at = context.base + OwnSize(context.base);
    const BYTE* end = context.base + TotalSize(context.base);
    while (at < end)
    {
        const ULONG room = static_cast<ULONG>(end - at);
        // A child under 8 bytes or past its parent ends the walk.
        if (!RecordFits(at, room))
            return nullptr;
        if (LittleWord(at + 2) == type && (LittleWord(at) & 0x7FFF) == id)
            return at;
        at += TotalSize(at);
    }
    return nullptr;
}

BOOL ResMgr::GetResource(const ResId& id, Resource* owner)
{
    if (id.GetResMgr() && id.GetResMgr() != this)
        return id.GetResMgr()->GetResource(id, owner);
    const USHORT type = id.GetType();
    const USHORT number = id.GetId() & 0x7FFF;
    // Entries 1 to 31 hold open records, so the push below stays inside the array of 32.
    if (m_top >= RSC_MAX_OPEN)
    {
        ReportResourceError(RSC_ERROR_MISSING);
        return FALSE;
    }
    ResMgrData& data = Data();
    // Remembered in the entry so that PopContext can make this manager current again.
    ResMgr* previous = data.currentMgr;
    data.currentMgr = this;

    ResContext& entry = m_stack[++m_top];
    entry = ResContext();
    entry.owner = owner;
    entry.id = number;
    entry.prev = previous;
    // With this flag Increment closes a childless record as soon as its own part is used up. An id
    // with RSC_KEEP stays open until PopContext.
    if (!(id.GetId() & RSC_KEEP) || id.GetRecord())
        entry.flags |= RES_CONTEXT_AUTORELEASE;

    const BYTE* record = nullptr;
    if (const BYTE* given = id.GetRecord())
    {
        // The sizes of a record in memory are checked against its own header only: the reader
        // that holds it has checked that it lies inside its parent.
        if (RecordFits(given, 0xFFFF) && LittleWord(given + 2) == type)
            record = given;
    }
    else
    {
        // The new entry is already pushed, so the parent to search is the one below it.
        record = FindSubResource(m_stack[m_top - 1], type, number);
        if (!record && m_module)
        {
            record = GetResourceData(m_module, type, number, entry.block);
            if (record)
                entry.flags |= RES_CONTEXT_BLOCK;
        }
    }
    if (!record)
    {
        // The entry is dropped before reporting, because the hook may return and the caller must
        // then find the stack at its earlier depth.
        --m_top;
        ReportResourceError(RSC_ERROR_MISSING);
        return FALSE;
    }
    // Reading starts at the header, not after it, so the caller has to step over its 8 bytes.
    entry.base = entry.pos = record;
    return TRUE;
}

ULONG ResMgr::ComputeAutoHelpId()
{
    ResMgrData* data = Slot();
    const ResMgr* mgr = data ? data->currentMgr : nullptr;
    // A help id is defined for a window record alone or with one child record open, which means a
    // depth of 1 or 2.
    if (!mgr || (mgr->m_top != 1 && mgr->m_top != 2))
        return 0;
    // A record opened by address has id 0 in its entry, so the id is then taken from its header.
    auto idOf = [](const ResContext& c) { return c.id ? c.id : LittleWord(c.base); };
    auto typeOf = [](const ResContext& c) { return LittleWord(c.base + 2); };
    const USHORT outerId = idOf(mgr->m_stack[1]);
    if (outerId == 0 || outerId > 0x7FFF)
        return 0;
    ULONG high = 0;
    switch (typeOf(mgr->m_stack[1]))
    {
    case 311:
        high = 0xA0000000;
        break;
    case 313:
        high = 0x60000000;
        break;
    case 315:
        high = 0x80000000;
        break;
    case 316:
        high = 0x40000000;
        break;
    case 367:
        high = 0xC0000000;
        break;
    case 369:
        high = 0x20000000;
        break;
    default:
        return 0;
    }
    // The window type takes bits 29 to 31 and its id the 15 bits from 14. Type 313 with id 2 gives
    // 0x60000000 | 0x8000 = 0x60008000.
    const ULONG outer = high | (static_cast<ULONG>(outerId) << 14);
    if (mgr->m_top == 1)
        return outer;
    const USHORT childId = idOf(mgr->m_stack[2]);
    // The child's id has the low 9 bits to itself, so a larger one would run into the type code
    // above it.
    if (childId == 0 || childId > 0x1FF)
        return 0;
    static const USHORT codes[][2] = {
        {334, 1},  {335, 2},  {336, 3},  {337, 4},  {338, 5},  {341, 6},  {340, 7},  {339, 8},  {326, 9},
        {352, 10}, {353, 11}, {354, 12}, {355, 13}, {356, 14}, {357, 15}, {358, 16}, {359, 17}, {360, 18},
        {361, 19}, {362, 20}, {363, 21}, {364, 22}, {330, 23}, {331, 24}, {332, 25}, {370, 0}};
    const USHORT childType = typeOf(mgr->m_stack[2]);
    for (const auto& c : codes)
        if (c[0] == childType)
            return childId | (static_cast<ULONG>(c[1]) << 9) | outer;
    return 0;
}

void ResMgr::PopContext(const Resource*)
{
    if (m_top == 0)
        return;
    ResContext& entry = m_stack[m_top];
    if (entry.flags & RES_CONTEXT_BLOCK)
        FreeResourceData(entry.block);
    // Saved before the entry is reset. If manager A was current when B opened a record and then
    // its child, popping the child leaves B current and popping the outer record brings A back.
    ResMgr* previous = entry.prev;
    entry = ResContext();
    --m_top;
    if (previous != this && Slot())
        Slot()->currentMgr = previous;
}

BOOL ResMgr::IsAvailable(const ResId& id, const Resource* owner) const
{
    if (id.GetResMgr() && id.GetResMgr() != this)
        return id.GetResMgr()->IsAvailable(id, owner);
    const USHORT type = id.GetType();
    const USHORT number = id.GetId() & 0x7FFF;
    // The open record is searched when no owner is given or when the owner is the one reading it.
    // For another owner the top record is not its own, so only the module is asked.
    if (!owner || owner == m_stack[m_top].owner)
    {
        const BYTE* record = id.GetRecord() ? id.GetRecord() : FindSubResource(m_stack[m_top], type, number);
        if (record)
            return LittleWord(record + 2) == type;
    }
    return m_module && IsResourceAvailable(m_module, type, number);
}

BYTE* ResMgr::CreateBlock(const ResId& id)
{
    if (!GetResource(id, nullptr))
        return nullptr;
    ResMgr* mgr = Resource::GetResManager(); // the one that pushed (it may be the ResId's)
    const USHORT size = mgr->GetRemainSize();
    const BYTE* record = mgr->m_stack[mgr->m_top].base;
    const SHORT depth = mgr->m_top;
    BYTE* copy = new BYTE[size];
    // Copied before the position moves, because Increment may close the record and free the block
    // it lies in. Nothing has been read yet, so the remaining size is the whole own part with its
    // header, without children.
    std::memcpy(copy, record, size);
    mgr->Increment(OwnSize(record));
    // Increment has already closed a childless record. One with children or opened with RSC_KEEP
    // is still on the stack and is closed here.
    if (mgr->m_top == depth)
        mgr->PopContext();
    return copy;
}

USHORT ResMgr::Increment(USHORT bytes)
{
    if (m_top == 0)
        return 0;
    ResContext& entry = m_stack[m_top];
    const BYTE* ownEnd = entry.base + OwnSize(entry.base);
    // Never past the record's own part.
    entry.pos = static_cast<ULONG>(ownEnd - entry.pos) > bytes ? entry.pos + bytes : ownEnd;
    // Taken before the possible pop, which resets the entry. The result is the low 16 bits of the
    // new read address, not a count of bytes.
    const USHORT low = static_cast<USHORT>(reinterpret_cast<std::uintptr_t>(entry.pos) & 0xFFFF);
    // A record with children stays open at its end so that they can still be looked up. Callers
    // compare GetDepth before and after to learn whether the record was closed.
    if (TotalSize(entry.base) == OwnSize(entry.base) && entry.pos == ownEnd &&
        (entry.flags & RES_CONTEXT_AUTORELEASE))
        PopContext();
    return low;
}

USHORT ResMgr::GetRemainSize() const
{
    if (m_top == 0)
        return 0;
    const ResContext& entry = m_stack[m_top];
    return static_cast<USHORT>(entry.base + OwnSize(entry.base) - entry.pos);
}

String ResMgr::GetFileName() const
{
    return m_module && m_module->name ? String(m_module->name) : String();
}

USHORT ResMgr::GetStringSize(const char* text)
{
    const std::size_t length = std::strlen(text);
    // Counts the terminating zero and rounds up to an even size: "ab" needs 3 bytes and gives 4,
    // "abc" gives 4, and an empty text gives 2.
    return static_cast<USHORT>((length + 2) & ~std::size_t{1});
}

USHORT ResMgr::GetString(String& out, const char* text)
{
    out = String(text);
    return GetStringSize(text);
}

// --- Resource ------------------------------------------------------------------------------

Resource::Resource(const ResId& id)
{
    // Set before the lookup, which would otherwise search for RSC_NOTYPE. A type written by a
    // derived class is left alone.
    if (id.GetClassType() == RSC_NOTYPE)
        id.SetClassType(RSC_RESOURCE);
    GetRes(id);
}

BOOL Resource::GetRes(const ResId& id)
{
    ResMgr* mgr = id.GetResMgr() ? id.GetResMgr() : GetResManager();
    if (!mgr->GetResource(id, this))
        return FALSE;
    ResMgr* now = GetResManager();
    // A childless record of just a header is closed by the step of 8 unless it is kept open. The
    // drop in depth is how that case is told apart.
    const SHORT depth = now->GetDepth();
    now->Increment(8);
    return now->GetDepth() == depth;
}

void Resource::SetResManager(ResMgr* mgr)
{
    // Passing null makes the next GetResManager fall back to the default manager.
    Data().currentMgr = mgr;
}

ResMgr* Resource::GetResManager()
{
    ResMgrData& data = Data();
    if (!data.currentMgr)
    {
        // The default manager is built on first need and kept, so later calls without a current
        // manager reuse it.
        if (!data.defaultMgr)
            data.defaultMgr = new ResMgr(nullptr);
        data.currentMgr = data.defaultMgr;
    }
    return data.currentMgr;
}

// --- reading one record --------------------------------------------------------------------

ResRecordScope::ResRecordScope(const ResId& id, USHORT classType, Resource* owner)
{
    WithClassType(id, classType);
    ResMgr* mgr = id.GetResMgr() ? id.GetResMgr() : Resource::GetResManager();
    // On failure m_mgr stays null, so IsOpen reports FALSE and the destructor leaves the stack
    // untouched.
    if (!mgr->GetResource(id, owner))
        return;
    m_mgr = Resource::GetResManager();
    m_depth = m_mgr->GetDepth();
    const BYTE* record = m_mgr->GetReadPos();
    // The read position is still at the header, so the own fields begin 8 bytes on. The pointer
    // leads into the open record and must not be used after the scope ends. The subtraction below
    // cannot wrap, since an accepted record has an own size of at least 8.
    m_own = record + 8;
    m_ownSize = static_cast<ULONG>(::OwnSize(record) - 8);
    m_hasChildren = TotalSize(record) != ::OwnSize(record);
}

ResRecordScope::~ResRecordScope()
{
    if (!m_mgr)
        return;
    // The whole own part is taken in one step, whatever the reader found in it; a record with
    // children or opened to be kept is closed here.
    if (m_mgr->GetDepth() == m_depth)
        m_mgr->Increment(m_mgr->GetRemainSize());
    // Tested again because Increment may have closed the record. For one opened at depth 2 the
    // depth is then 1, and a second pop would close its parent.
    if (m_mgr->GetDepth() == m_depth)
        m_mgr->PopContext();
}
