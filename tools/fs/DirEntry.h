// A path: a chain of levels from the leaf (this object) up to the top level. Copies share the
// levels above them (a listing's entries share one chain) until one of them changes its chain,
// which then becomes its own. Read and printed in any of the path styles; the plain file
// operations are its methods.
#pragma once

#include "tools/Types.h"
#include "tools/fs/FSys.h"
#include "tools/text/String.h"

#include <atomic>

class DirEntry
{
public:
    explicit DirEntry(DirEntryFlag flag = FSYS_FLAG_RELROOT);
    DirEntry(const String& name, DirEntryFlag flag, FSysPathStyle style);
    explicit DirEntry(const String& path, FSysPathStyle style = FSYS_STYLE_HOST);
    DirEntry(const char* path, FSysPathStyle style = FSYS_STYLE_HOST) : DirEntry(String(path), style) {}
    DirEntry(const DirEntry& other);
    DirEntry& operator=(const DirEntry& other);
    ~DirEntry();

    ErrCode GetError() const { return m_error; }
    DirEntryFlag GetFlag() const { return m_flag; }

    String GetName(FSysPathStyle style = FSYS_STYLE_HOST) const;
    String GetFull(FSysPathStyle style = FSYS_STYLE_HOST, BOOL trailing = FALSE,
                   USHORT maxLen = FSYS_MAXFULL) const;
    DirEntry GetPath() const;
    DirEntry GetDevice() const;
    String GetVolume() const;

    BOOL IsAbs() const;
    BOOL ToAbs();
    BOOL ToRel();
    BOOL ToRel(const DirEntry& base);
    String CutName(FSysPathStyle style = FSYS_STYLE_HOST);
    USHORT CutRelParents();

    DirEntry operator+(const DirEntry& other) const;
    DirEntry& operator+=(const DirEntry& other);
    bool operator==(const DirEntry& other) const;
    bool operator!=(const DirEntry& other) const { return !(*this == other); }

    String GetExtension(char sep = '.') const;
    String GetBase(char sep = '.') const;
    void SetExtension(const String& ext, char sep = '.');
    String CutExtension(char sep = '.');
    void SetBase(const String& base, char sep = '.');
    void SetName(const String& name, FSysPathStyle style = FSYS_STYLE_HOST);

    USHORT Level() const;
    // Level n counted from the leaf (0 = the leaf); null past the top.
    const DirEntry* operator[](USHORT n) const;

    static String GetAccessDelimiter(FSysPathStyle style = FSYS_STYLE_HOST);
    static String GetSearchDelimiter(FSysPathStyle style = FSYS_STYLE_HOST);
    static BOOL IsCaseSensitive(FSysPathStyle style = FSYS_STYLE_HOST);
    static FSysPathStyle GetPathStyle(const String& device);
    static String ConvertNameToSystem(const String& name) { return name; }
    static String ConvertSystemToName(const String& name) { return name; }

    BOOL Exists() const;
    BOOL First();
    BOOL Find(const String& searchList);
    BOOL MakeDir(BOOL parentOnly = FALSE) const;
    ErrCode Kill(ULONG action = 0) const;
    ErrCode MoveTo(const DirEntry& target) const;
    ErrCode CopyTo(const DirEntry& target, ULONG action) const;
    BOOL SetCWD(BOOL tryParent = FALSE) const;
    DirEntry TempName() const;
    BOOL MakeShortName(const String& name, ULONG kind = 0);

    static String GetTempDirectory();

private:
    friend class Dir;
    friend class FileStat;
    friend struct DirEntryAccess;

    const DirEntry* Top() const;
    // The top level of a chain this entry then owns alone, for changing it.
    DirEntry* Top();
    const DirEntry* ImpGetParent() const { return m_parent; }
    // Takes over the caller's hold on `parent`.
    void ImpSetParent(DirEntry* parent);
    // Copies whatever part of the chain above is shared, so that it can be changed.
    void OwnChain();
    // A further hold on a level, and the release of one (the last one deletes the level).
    static DirEntry* Share(DirEntry* level);
    static void Release(DirEntry* level);
    void ImpParse(const String& text, FSysPathStyle style);
    String MakeRelativeTo(const String& base);
    void BecomeCopyOf(const DirEntry& other);

    String m_name;
    DirEntry* m_parent = nullptr;
    ErrCode m_error = 0;
    DirEntryFlag m_flag = FSYS_FLAG_RELROOT;
    std::atomic<ULONG> m_sharers{0}; // holds on this level beyond the first
};
