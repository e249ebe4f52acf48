// The script builder: the parser that turns a setup script into script objects, and the channel
// through which the objects report and learn the target operating system and language.
#pragma once

#include "setup/script/KoParser.h"

// Target operating systems.
enum : LONG
{
    KO_OS_WINDOWS = 1,
    KO_OS_OS2 = 2,
    KO_OS_MACINTOSH = 3,
    KO_OS_UNIX = 4
};

class KoScriptBuilder : public KoParser
{
public:
    KoScriptBuilder(LuStream& script, LONG os, LONG language);
    ~KoScriptBuilder() override;

    // Marks the parse failed and reports under the head "error:".
    void ReportError(const String& text);
    void ReportWarning(const String& text);
    // The current property has no index, or the builder's language.
    bool IsLanguageSelected() const { return m_propertyIndex == 0 || m_propertyIndex == m_language; }
    LONG GetOs() const { return m_os; }
    LONG GetLanguage() const { return m_language; }
    bool IsFailed() const { return m_failed; }

    void BeginProperty(const String& name, LONG index) override;
    // Drops every report whose head contains "warning"; shows the others as the parser does.
    void Error(LONG line, const String& head, const String& text) override;

private:
    String m_propertyName;
    LONG m_propertyIndex = 0;
    LONG m_language;
    LONG m_os;
    bool m_failed = false;
};
