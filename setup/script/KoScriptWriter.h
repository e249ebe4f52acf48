// The script writer: saves a script model as setup-script text that the parser reads back into
// the same model, every object once and each after the objects it refers to.
#pragma once

#include "setup/script/KoHashTable.h"
#include "tools/Types.h"
#include "tools/containers/Container.h"
#include "tools/intl/Date.h"
#include "tools/intl/Time.h"
#include "tools/text/String.h"

#include <cstddef>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

class LuStream;
class KoDirectory;
class KoFile;
class KoFolder;
class KoFolderItem;
class KoModule;
class KoObject;
class KoOs2Class;
class KoOs2Creator;
class KoOs2Template;
class KoProcedure;
class KoRegistryItem;
class KoScript;

class KoScriptWriter
{
public:
    // The stream is not owned; write errors stay in its error state.
    explicit KoScriptWriter(LuStream& stream);
    ~KoScriptWriter();

    KoScriptWriter(const KoScriptWriter&) = delete;
    KoScriptWriter& operator=(const KoScriptWriter&) = delete;

    // A script for a new installation: the installation object (a temporary one when the script
    // has none) takes the mode, source path and net flag, then everything is written in that mode.
    bool WriteNew(KoScript& script, LONG mode, const String& sourcePath, bool installFromNet);
    // In the mode of the script's own installation object; false when it has none.
    bool Write(KoScript& script);
    // Predefined objects and objects written already are skipped.
    bool WriteObject(KoObject* object);

    // Mode 1 standalone, 2 network, 3 workstation (only what the workstation needs).
    LONG GetMode() const { return m_mode; }

    // The identifier under which the object is written: its own, unless the lexer could not read
    // it back as that object (not an identifier, a keyword or a constant's name, or taken by
    // another object); then "KoId_" and the identifier with every character other than a
    // letter or digit as "_" and two hexadecimal digits, and a counter when that is taken too.
    String GetScriptId(const KoObject* object);

    // Text primitives of the objects' Write.
    void BeginObject(const char* keyword, const KoObject* object);
    void EndObject();
    void WritePropertyName(const char* name);
    void EndProperty();
    void BeginList();
    void EndList();
    void NextListItem();
    void WriteListString(const String& text);
    void WriteListInteger(LONG value);
    void WriteListIdentifier(const char* text);
    void WriteListReference(const KoObject* object);
    void WriteYesNo(const char* name, bool value);
    // Skipped when 0. A negative value is written as its 32-bit two's complement, which the
    // lexer's digits give back.
    void WriteInteger(const char* name, LONG value);
    void WriteInteger(const char* name, ULONG value);
    // Written also when 0.
    void WriteIntegerValue(const char* name, LONG value);
    // Skipped when empty.
    void WriteString(const char* name, const String& text);
    void WriteIdentifier(const char* name, const char* text);
    // Skipped when there is no object.
    void WriteReference(const char* name, const KoObject* object);
    // A member's ModuleID: the module alone, or, when the member is in the lists of several
    // modules, a list of them ending with its own module (NULL for none), which the reader joins
    // one after the other.
    void WriteModuleReference(const char* name, const KoObject* member, const KoModule* module);
    // Skipped when the year is 0; DDMMYYYY with a four-digit year.
    void WriteDate(const char* name, const Date& date);
    // HHMM.
    void WriteTime(const char* name, const Time& time);
    // The text between the double quotes: a double quote preceded by a backslash, and every run
    // of backslashes that stands before a double quote or at the end doubled (the lexer halves
    // such runs).
    static String QuoteString(const String& text);
    // The same for a brace block, which holds line feeds; the closing brace is escaped instead.
    static String QuoteBlock(const String& text);

    // Traversals: the references of an object first, then the object.
    bool WriteDirectoryChain(KoDirectory* dir);
    bool WriteDirectories(Container& dirs);
    bool WriteFile(KoFile* file);
    bool WriteProcedure(KoProcedure* procedure);
    bool WriteFolder(KoFolder* folder);
    bool WriteFolderItem(KoFolderItem* item);
    bool WriteOs2Class(KoOs2Class* os2Class);
    bool WriteOs2Creator(KoOs2Creator* creator);
    bool WriteOs2Template(KoOs2Template* os2Template);
    bool WriteRegistryItemChain(KoRegistryItem* item);
    bool WriteModule(KoModule* module);

private:
    // The member lists of a module that the members join by their own ModuleID.
    enum MemberList
    {
        Profiles,
        ProfileItems,
        RegistryItems,
        RegistryAreas,
        FolderItems,
        Os2Classes
    };
    static Container& GetList(KoModule& module, MemberList kind);

