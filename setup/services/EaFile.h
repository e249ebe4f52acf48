// The standard extended attributes of one file or directory (.LONGNAME, .TYPE, .COMMENTS, .ICON)
// and its icon. An EaFile is a handle on one implementation record, made by a creation function
// and given back with Destroy (the destructor gives it back too).
#pragma once

#include "os2/Os2Types.h"
#include "tools/text/String.h"

class DirEntry;
class EaFileImpl;
class Icon;
class LuFileStream;
class ResId;

class EaFile
{
public:
    EaFile() = default;
    ~EaFile() { Destroy(); }
    EaFile(EaFile&& other) noexcept : m_impl(other.m_impl) { other.m_impl = nullptr; }
    EaFile& operator=(EaFile&& other) noexcept;
    EaFile(const EaFile&) = delete;
    EaFile& operator=(const EaFile&) = delete;

    // By path; by the full path of an entry; through the system handle of an open stream.
    static EaFile Create(const String& path);
    static EaFile CreateFromEntry(const DirEntry& entry);
    static EaFile CreateFromFile(const LuFileStream& stream);
    void Destroy();
    BOOL IsValid() const { return m_impl != nullptr; }

    // TRUE when the system took the attribute; FALSE as well for a value too long for its 16-bit
    // length, which is never written. An empty comment writes nothing.
    BOOL SetLongName(const String& text);
    BOOL SetType(const String& text);
    BOOL SetComments(const String& text);
    // The pointer resource of the id's resource manager (the library's when it names none) as
    // .ICON.
    BOOL SetIcon(const ResId& resId);
    // Through the Presentation Manager, from an icon file.
    BOOL SetFileIcon(const String& iconFile);
    // The icon holds the system's file icon, which WinFreeFileIcon gives back.
    BOOL LoadFileIcon(Icon& icon);

    // FALSE, with the text unchanged, when the attribute is absent or does not read as text.
    BOOL GetLongName(String& text) const;
    BOOL GetType(String& text) const;
    BOOL GetComments(String& text) const;

    // Attributes this system does not keep: they do nothing and give FALSE.
    BOOL SetSubject(const String& text);
    BOOL GetSubject(String& text) const;
    BOOL SetKeyPhrases(const String& text);
    BOOL GetKeyPhrases(String& text) const;

private:
    explicit EaFile(EaFileImpl* impl) : m_impl(impl) {}

    EaFileImpl* m_impl = nullptr;
};
