/*
 * Collects a procedure's name, code and style flags from repeated SetString calls, then checks
 * that they are complete. Code and Styles add to what is already there, whereas a second ProcName
 * replaces the first.
 */
#include "setup/script/KoProcedure.h"

KO_IMPLEMENT_TYPE(KoProcedure)

KoProcedure::KoProcedure(const String& id, KoScriptBuilder* builder, bool predefined)
    : KoObject(id, builder, predefined)
{
}

KoProcedure::~KoProcedure() = default;

bool KoProcedure::SetString(const String& name, const String& value)
{
    if (IsText(name, "ProcName"))
        m_procName = value;
    else if (IsText(name, "Code"))
    {
        // Each value is one line: Code set to a and then to b gives a, line feed, b, line feed.
        m_code += value;
        m_code += '\n';
    }
    else if (IsText(name, "Styles"))
    {
        static const struct
        {
            const char* name;
            BYTE bit;
        } kStyles[] = {{"STANDALONE", KO_PROC_STANDALONE},
                       {"NETWORK", KO_PROC_NETWORK},
                       {"WORKSTATION", KO_PROC_WORKSTATION},
                       {"INSTALL", KO_PROC_INSTALL},
                       {"UNINSTALL", KO_PROC_UNINSTALL}};
        for (const auto& style : kStyles)
            if (value == style.name)
            {
                // Flags combine: STANDALONE and then INSTALL gives 1 | 8 = 9, which passes both
                // flag tests in CheckMandatory.
                m_styles = static_cast<BYTE>(m_styles | style.bit);
                return true;
            }
        ReportError(value + " is an illegal value");
        return false;
    }
    else
        return KoObject::SetString(name, value);
    return true;
}

bool KoProcedure::CheckMandatory()
{
    bool ok = RequireString(m_procName, "ProcName") && RequireString(m_code, "Code");
    // Tested even when a string above is missing. INSTALL alone is 8, and 8 & 7 is 0, so it fails
    // here.
    if ((m_styles & (KO_PROC_STANDALONE | KO_PROC_NETWORK | KO_PROC_WORKSTATION)) == 0)
    {
        ReportError("missing install mode");
        ok = false;
    }
    if ((m_styles & (KO_PROC_INSTALL | KO_PROC_UNINSTALL)) == 0)
    {
        ReportError("missing INSTALL or UNINSTALL");
        ok = false;
    }
    return ok;
}
