// The script builder: the parser that turns a setup script into script objects, and the channel
// through which the objects report and learn the target operating system and language.
#pragma once

#include "setup/script/KoHashTable.h"
#include "setup/script/KoParser.h"

#include <cstddef>

class KoObject;
class KoScript;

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

    // Inserts the predefined objects, reads the text into the script (finishing the object of a
    // syntax error and reading on, up to maxRecoveries times) and gives the root module the files
    // that no module lists. True only when no syntax error occurred and no error was reported.
    bool Parse(KoScript& script, LONG maxRecoveries);
    // The operating-system directories, the desktop start-up folder, the program class and the
    // registry roots, so that a script can refer to them.
    void CreatePredefinedObjects(KoScript& script);
    // A name that SetIdentifier takes as a constant when no object has it.
    static bool IsConstantName(const String& name);

    // Marks the parse failed and reports under the head "error:".
    void ReportError(const String& text);
    void ReportWarning(const String& text);
    // The current property has no index, or the builder's language.
    bool IsLanguageSelected() const { return m_propertyIndex == 0 || m_propertyIndex == m_language; }
    LONG GetOs() const { return m_os; }
    LONG GetLanguage() const { return m_language; }
    bool IsFailed() const { return m_failed; }

    void BeginObject(KoTokenKind kind, const String& id) override;
    void EndObject() override;
    void BeginProperty(const String& name, LONG index) override;
    void SetInteger(LONG value) override;
    void SetString(const String& value) override;
    // An object (also through the PD_ short form of a predefined identifier), NULL, or a named
    // constant, which arrives at the object as its text.
    void SetIdentifier(const String& value) override;
    void ListInteger(LONG value) override;
    void ListString(const String& value) override;
    void ListIdentifier(const String& value) override;
    // Drops every report whose head contains "warning"; shows the others as the parser does.
    void Error(LONG line, const String& head, const String& text) override;

private:
    // Destroys an object that the script did not take, after taking it out of the module lists
    // it joined.
    void Discard(KoObject* object);

    KoScript* m_script = nullptr;
    KoObject* m_current = nullptr;
    // The object whose identifier the script was told at its start (null when none), and the
    // hashes it gave for its insert.
    const KoObject* m_expected = nullptr;
    KoHashTable::KeyHashes m_expectedHashes;
    // The current property's name, one of m_propertyNames: a script's few property names stay
    // there by the address of their text, so that a name the lexer shares (one buffer for every
    // token of the name) is taken without touching its share count.
    static constexpr std::size_t kPropertyNameBits = 7;
    String m_propertyNames[std::size_t(1) << kPropertyNameBits];
    const String* m_propertyName = &m_propertyNames[0];
    LONG m_propertyIndex = 0;
    LONG m_language;
    LONG m_os;
    // Each constant's name maps to its text, a String of m_constantTexts that every value taken
    // from it shares.
    KoHashTable m_constants;
    String m_constantTexts[28];
    bool m_failed = false;
};
