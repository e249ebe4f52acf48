// The converter of the older INF package descriptions: reads a sectioned description (and the
// "reg.inf" beside it) in two passes and fills a script with the objects a setup script would
// have produced, through the same object classes and the same builder.
#pragma once

#include "setup/script/KoHashTable.h"
#include "tools/text/String.h"

class KoDataCarrier;
class KoDirectory;
class KoFile;
class KoFolder;
class KoModule;
class KoObject;
class KoScript;
class KoScriptBuilder;
class LuFileStream;

class KoInfConverter
{
public:
    // Neither is owned; the builder receives every report of the created objects.
    KoInfConverter(LuFileStream& stream, KoScriptBuilder* builder);
    ~KoInfConverter();

    KoInfConverter(const KoInfConverter&) = delete;
    KoInfConverter& operator=(const KoInfConverter&) = delete;

    // Pass 1 and pass 2 over the description, then pass 1 over "reg.inf" beside it when it
    // exists (the stream stays open on that file). Problems show only as the setters' reports
    // and as missing objects; always true.
    bool Convert(KoScript& script);

    // Capitals; blanks, "-" and "." removed; then one leading "_" removed.
    static String NormalizeName(const String& text);

    KoObject* FindObject(const String& id) const;
    // Finds or creates the directory (with its chain of parents) for a path; none only when the
    // identifier is taken by an object of another kind.
    KoDirectory* GetDirectory(const String& path);
    // The module named by the first three fields of a value, or none.
    KoModule* FindModule(const String& fields) const;
    KoDataCarrier* GetDiskCarrier(const String& name, KoDataCarrier& disk);
    // Finds or creates the folder; none only when the identifier is taken by another kind.
    KoFolder* GetFolder(const String& id);

private:
    void CreatePredefinedObjects();
    void ReadPass1();
    void ReadPass2();

    // Pass 1 readers.
    void ReadProgram();
    void CreateRootModule(const String& name);
    void ReadDisks();
    void ReadFiles();
    void ReadCopy();
    void ReadOsSystem();
    void ReadSystem();
    void ReadDirectories();
    void MarkArchive(USHORT n);
    void ReadProgMod(USHORT n);
    void ReadModule(USHORT n);
    void ReadOption(USHORT n);
    void ReadRegistrationDatabase();
    void ReadClsidSection();
    void ReadClsidKeys();

    // Pass 2 readers.
    void ReadModuleFlags(const char* flag);
    void ReadFonts();
    void ReadProfiles();
    void ReadProfileSection(const String& profileId);
    void ReadProgman();
    void ReadFolder();
    void ReadWps();
    void ReadObjects();
    void ReadTemplates();
    void ReadEa();
    void ReadApplication();

    // The name and description lines and the list line of a [progmodN], [moduleN] or
    // [optionN] section; subPrefix names the submodules a sublist creates (none: no sublist).
    void ReadModuleBody(KoModule* module, const char* subPrefix, bool insert);
    void AddFilesToModule(KoModule& module, const String& fields);
    // Puts an inserted directory below another parent, in the tree as in its ParentID.
    void MoveDirectory(KoDirectory& dir, KoDirectory& parent);

    // The next line of the stream (or the one handed back); false at the end.
    bool NextLine(String& line);
    // The next line of the current section: false at the end and at a section header, which is
    // handed back so that the dispatch sees it.
    bool SectionLine(String& line);
    // The next line of the form <prefix>...=...; false (the line consumed) at any other.
    bool FormLine(String& line, const char* prefix);

    // Inserts the object; one that the script refuses is taken out of the lists it joined and
    // destroyed. True when it was taken.
    bool Insert(KoObject* object);
    // Sets a reference only when the lookup found something, so that a miss leaves it unset.
    static void SetRef(KoObject& object, const char* name, KoObject* value);
    // A file of the work path that is only deleted (the folder and template icons): the existing
    // object of that identifier, else a new one inserted.
    KoObject* GetIconFile(const String& id, const String& name);
    // The first free identifier prefix + n for n from start on; start moves past it.
    String NextFreeId(const char* prefix, ULONG& start) const;
    KoFile* FindFile(const String& id) const;
    KoFile* FindProgram(const String& name) const;

    LuFileStream& m_stream;
    KoScriptBuilder* m_builder;
    KoScript* m_script = nullptr;
    KoHashTable m_profiles;
    KoHashTable m_programs;
    String m_clsidList;
    String m_pending;
    bool m_hasPending = false;
    ULONG m_nextRegistryItem = 1;
};
