#include "setup/services/ConfigSys.h"

#include "os2/DosFileOps.h"
#include "os2/DosPathInfo.h"
#include "os2/Os2Errors.h"
#include "setup/services/Os2Services.h"
#include "setup/services/PtrArray.h"
#include "tools/stream/LuFileStream.h"

#include <initializer_list>

namespace
{
bool Exists(const String& path)
{
    FILESTATUS3 status;
    return DosQueryPathInfo(path.GetStr(), FIL_STANDARD, &status, sizeof status) == NO_ERROR;
}

bool IsFile(const String& path)
{
    FILESTATUS3 status;
    return DosQueryPathInfo(path.GetStr(), FIL_STANDARD, &status, sizeof status) == NO_ERROR &&
           !(status.attrFile & FILE_DIRECTORY);
}

String InDirectory(const String& directory, const char* name)
{
    String path = directory;
    if (path.Len() && path[static_cast<USHORT>(path.Len() - 1)] != '\\' &&
        path[static_cast<USHORT>(path.Len() - 1)] != '/')
        path += '\\';
    return path + name;
}

// Deletes a file even when it is read-only.
void Remove(const String& path)
{
    FILESTATUS3 plain{};
    plain.attrFile = FILE_NORMAL;
    DosSetPathInfo(path.GetStr(), FIL_STANDARD, &plain, sizeof plain, 0);
    DosDelete(path.GetStr());
}

// A sibling of the file with another extension.
String Sibling(const String& file, const char* extension)
{
    USHORT dot = 0xFFFF;
    for (USHORT i = file.Len(); i > 0; --i)
    {
        const char c = file[static_cast<USHORT>(i - 1)];
        if (c == '\\' || c == '/' || c == ':')
            break;
        if (c == '.')
        {
            dot = static_cast<USHORT>(i - 1);
            break;
        }
    }
    return (dot == 0xFFFF ? file : file.Copy(0, dot)) + "." + extension;
}

class Lines
{
public:
    Lines() : m_lines(1, 1) {}
    ~Lines() { m_lines.DeleteStrings(0, m_lines.Count()); }

