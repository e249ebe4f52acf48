// The actions on files and directories: make a directory, copy a file from its carrier or the
// network, extract a ZIP archive, join file parts, delete a file, remove a directory. Target
// paths are below the installation directory.
#pragma once

#include "setup/engine/KoAction.h"
#include "setup/script/KoFile.h"
#include "tools/intl/Date.h"
#include "tools/intl/Time.h"
#include "tools/text/String.h"

class KoDataCarrier;
class LuStream;

class KoMkDirAction : public KoAction
{
public:
    // fullPath: the directory below the installation directory.
    KoMkDirAction(KoEngine* engine, const String& fullPath);
    // The directory exists.
    BOOL IsDone(KoEnvironment& env) override;
    ~KoMkDirAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

    const String& GetFullPath() const { return m_fullPath; }

private:
    String m_fullPath;
};

class KoFileAction : public KoAction
{
public:
    KoFileAction(KoEngine* engine, LONG kind, KoDataCarrier* carrier, const String& sourceDir,
                 const String& sourceName, const String& targetDir, const String& targetName);
    // The target file exists, of the expected size when one is set: a file cut short or
    // changed in size is repaired by recover.
    BOOL IsDone(KoEnvironment& env) override;
    // The target file exists, whatever its size (the overwrite rules ask this).
    virtual BOOL IsPresent(KoEnvironment& env);
    ~KoFileAction() override;

    // The carrier's disk number, KO_NO_DISK without one.
    LONG GetDiskNo() const;
    // When the Date's year is not 0: writes the date part of the log line when log is set and
    // gives the file that date and time.
    void SetFileDateTime(const String& path, BOOL log);
    // The date part of the log line alone, for a file already given its date.
    void WriteFileDateTime();

    // The File's values, carried over by the builder.
    void SetFileValues(const Date& date, const Time& time, const KoFileStyles& styles, LONG unixRights);
    // The size the script gives the target file.
    void SetExpectedSize(ULONG size)
    {
        m_expectedSize = size;
        m_hasExpectedSize = TRUE;
    }

    KoDataCarrier* GetCarrier() const { return m_carrier; }
    const String& GetSourceDir() const { return m_sourceDir; }
    const String& GetSourceName() const { return m_sourceName; }
    const String& GetTargetDir() const { return m_targetDir; }
    const String& GetTargetName() const { return m_targetName; }
    const KoFileStyles& GetStyles() const { return m_styles; }
    const Date& GetDate() const { return m_date; }
    const Time& GetTime() const { return m_time; }
    LONG GetUnixRights() const { return m_unixRights; }

protected:
    String TargetPath(KoEnvironment& env) const;
    String TargetDirPath(KoEnvironment& env) const;
    // The carrier's name, empty without one.
    String CarrierName() const;

private:
    KoDataCarrier* m_carrier;
    String m_sourceDir;
    String m_sourceName;
    String m_targetDir;
    String m_targetName;
    KoFileStyles m_styles;
    Date m_date{ULONG(0)};
    Time m_time{LONG(0)};
    LONG m_unixRights = 0;
    ULONG m_expectedSize = 0;
    BYTE m_hasExpectedSize = FALSE;
};

class KoCopyAction : public KoFileAction
{
public:
    KoCopyAction(KoEngine* engine, KoDataCarrier* carrier, const String& sourceDir, const String& sourceName,
                 const String& targetDir, const String& targetName);
    ~KoCopyAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

    // The sibling a copy is written under until it is complete.
    static String PartialName(const String& targetPath);

    // The copy of the first piece of a File joined from parts without extraction ends the group:
    // it counts as done only when the joined file has the summed size.
    BOOL IsDone(KoEnvironment& env) override;
    void SetJoinedSize(ULONG size)
    {
        m_joinedSize = size;
        m_hasJoinedSize = TRUE;
    }

private:
    ULONG m_joinedSize = 0;
    BYTE m_hasJoinedSize = FALSE;
};

class KoUnzipAction : public KoFileAction
{
public:
    // file: the File extracted, whose Contains list an ARCHIVE File fills.
    KoUnzipAction(KoEngine* engine, KoDataCarrier* carrier, const String& archiveName,
                  const String& sourceDir, const String& sourceName, const String& targetDir,
                  const String& targetName, KoFile* file);
    // ARCHIVE File: every name of its (not empty) Contains list is in the target directory;
    // otherwise as for every file action.
    BOOL IsDone(KoEnvironment& env) override;
    BOOL IsPresent(KoEnvironment& env) override;
    ~KoUnzipAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

    const String& GetArchiveName() const { return m_archiveName; }
    KoFile* GetFile() const { return m_file; }

private:
    bool IsArchive() const;

    String m_archiveName;
    KoFile* m_file;
};

class KoAppendAction : public KoAction
{
public:
    KoAppendAction(KoEngine* engine, const String& partDir, const String& partName, const String& joinedDir,
                   const String& joinedName, KoFile* joinedFile, LONG partNo);
    ~KoAppendAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

    KoFile* GetJoinedFile() const { return m_joinedFile; }
    LONG GetPartNo() const { return m_partNo; }

private:
    String m_partDir;
    String m_partName;
    String m_joinedDir;
    String m_joinedName;
    KoFile* m_joinedFile;
    LONG m_partNo;
};

class KoDeleteAction : public KoAction
{
public:
    KoDeleteAction(KoEngine* engine, const String& dir, const String& name);
    // The file is gone.
    BOOL IsEffectPresent(KoEnvironment& env) override;
    ~KoDeleteAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

private:
    String m_dir;
    String m_name;
};

class KoRmDirAction : public KoAction
{
public:
    KoRmDirAction(KoEngine* engine, const String& fullPath);
    ~KoRmDirAction() override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

private:
    String m_fullPath;
};
