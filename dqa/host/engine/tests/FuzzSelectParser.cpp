// Fuzz target: the SELECT parser on arbitrary text, the tree walked and checked (parents, source
// extents), and the statement's parts reported as the plug-in asks for them.
#include "dqa/host/engine/DqdbEngine.h"
#include "dqa/host/engine/DqdbParser.h"
#include "dqa/host/engine/DqdbStatement.h"
#include "os2/testing/FuzzRootSupport.h"

#include <cstdint>

namespace
{
fuzzroot::FuzzRoot g_root;

// Receives the parts a statement reports, counts them and traps on one that breaks a rule.
class Recorder : public DqdbStatement
{
public:
    std::size_t m_calls = 0;

protected:
    void AddTable(const String&, const String&, const String&) override { ++m_calls; }
    void AddColumn(const String&) override { ++m_calls; }
    void AddExpressionColumn(const String& sql) override
    {
        if (sql.Len() == 0)
            __builtin_trap(); // an item's source text is never empty
        ++m_calls;
    }
    void AddSortEntry(const String&, const String&, BYTE) override { ++m_calls; }
    void AddSortExpression(const String&, BYTE) override { ++m_calls; }
    void BeginConditionGroup() override { ++m_calls; }
    void AddCondition(const String&, const String&, LONG op, const String&) override
    {
        if (op < 'a' || op > 'j')
            __builtin_trap();
        ++m_calls;
    }
};
} // namespace

// A broken rule ends the process through __builtin_trap(), which the fuzzer records as a crash. A
// refused text is a normal result and returns 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    (void)DqdbEngine::IsSingleStatement(text, size);
    DqdbStatus status;
    DqdbParseTree* tree = DqdbParser::Parse(text, size, status);
    if (!tree)
    {
        if (status.code != DQDB_ERROR)
            __builtin_trap();
        return 0;
    }
    // Extents are measured against the text the tree holds, not against size.
    const ULONG length = tree->GetText().Len();
    DqdbParseIterator it(tree->GetRoot());
    while (const DqdbParseNode* node = it.Next())
    {
        // A node without children has only its end checked; one with children must also not start
        // after its end.
        if (node->GetEnd() > length || (node->Count() && node->GetPosition() > node->GetEnd()))
            __builtin_trap();
        for (ULONG i = 0; i < node->Count(); ++i)
            if (node->GetChild(i)->GetParent() != node)
                __builtin_trap();
    }
    delete tree;
    Recorder recorder;
    // The statement parses the text anew. A String takes at most STRING_MAXLEN characters, so a
    // longer text is cut, perhaps in the middle of a clause; a refusal here is therefore no error,
    // although the whole text was accepted above.
    if (!recorder.Parse(String(text, static_cast<USHORT>(size < STRING_MAXLEN ? size : STRING_MAXLEN))))
        return 0;
    recorder.ReportTables();
    recorder.ReportColumns();
    recorder.ReportCondition();
    recorder.ReportOrder();
    if (recorder.m_calls == 0)
        __builtin_trap(); // a SELECT always has a select list
    return 0;
}
