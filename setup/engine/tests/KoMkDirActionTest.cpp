// The make-directory action: missing parents made, its log line, IsDone and done.
#include "setup/engine/tests/EngineTestSupport.h"

#include "setup/engine/KoFileActions.h"

using namespace enginetest;

namespace
{
TEST_F(EngineTest, MakesDirectoriesWithTheirParents)
{
    auto* deep = new KoMkDirAction(&m_engine, String("a\\b\\c"));
    // Cannot succeed: its parent is made as a plain file below.
    auto* blocked = new KoMkDirAction(&m_engine, String("file\\x"));
    WriteHost(Host("D:\\INST\\file"), "a file in the way");
    // None of the three directories exists yet.
    EXPECT_FALSE(deep->IsDone(m_env));
    Stage(deep);
    Stage(blocked);
    // One failure makes the whole run fail, but the first directory is still made and both lines
    // are logged.
    EXPECT_FALSE(m_engine.Execute(m_env));
    EXPECT_EQ(Body(), "OK  mkdir D:\\INST\\a\\b\\c OK\r\n"
                      "ERR mkdir D:\\INST\\file\\x ERR\r\n");
    EXPECT_TRUE(std::filesystem::is_directory(Host("D:\\INST\\a\\b\\c")));
    EXPECT_TRUE(deep->IsDone(m_env));
    // Unlike IsDone, which gave an answer before the run too, this is the action's own record of
    // having succeeded.
    EXPECT_TRUE(deep->GetDone());
    EXPECT_FALSE(blocked->IsDone(m_env));
    EXPECT_FALSE(blocked->GetDone());
    EXPECT_EQ(deep->GetKind(), KO_ACTION_MKDIR);
}
} // namespace
