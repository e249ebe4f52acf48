/*
 * Takes the settings of an installation one name and value at a time and checks whether they fit
 * together. The setters store the names they know and hand the others to KoObject; false means
 * that a value was refused. They do not compare settings with each other, so CheckMandatory gives
 * a meaningful answer only after all of them are set.
 */
#include "setup/script/KoInstallation.h"

KO_IMPLEMENT_TYPE(KoInstallation)

KoInstallation::KoInstallation(const String& id, KoScriptBuilder* builder, bool predefined)
    : KoObject(id, builder, predefined)
{
}

KoInstallation::~KoInstallation() = default;

bool KoInstallation::SetString(const String& name, const String& value)
{
    if (IsText(name, "Mode"))
    {
        if (IsText(value, "STANDALONE"))
            m_mode = KO_MODE_STANDALONE;
        else if (IsText(value, "NETWORK"))
            m_mode = KO_MODE_NETWORK;
        else if (IsText(value, "WORKSTATION"))
            m_mode = KO_MODE_WORKSTATION;
        else
        {
            ReportError(value + " is an illegal value");
            return false;
        }
    }
    else if (IsText(name, "InstallFromNet"))
        return ParseYesNo(m_installFromNet, value);
    else if (IsText(name, "ForceOverwrite"))
        return ParseYesNo(m_forceOverwrite, value);
    else if (IsText(name, "SourcePath"))
        m_sourcePath = value;
    else if (IsText(name, "DefaultDestPath"))
        m_defaultDestPath = value;
    else if (IsText(name, "UpdateFor"))
        m_updateFor = value;
    else if (IsText(name, "UpgradeFor"))
        m_upgradeFor = value;
    else if (IsText(name, "Styles"))
    {
        // Each call switches on one style and clears none, so several styles need several calls.
        // The platform test is part of the condition: OS2_MODIFY_PATH on another platform ends in
        // the error branch.
        if (IsText(value, "WIN_REQUIRES_SHARE") && IsWindows())
            m_winRequiresShare = true;
        else if (IsText(value, "OS2_MODIFY_PATH") && IsOs2())
            m_os2ModifyPath = true;
        else if (IsText(value, "KEEP_OLD_VERSION"))
            m_keepOldVersion = true;
        else if (IsText(value, "OLD_VERSION_REQUIRED"))
            m_oldVersionRequired = true;
        else
        {
            ReportError(value + " is an illegal value");
            return false;
        }
    }
    else
        return KoObject::SetString(name, value);
    return true;
}

bool KoInstallation::SetInteger(const String& name, LONG value)
{
    if (name != "ScriptVersion")
        return KoObject::SetInteger(name, value);
    m_scriptVersion = value;
    return true;
}

bool KoInstallation::CheckMandatory()
{
    // Any of these three flags needs UpdateFor to be given.
    if ((m_forceOverwrite || m_keepOldVersion || m_oldVersionRequired) &&
        !RequireString(m_updateFor, "UpdateFor"))
        return false;
    // UpdateFor and UpgradeFor are treated as alternatives: whichever has text, the other is
    // checked as obsolete.
    if (m_upgradeFor.Len() != 0 && !ObsoleteString(m_updateFor, "UpdateFor"))
        return false;
    if (m_updateFor.Len() != 0 && !ObsoleteString(m_upgradeFor, "UpgradeFor"))
        return false;
    return true;
}
