// The resource manager: finds resource records in resource modules (or the program's own
// resources), keeps the stack of the records being read, and hands the read position to the
// resource constructors of the library's classes.
#pragma once

#include "os2/Os2Types.h"
#include "tools/Types.h"
#include "tools/text/String.h"

class ResMgr;
class Resource;

// Resource type numbers of the classes with a resource form (others follow with their classes).
inline constexpr USHORT RSC_NOTYPE = 256; // not yet set
inline constexpr USHORT RSC_APPLICATION = 259;
inline constexpr USHORT RSC_RESOURCE = 272;
inline constexpr USHORT RSC_STRING = 273;
inline constexpr USHORT RSC_ICON = 274;
inline constexpr USHORT RSC_BITMAP = 275;
inline constexpr USHORT RSC_POINTER = 276;
inline constexpr USHORT RSC_BRUSH = 277;
inline constexpr USHORT RSC_COLOR = 278;
inline constexpr USHORT RSC_FONT = 279;
inline constexpr USHORT RSC_PEN = 280;
inline constexpr USHORT RSC_MAPMODE = 281;
inline constexpr USHORT RSC_TIME = 288;
inline constexpr USHORT RSC_DATE = 289;
inline constexpr USHORT RSC_INTERNATIONAL = 290;
inline constexpr USHORT RSC_RESSTRINGARRAY = 374;

// Bit 15 of a ResId's id: keep the record open until ResMgr::PopContext.
inline constexpr USHORT RSC_KEEP = 0x8000;
// The error reported for a missing module or record.
inline constexpr SHORT RSC_ERROR_MISSING = 256;
// Records that can be open at once on one ResMgr (entry 0 of the stack is the base).
inline constexpr USHORT RSC_MAX_OPEN = 31;

class ResId
{
public:
    ResId(USHORT id, ResMgr* mgr = nullptr) : m_id(id), m_mgr(mgr) {}
    // A record already in memory (an embedded one): id 0.
    explicit ResId(const void* record, ResMgr* mgr = nullptr)
        : m_record(static_cast<const BYTE*>(record)), m_mgr(mgr)
    {
    }

    const BYTE* GetRecord() const { return m_record; }
    USHORT GetId() const { return m_id; }
    USHORT GetClassType() const { return m_classType; }
    // The class being built writes its own type into the ResId it was given.
    void SetClassType(USHORT type) const { m_classType = type; }
    USHORT GetOverrideType() const { return m_overrideType; }
    ResId& SetOverrideType(USHORT type)
    {
        m_overrideType = type;
        return *this;
    }
    ResMgr* GetResMgr() const { return m_mgr; }
    // The type looked for: the override when set, else the class type.
    USHORT GetType() const { return m_overrideType != RSC_NOTYPE ? m_overrideType : m_classType; }

private:
    const BYTE* m_record = nullptr;
    USHORT m_id = 0;
    mutable USHORT m_classType = RSC_NOTYPE;
    ResMgr* m_mgr = nullptr;
    USHORT m_overrideType = RSC_NOTYPE;
};

// The id with its class type set to `type` unless the caller set one: each class's resource
// constructor names itself this way before its base class reads the record.
inline const ResId& WithClassType(const ResId& id, USHORT type)
{
    if (id.GetClassType() == RSC_NOTYPE)
        id.SetClassType(type);
    return id;
}

// One loaded resource module.
struct ResModule
{
    USHORT refCount = 0;
    ResModule* next = nullptr;
    char* name = nullptr; // NULL for the program's own resources
    HMODULE handle = 0;
};

// The resource manager's process-wide record (created by InitLU, destroyed by DeInitLU).
struct ResMgrData
{
    void* toolBox[2] = {};        // the tool-box code's
    ResModule* modules = nullptr; // in order of first loading
    ResModule* programModule = nullptr;
    ResMgr* defaultMgr = nullptr;
    ResMgr* currentMgr = nullptr;
    void* spare = nullptr;
};

// One open record.
struct ResContext
{
    const BYTE* base = nullptr; // the record header
    const BYTE* pos = nullptr;  // the next unread byte
    USHORT flags = 0;           // RES_CONTEXT_*
    void* block = nullptr;      // from DosGetResource
    Resource* owner = nullptr;
    USHORT id = 0;
    ResMgr* prev = nullptr; // current before this context was pushed
};
inline constexpr USHORT RES_CONTEXT_BLOCK = 0x0001;
inline constexpr USHORT RES_CONTEXT_AUTORELEASE = 0x0002;

