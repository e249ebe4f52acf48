// What the library changes in a system file dialog when it starts: its place and size, the
// directory mode's layout, the application's own child windows moved into it, and the chosen
// filter selected. Also the entry searches the path and file dialogs test directories with.
#pragma once

#include "os2/pm/PmDefs.h"
#include "tools/Types.h"

class PathDialog;
class String;

class FileDlgAdapter
{
public:
    FileDlgAdapter(HWND sysDialog, PathDialog& dialog) : m_sys(sysDialog), m_dialog(dialog) {}
    void Adapt();

private:
    void SmallFontLayout();
    void DirectoryLayout();
    void MoveChildren();
    // A library-drawn child window placed to the right of the rightmost list.
    void PlaceBesideLists(HWND child);
    void SelectCurrentFilter();

    HWND m_sys;
    PathDialog& m_dialog;
    HWND m_lastBeside = 0; // the last child placed beside the lists
};

// A search for any entry below the path (directories, system, hidden and read-only files
// included) finds one.
BOOL HasAnyEntry(const String& path);
// The same, or the path is a directory with nothing in it.
BOOL HasAnyEntryOrNone(const String& path);