    bool Read(const String& file);
    bool Write(const String& file) const;
    USHORT Count() const { return m_lines.Count(); }
    String& operator[](USHORT i) const { return *static_cast<String*>(m_lines[i]); }

private:
    PtrArray m_lines;
};

bool Lines::Read(const String& file)
{
    LuFileStream in(file, StreamRead | StreamNoCreate | StreamShareDenyWrite);
    if (!in.IsOpen())
        return false;
    String line;
    while (in.ReadLine(line))
    {
        auto* copy = new String(line);
        if (!m_lines.Insert(copy, 0xFFFF))
        {
            delete copy;
            return false;
        }
    }
    return in.GetError() == 0;
}

// The lines go to a temporary sibling first; the old file steps aside under a second name only
// when they are all written, and is deleted once the new one has taken its name. Whatever fails,
// a complete config.sys keeps the name.
bool Lines::Write(const String& given) const
{
    // The new file takes the old one's name as the file system spells it.
    char full[CCHMAXPATH];
    const String file = DosQueryPathInfo(given.GetStr(), FIL_QUERYFULLNAME, full, sizeof full) == NO_ERROR
                            ? String(full)
                            : given;
    const String temporary = Sibling(file, "$$$");
    const String previous = Sibling(file, "$$@");
    Remove(temporary);
    {
        LuFileStream out(temporary, StreamWrite | StreamTruncate | StreamShareDenyAll);
        if (!out.IsOpen() || !out.IsWritable())
        {
            out.Close();
            Remove(temporary);
            return false;
        }
        out.SetLineDelimiter(LINEEND_CRLF);
        bool ok = true;
        for (USHORT i = 0; i < Count() && ok; ++i)
            ok = out.WriteLine((*this)[i]) && out.GetError() == 0;
        out.Flush();
        ok = ok && out.GetError() == 0;
        out.Close();
        if (!ok)
        {
            Remove(temporary);
            return false;
        }
    }
    // The new file keeps the old one's attribute bits (read-only, hidden, system).
    FILESTATUS3 status;
    if (DosQueryPathInfo(file.GetStr(), FIL_STANDARD, &status, sizeof status) == NO_ERROR)
    {
        FILESTATUS3 bits{};
        bits.attrFile = status.attrFile & (FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED);
        DosSetPathInfo(temporary.GetStr(), FIL_STANDARD, &bits, sizeof bits, 0);
    }
    Remove(previous);
    if (DosMove(file.GetStr(), previous.GetStr()) != NO_ERROR)
    {
        Remove(temporary);
        return false;
    }
    if (DosMove(temporary.GetStr(), file.GetStr()) != NO_ERROR)
    {
        DosMove(previous.GetStr(), file.GetStr());
        Remove(temporary);
        return false;
    }
    Remove(previous);
    return true;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Position of the first case-insensitive occurrence of `what` in `line` from `from`, 0xFFFF when
// there is none.
USHORT FindNoCase(const String& line, const String& what, USHORT from = 0)
{
    if (what.Len() == 0 || line.Len() < what.Len())
        return 0xFFFF;
    const String upperLine = line.Upper();
    return upperLine.Search(what.Upper(), from);
}

bool IsSettingOf(const String& line, const String& variable)
{
    const USHORT at = FindNoCase(line, variable);
    return at != 0xFFFF && (at == 0 || IsBlank(line[static_cast<USHORT>(at - 1)]));
}

// The first place where the directory stands as an entry of the line.
USHORT FindEntry(const String& line, const String& directory)
{
    for (USHORT at = FindNoCase(line, directory); at != 0xFFFF;
         at = FindNoCase(line, directory, static_cast<USHORT>(at + 1)))
    {
        const ULONG end = static_cast<ULONG>(at) + directory.Len();
        const char before = at ? line[static_cast<USHORT>(at - 1)] : '=';
        const char after = end < line.Len() ? line[static_cast<USHORT>(end)] : ';';
        if ((before == '=' || before == ';' || IsBlank(before)) && (after == ';' || IsBlank(after)))
            return at;
    }
    return 0xFFFF;
}

bool AddToLine(String& line, const String& directory)
{
    if (FindEntry(line, directory) != 0xFFFF)
        return false;
    if (line.Len() == 0 || line[static_cast<USHORT>(line.Len() - 1)] != ';')
        line += ';';
    line += directory;
    return true;
}

bool RemoveFromLine(String& line, const String& directory)
{
    const USHORT at = FindEntry(line, directory);
    if (at == 0xFFFF)
        return false;
    USHORT end = static_cast<USHORT>(at + directory.Len());
    while (end < line.Len() && (line[end] == ' ' || line[end] == ';'))
        ++end;
    line.Erase(at, static_cast<USHORT>(end - at));
    if (line.Len() && line[static_cast<USHORT>(line.Len() - 1)] == ';')
        line.Erase(static_cast<USHORT>(line.Len() - 1), 1);
    return true;
}

// Each line is edited for each variable in turn, as one pass per variable would leave it, and
// the file is written once.
BOOL EditVariables(const String& file, std::initializer_list<const char*> variables, const String& directory,
                   bool (*edit)(String&, const String&))
{
    Lines lines;
    if (directory.Len() == 0)
        return IsFile(file) ? TRUE : FALSE;
    if (!lines.Read(file))
        return FALSE;
    for (USHORT i = 0; i < lines.Count(); ++i)
        for (const char* variable : variables)
            if (IsSettingOf(lines[i], String(variable)))
                edit(lines[i], directory);
    return lines.Write(file) ? TRUE : FALSE;
}

// An existing target is deleted first; FALSE when the copy fails.
bool CopyOver(const String& from, const String& to)
{
    if (Exists(to))
        Remove(to);
    return DosCopy(from.GetStr(), to.GetStr(), 0) == NO_ERROR;
}
} // namespace

BOOL ConfigSysAddToVariable(const String& file, const String& variable, const String& directory)
{
    return EditVariables(file, {variable.GetStr()}, directory, &AddToLine);
}

BOOL ConfigSysRemoveFromVariable(const String& file, const String& variable, const String& directory)
{
    return EditVariables(file, {variable.GetStr()}, directory, &RemoveFromLine);
}

BOOL ModifyConfigSys(BOOL editCopy, const String& directory)
{
    const String configSys = Os2GetSystemDir() + "config.sys";
    if (!IsFile(configSys))
        return FALSE;
    const String configSet =
        editCopy ? InDirectory(directory, "config.set") : Os2GetSystemDir() + "config.set";
    // The boot drive's backup is the config.sys from before the first installation: a
    // reinstall does not replace it with one it edited itself.
    const bool backedUp = !editCopy && IsFile(configSet);
    if (backedUp || CopyOver(configSys, configSet))
    {
        EditVariables(editCopy ? configSet : configSys, {"Libpath", "Path"}, directory, &AddToLine);
    }
    return TRUE;
}

BOOL UndoConfigSys(const String& directory)
{
    const String configSys = Os2GetSystemDir() + "config.sys";
    if (!IsFile(configSys))
        return FALSE;
    EditVariables(configSys, {"Libpath", "Path"}, directory, &RemoveFromLine);
    const String configSet = InDirectory(directory, "config.set");
    if (IsFile(configSet))
        Remove(configSet);
    return TRUE;
}
