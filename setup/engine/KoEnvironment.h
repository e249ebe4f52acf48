// The paths of one installation, handed to every action and hook of the engine.
#pragma once

#include "tools/Types.h"
#include "tools/text/String.h"

class KoEnvironment
{
public:
    KoEnvironment() = default;

    // The absolute directory of the running program file; left as it is when the program's
    // name is not known.
    void SetSetupDirFromProgram();

    const String& GetSetupDir() const { return m_setupDir; }
    void SetSetupDir(const String& dir) { m_setupDir = dir; }
    // Where the package's files are read: a data carrier or a network directory.
    const String& GetSourcePath() const { return m_sourcePath; }
    void SetSourcePath(const String& path) { m_sourcePath = path; }
    // The destination: every target path and setup.log are below it.
    const String& GetInstallDir() const { return m_installDir; }
    void SetInstallDir(const String& dir) { m_installDir = dir; }
    const String& GetWorkDir() const { return m_workDir; }
    void SetWorkDir(const String& dir) { m_workDir = dir; }
    BOOL IsFreshInstall() const { return m_freshInstall; }
    void SetFreshInstall(BOOL fresh) { m_freshInstall = fresh ? TRUE : FALSE; }

private:
    String m_setupDir;
    String m_sourcePath;
    String m_installDir;
    String m_workDir;
    BYTE m_freshInstall = TRUE;
};

// a, a backslash and b, with one backslash between them; an empty part adds nothing, and b
// alone when it names a drive.
String KoJoinPath(const String& a, const String& b);
String KoJoinPath(const String& a, const String& b, const String& c);
// Whether a file or directory of that name exists, as DirEntry::Exists tells; a plain path is
// asked of the system at once, without a DirEntry and a FileStat made for it.
bool KoPathExists(const String& path);
