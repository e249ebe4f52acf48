// The compiler of resource sources: reads the records of a source (ResCompiler.cpp gives the
// format) into their bytes, keyed by type and id. A refusal is thrown as a Failure and never
// leaves the tool.
#pragma once

#include "gui/tools/rc/Lexer.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace lurc
{
struct Record
{
    std::uint16_t type = 0;
    std::uint16_t id = 0;
    Bytes bytes; // a library record with its header, or the raw bytes of a module resource
};

// A name standing for a number in a source (style bits, key values).
struct Named
{
    const char* name;
    long long value;
};

struct Form;
struct WindowForm;

class Compiler
{
public:
    Compiler(std::string source, std::string directory);

    std::vector<Record> Run();

    static constexpr std::size_t kHeader = 8;
    static constexpr std::size_t kMaxRecord = 0xFFFF;
    static constexpr int kMaxDepth = 64;

private:
    void Advance() { m_tok = m_lex.Next(); }
    [[noreturn]] void Fail(const std::string& what) const;
    long long Number(long long low, long long high, const char* what);
    long long WordValue(const char* what) { return Number(-32768, 65535, what); }
    long long SignedWord(const char* what) { return Number(-32768, 32767, what); }
    long long LongValue(const char* what) { return Number(-2147483648LL, 4294967295LL, what); }
    long long Flag(const char* what) { return Number(0, 1, what); }
    std::string Text(const char* what);
    void Expect(Tok kind, const char* what);
    // Numbers and names of `names` joined by '|', each within 0..high.
    long long Bits(const char* what, const std::vector<Named>& names, long long high);
    // Refuses a field given twice in one body.
    void Once(std::vector<std::string>& given, const std::string& field) const;

    static Bytes WithHeader(std::uint16_t id, std::uint16_t type, const Bytes& own, const Bytes& children,
                            int line);
    static bool IsGeneric(const std::string& form) { return form == "Resource" || form == "Record"; }
    // Whether a name in a body starts a nested record rather than a field.
    static bool IsRecordName(const std::string& name)
    {
        return !name.empty() && name[0] >= 'A' && name[0] <= 'Z';
    }

    // `room`: the bytes the record may take within the records around it.
    Record ReadRecord(bool topLevel, std::size_t room);
    struct OpenRecord;
    void OpenGeneric(std::vector<OpenRecord>& open, std::size_t room);
    Record ReadGeneric(std::size_t room);
    Bytes ReadColor();
    Bytes ReadFields(const Form& form);
    Bytes ReadBitmapFields();
    Bytes ReadIconFields();
    Bytes ReadImageFields(bool list);
    Bytes ReadFile(const std::string& name);
    Bytes ReadPointer();

    // Windows, dialogs, controls and message boxes (CompilerWindows.cpp).
    static const WindowForm* FindWindowForm(const std::string& name);
    void ReadWindow(const WindowForm& form, Record& r, Bytes& own, Bytes& children);
    // The type of a message-box form; 0 for another form.
    static std::uint16_t MessBoxType(const std::string& form);
    Bytes ReadMessBox();
    Bytes ReadTabPageEntry();
    // A nested record of a body, refused when a record of its type and id came before.
    void ReadChild(Bytes& children, std::vector<std::pair<std::uint16_t, std::uint16_t>>& seen, int& count);

    // Menus, accelerators, key codes and the application record (CompilerMenus.cpp).
    Bytes ReadMenuBody();
    Bytes ReadMenuItem(long long id);
    Bytes ReadAcceleratorBody();
    Bytes ReadAcceleratorItem(long long id, bool shorthand);
    // A key code record from an expression of key names, modifiers or one function name.
    Bytes ReadKeyCode();
    Bytes ReadApplication();
    Bytes ReadNestedForm(const char* name);
    // A record inside another's own fields, of a bitmap (275), icon (274), image (291), menu (284)
    // or accelerator (282), with id 0.
    Bytes ReadNested(std::uint16_t type);
    // Appends an item record of a menu or accelerator body, counting it.
    void AppendItem(Bytes& items, long long& count, std::uint16_t type, long long id, int line,
                    const Bytes& own);
    // A flag word of the fields given, then the fields in `order`.
    static Bytes Flagged(std::map<unsigned, Bytes>& fields, std::initializer_list<unsigned> order);
    // Counts a record being read inside another; refuses nesting deeper than kMaxDepth.
    class Nesting
    {
    public:
        explicit Nesting(Compiler& c) : m_c(c)
        {
            if (++m_c.m_depth > kMaxDepth)
                m_c.Fail("records nested deeper than " + std::to_string(kMaxDepth));
        }
        ~Nesting() { --m_c.m_depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Compiler& m_c;
    };

    Lexer m_lex;
    Token m_tok;
    std::string m_dir; // of the source, with its slash
    int m_depth = 0;   // records open around the one being read
};
} // namespace lurc