    // The traversals, run as frames on the writer's own stack.
    enum class Task : BYTE
    {
        DirectoryChain,
        Directories,
        File,
        Os2Creator,
        Os2Class,
        Os2Template,
        Folder,
        FolderItem,
        RegistryItemChain,
        // A member object names its module by ModuleID, so the module (with its parents, files
        // and procedures) is written first, even where the tree would reach it later.
        ModuleHead,
        // A member of a module list, with the modules that list it.
        Member,
        // A member of a list with what it needs first.
        ListMember,
        Module
    };
    struct Frame
    {
        Task task = Task::Module;
        MemberList kind = Profiles;
        bool walking = false;
        ULONG step = 0;
        KoObject* object = nullptr;
        KoModule* module = nullptr;
        Container* list = nullptr;
        ULONG index = 0;
        ULONG index2 = 0;
    };
    // Where a member stands first in one of the lists that hold it.
    struct ListPlace
    {
        Container* list;
        MemberList kind;
        ULONG position;
    };
    void Run(Task task, KoObject* object, Container* list = nullptr);
    void Call(Task task, KoObject* object, Container* list, MemberList kind, KoModule* module);
    void Step();
    void StepFile(Frame& frame, ULONG step);
    void StepModuleHead(Frame& frame, ULONG step);
    void StepMember(Frame& frame, ULONG step);
    void StepListMember(Frame& frame, ULONG step);
    void StepModule(Frame& frame, ULONG step);
    // The entries of a list, read once.
    struct ListView
    {
        const Container* list;
        const std::vector<void*>* items;
        ULONG Count() const { return items != nullptr ? ULONG(items->size()) : list->Count(); }
        void* GetObject(ULONG i) const { return items != nullptr ? (*items)[i] : list->GetObject(i); }
    };
    ListView Items(Container& list);
    // True when a chain, file or folder item has been written with all it needs.
    bool IsDone(const KoObject* object) const;
    bool IsWritten(const KoObject* object);

    // Records, for every member of a module list below the root, the modules that list it.
    void IndexMembers(KoModule* module);
    bool IsWorkstationDir(KoDirectory* dir);
    // True when the profile belongs to the workstation's part in this mode.
    bool IsProfileWritten(const KoObject* profile) const;
    // Enters the object into the set of objects being visited; false when it is there already
    // (a reference cycle).
    bool Enter(const KoObject* object);
    void Leave(const KoObject* object);
    void WriteValueText(const String& text);
    void LineEnd();

    // What the writer keeps of each object, in one record found by the object's address through
    // one flat table: a writer of many thousand objects looks at one place per object instead
    // of a node of each of a dozen maps.
    enum RecordFlag : ULONG
    {
        HasId = 1u << 0,
        Visiting = 1u << 1,
        HeadVisiting = 1u << 2,
        PredecessorsVisiting = 1u << 3,
        PartsVisiting = 1u << 4,
        TreeVisiting = 1u << 5,
        Done = 1u << 6,
        Written = 1u << 7,
        // A directory: whether it is a system directory, marked in its subtree, a workstation
        // directory, each with a flag saying it is known; two more while a walk is on it.
        SystemKnown = 1u << 8,
        System = 1u << 9,
        MarkedKnown = 1u << 10,
        Marked = 1u << 11,
        WorkstationKnown = 1u << 12,
        Workstation = 1u << 13,
        OnChain = 1u << 14,
        Open = 1u << 15,
        // The identifier is the object's own in the script, which answers for it.
        IdUnlisted = 1u << 16
    };
    struct Record
    {
        ULONG flags = 0;
        // The identifier chosen, with HasId.
        String id;
        // The modules that list the object, and where it stands first in each list holding it.
        std::vector<KoModule*> modules;
        std::vector<ListPlace> places;
    };
    struct Slot
    {
        const void* key;
        Record* record;
    };
    // Makes the script the one written, with the record table sized for it.
    void SetScript(KoScript& script);
    // Null when the object has no record.
    Record* FindRecord(const void* object) const;
    Record& GetRecord(const void* object);
    // Sizes the table for that many objects.
    void ReserveRecords(std::size_t count);
    bool HasFlag(const void* object, ULONG flag) const;
    // False when the flag was set already.
    bool SetFlag(const void* object, ULONG flag);
    void ClearFlag(const void* object, ULONG flag);

    LuStream& m_stream;
    LONG m_mode = 0;
    ULONG m_listCount = 0;
    KoScript* m_script = nullptr;
    // The records stay where they are made, so that a reference to one survives the next.
    std::deque<Record> m_records;
    std::vector<Slot> m_slots;
    std::size_t m_slotMask = 0;
    // The object that holds each chosen identifier.
    KoHashTable m_idOwners;
    // Some owners were given their identifiers before the script was the one written.
    bool m_ownersUnchecked = false;
    // For each list, how many of its members from the first have been written in order.
    std::unordered_map<const Container*, ULONG> m_listDone;
    std::vector<Frame> m_frames;
    std::unordered_map<const Container*, std::vector<void*>> m_items;
};
