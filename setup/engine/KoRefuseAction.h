// A target the script declares outside the place it may write: a name or a directory HostName
// that climbs out of its directory by "..", or a file name with a drive. Such a target gets this
// action in place of its own: it writes nothing and fails with a line in setup.log, in every
// run, recover included.
#pragma once

#include "setup/engine/KoAction.h"
#include "tools/text/String.h"

class KoDirectory;

class KoRefuseAction : public KoAction
{
public:
    // dir: where the name was to go; reason: one of the texts below.
    KoRefuseAction(KoEngine* engine, LONG kind, const String& dir, const String& name, const char* reason);
    ~KoRefuseAction() override;
    BOOL IsDone(KoEnvironment& env) override;
    BOOL Execute(KoEnvironment& env) override;
    String Describe() const override;

    // Why a file name cannot be written in its directory; null when it can.
    static const char* WhyRefusedName(const String& name);
    // The first directory up the chain whose HostName climbs out of its parent; null when none
    // does. An absolute HostName and a system directory stand on their own.
    static const KoDirectory* ClimbingDir(const KoDirectory* dir);
    static const char* const kClimbs;
    static const char* const kDrive;

private:
    String m_dir;
    String m_name;
    const char* m_reason;
};
