// The installation object of a setup script: how and from where the package installs, and
// which earlier version it updates or upgrades.
#pragma once

#include "setup/script/KoObject.h"

// Holds an installation's settings as plain values that start at defaults and are read back
// through const getters. Mode, source path and the from-net flag have direct setters; the other
// fields have none, while SetString and SetInteger take a property by name.
enum : LONG
{
    // The state of a new object, which tells a mode nobody set from the three named ones.
    KO_MODE_UNSET = 0,
    KO_MODE_STANDALONE = 1,
    KO_MODE_NETWORK = 2,
    KO_MODE_WORKSTATION = 3
};

class KoInstallation : public KoObject
{
public:
    KoInstallation(const String& id, KoScriptBuilder* builder, bool predefined = false);
    ~KoInstallation() override;
    KO_DECLARE_TYPE();

    bool SetString(const String& name, const String& value) override;
    bool SetInteger(const String& name, LONG value) override;
    bool CheckMandatory() override;
    bool Write(KoScriptWriter& writer) override;
    String GetName() override { return String("KoInstallation"); }

    LONG GetMode() const { return m_mode; }
    // Set by the writer of a new installation's script; any mode number is kept.
    void SetMode(LONG mode) { m_mode = mode; }
    // Stores the text unchecked and leaves the from-net flag alone, so a caller that changes one
    // must keep the other in step.
    void SetSourcePath(const String& path) { m_sourcePath = path; }
    void SetInstallFromNet(bool fromNet) { m_installFromNet = fromNet; }
    // Refers to the member itself: it shows later changes and must not outlive the object.
    const String& GetSourcePath() const { return m_sourcePath; }
    bool IsInstallFromNet() const { return m_installFromNet; }
    const String& GetDefaultDestPath() const { return m_defaultDestPath; }
    LONG GetScriptVersion() const { return m_scriptVersion; }
    const String& GetUpdateFor() const { return m_updateFor; }
    const String& GetUpgradeFor() const { return m_upgradeFor; }
    bool IsForceOverwrite() const { return m_forceOverwrite; }
    bool IsKeepOldVersion() const { return m_keepOldVersion; }
    bool IsOldVersionRequired() const { return m_oldVersionRequired; }
    bool IsWinRequiresShare() const { return m_winRequiresShare; }
    bool IsOs2ModifyPath() const { return m_os2ModifyPath; }

private:
    LONG m_mode = KO_MODE_UNSET;
    String m_sourcePath;
    bool m_installFromNet = false;
    String m_defaultDestPath;
    // A getter result of 100 may be this default or a value given explicitly; the two look the
    // same.
    LONG m_scriptVersion = 100;
    String m_updateFor;
    String m_upgradeFor;
    // For these flags, too, unset and explicitly false read alike.
    bool m_forceOverwrite = false;
    bool m_keepOldVersion = false;
    bool m_oldVersionRequired = false;
    bool m_winRequiresShare = false;
    bool m_os2ModifyPath = false;
};
