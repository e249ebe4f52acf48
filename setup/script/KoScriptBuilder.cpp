#include "setup/script/KoScriptBuilder.h"

KoScriptBuilder::KoScriptBuilder(LuStream& script, LONG os, LONG language)
    : KoParser(script), m_language(language), m_os(os)
{
}

KoScriptBuilder::~KoScriptBuilder() = default;

void KoScriptBuilder::ReportError(const String& text)
{
    m_failed = true;
    Error(GetLine(), "error:", text);
}

void KoScriptBuilder::ReportWarning(const String& text)
{
    Error(GetLine(), "warning:", text);
}

void KoScriptBuilder::BeginProperty(const String& name, LONG index)
{
    m_propertyName = name;
    m_propertyIndex = index;
}

void KoScriptBuilder::Error(LONG line, const String& head, const String& text)
{
    if (head.Search("warning") != 0xFFFF)
        return;
    KoParser::Error(line, head, text);
}