class ResMgr
{
public:
    explicit ResMgr(const char* moduleName);
    ~ResMgr();
    ResMgr(const ResMgr&) = delete;
    ResMgr& operator=(const ResMgr&) = delete;

    // A manager on the module prefix + the code of the language (0 system, 0x3FF application)
    // or of its fallbacks; NULL, with nothing reported, when none loads.
    static ResMgr* CreateResMgr(const String& prefix, USHORT language);

    BOOL GetResource(const ResId& id, Resource* owner = nullptr);
    void PopContext(const Resource* owner = nullptr);
    BOOL IsAvailable(const ResId& id, const Resource* owner = nullptr) const;
    // A copy of the record's own part (header included; delete[] it), or NULL.
    BYTE* CreateBlock(const ResId& id);
    USHORT Increment(USHORT bytes);
    USHORT GetRemainSize() const;
    // The read position of the top record (NULL with none open).
    const BYTE* GetReadPos() const { return m_top ? m_stack[m_top].pos : nullptr; }
    // Open records (0: none).
    SHORT GetDepth() const { return m_top; }
    String GetFileName() const;
    // The help id a window record without one takes from the records being read: the outer
    // window's type and id, and at the second level the child's type and id; 0 when none applies.
    static ULONG ComputeAutoHelpId();
    void TestStack(const Resource*) {}

    static USHORT GetString(String& out, const char* text);
    static USHORT GetStringSize(const char* text);

    // Internal, and the operating-system layer.
    static ResModule* AcquireModule(const char* name);
    static void ReleaseModule(ResModule* module);
    static void FreeAllModules();
    static const BYTE* FindSubResource(const ResContext& context, USHORT type, USHORT id);
    HMODULE GetModuleHandle() const { return m_module ? m_module->handle : 0; }
    ResModule* GetModule() const { return m_module; }

private:
    ResModule* m_module = nullptr;
    ResContext m_stack[RSC_MAX_OPEN + 1];
    SHORT m_top = 0;
};

class Resource
{
public:
    explicit Resource(const ResId& id);
    void TestRes() {}

    static void SetResManager(ResMgr* mgr);
    // The current ResMgr; with none, the default one on the program's own resources.
    static ResMgr* GetResManager();

protected:
    Resource() = default;
    // Opens the record with this object as its owner and steps over the header; FALSE when the
    // record is missing (reported) or holds nothing beyond its header.
    BOOL GetRes(const ResId& id);
};

// One record read by a resource constructor: opened on construction (the class type written into
// the ResId when unset), its own fields after the header given as bytes, and closed on
// destruction so that the context stack is as it was.
class ResRecordScope
{
public:
    ResRecordScope(const ResId& id, USHORT classType, Resource* owner = nullptr);
    ~ResRecordScope();
    ResRecordScope(const ResRecordScope&) = delete;
    ResRecordScope& operator=(const ResRecordScope&) = delete;

    BOOL IsOpen() const { return m_mgr != nullptr; }
    const BYTE* Own() const { return m_own; }
    ULONG OwnSize() const { return m_ownSize; }
    BOOL HasChildren() const { return m_hasChildren; }
    ResMgr* GetResMgr() const { return m_mgr; }

private:
    ResMgr* m_mgr = nullptr;
    SHORT m_depth = 0;
    const BYTE* m_own = nullptr;
    ULONG m_ownSize = 0;
    BOOL m_hasChildren = FALSE;
};

// The record of the library's resource manager, kept in LUDATA: InitLU creates it, DeInitLU
// destroys it (which unloads every module). A resource read without one creates it on first use.
ResMgrData* CreateResMgrData();
void DestroyResMgrData(ResMgrData* data);
ResMgrData* GetResMgrData();

// Reports a missing module or record to the application's Exception through LUDATA's hook
// (InitLU sets it). Without one the process ends as the default Exception ends it: the resource
// data destroyed, exit code 0xFFFF.
void ReportResourceError(SHORT code);
// Destroys LUDATA's resource-manager record, unloading every module (Application::Abort).
void UnloadAllResourceModules();

// A pointer of the library's own module "LUGUI" (0 when the module or pointer is missing).
HPOINTER LoadLibPointer(USHORT id);
// A pointer of a resource module (for the Icon and Pointer resource forms); 0 when missing.
HPOINTER LoadResourcePointer(const ResModule* module, USHORT id);
