// The open and save dialog: a PathDialog in a file mode, with named filters, the filtering of
// the file list, the checks of the chosen name with their messages and a default extension.
#pragma once

#include "gui/base/ResourceData.h"
#include "gui/dialogs/PathDialog.h"

#include <vector>

// One filter: the name the type box shows (it also counts as a .TYPE value), its wildcard
// patterns separated by ";", and further .TYPE values separated by ";".
struct FileFilter
{
    String name;
    String type;
    String eaTypes;
};

// The own fields of a file dialog's resource record.
struct FileDialogRecord
{
    USHORT flags = 0;
    String defaultExt;
    std::vector<std::pair<String, String>> filters; // name, type
    String curFilter;
};
// Reads them; FALSE when the record ends inside a field it announces.
BOOL ReadFileDialogRecord(gfx::ResourceReader& reader, FileDialogRecord& record);

class FileDialog : public PathDialog
{
public:
    FileDialog(Window* parent, WinBits style);
    FileDialog(Window* parent, const ResId& id);
    ~FileDialog() override;

    void AddFilter(const String& name, const String& type);
    void AddFilter(const String& name, const String& type, const String& eaTypes);
    void RemoveFilter(const String& name);
    void RemoveAllFilter();
    void SetCurFilter(const String& name);
    String GetCurFilter() const;
    USHORT GetFilterCount() const;
    String GetFilterName(USHORT n) const;
    String GetFilterType(USHORT n) const;
    void SetDefaultExt(const String& ext) { m_defaultExt = ext; }
    const String& GetDefaultExt() const { return m_defaultExt; }

    virtual LONG FileSelect();
    virtual LONG FilterSelect();
    void SetFileSelectHdl(const Link& link) { m_fileSelectHdl = link; }
    void SetFilterSelectHdl(const Link& link) { m_filterSelectHdl = link; }

    // Called by the dialog procedure: a selection in the type box, a file about to be listed
    // (its full name and .TYPE), the name about to be returned.
    void SelectFilterByName();
    BOOL FilterFile(const String& fullName, const String& type);
    BOOL ValidateFileName(const String& name);

private:
    const FileFilter* ImplFilter(USHORT n) const;
    String ImplExtensionToAdd();

    Link m_fileSelectHdl;
    Link m_filterSelectHdl;
};

// Whether a file name in upper case (a "." added when it has none) matches one of the
// ";"-separated patterns, which are in upper case.
BOOL MatchFilterPattern(const String& pattern, const String& upperName);
