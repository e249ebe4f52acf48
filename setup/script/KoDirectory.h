// A directory of a setup script: a node of the directory tree below a host name, or one of the
// operating system's own directories that the builder predefines.
#pragma once

#include "setup/script/KoObject.h"
#include "tools/containers/Container.h"

class KoDirectory : public KoObject
{
public:
    // systemDir marks the operating system's own directories (predefined only).
    KoDirectory(const String& id, KoScriptBuilder* builder, bool predefined = false, bool systemDir = false);
    ~KoDirectory() override;
    KO_DECLARE_TYPE();

    bool SetString(const String& name, const String& value) override;
    bool SetId(const String& name, KoObject* value) override;
    bool CheckMandatory() override;
    bool Write(KoScriptWriter& writer) override;
    String GetName() override { return GetFullPath(); }

    // HostName below the parent's full path; without parent HostName unchanged.
    String GetFullPath() const;
    // This directory or one above it is a system directory.
    bool IsSystemDir() const;
    // WORKSTATION, a system directory, or a subdirectory that is a workstation directory.
    bool IsWorkstationDir() const;

    KoDirectory* GetParent() const { return m_parent; }
    const String& GetHostName() const { return m_hostName; }
    bool IsWorkstation() const { return m_workstation; }
    bool IsOwnSystemDir() const { return m_systemDir; }
    Container& GetSubdirectories() { return m_subdirectories; }
    void AddSubdirectory(KoDirectory* dir) { m_subdirectories.Insert(dir, m_subdirectories.Count()); }

private:
    KoDirectory* m_parent = nullptr;
    // IsSystemDir's answer, kept while no directory anywhere has changed its parent since
    // (m_systemKnownAt is then the present generation of the trees): a chain is walked once,
    // however often its directories are asked.
    mutable ULONG m_systemKnownAt = 0;
    mutable bool m_systemAbove = false;
    // GetFullPath's answer, kept the same way (and also until any directory's name changes).
    mutable ULONG m_pathKnownAt = 0;
    mutable String m_fullPath;
    // m_fullPath is the printed text of a sound path, so that a plain name joins it as text.
    mutable bool m_pathPlain = false;
    String m_hostName;
    bool m_workstation = false;
    bool m_systemDir;
    Container m_subdirectories;
};
