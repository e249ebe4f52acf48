// Deleting a file and removing a directory: what is missing is a success with a note, a failure
// carries its code.
#include "setup/engine/tests/EngineTestSupport.h"

#include "setup/engine/KoFileActions.h"

using namespace enginetest;

namespace
{
// Six actions run over one prepared tree, and the whole log body is compared, so the order and the
// text of the lines both count. The two failures do not stop the run; they make it return false
// with an error count of 2.
TEST_F(EngineTest, DeletesFilesAndRemovesDirectories)
{
    WriteHost(Host("D:\\INST\\sub\\f"), "f");
    WriteHost(Host("D:\\INST\\sub\\ro"), "ro");
    // The attribute makes this deletion fail, whereas a copy replaces a read-only target.
    ASSERT_TRUE(SetReadOnly("D:\\INST\\SUB\\RO", true));
    std::filesystem::create_directories(Host("D:\\INST\\empty"));
    WriteHost(Host("D:\\INST\\full\\x"), "x");
    // The pointers are kept beside the staged actions because the done flags are read after the
    // run, so the engine must not free the actions during Execute.
    std::vector<KoAction*> actions = {
        new KoDeleteAction(&m_engine, String("sub"), String("f")),
        new KoDeleteAction(&m_engine, String("sub"), String("gone")),
        new KoDeleteAction(&m_engine, String("sub"), String("ro")),
        new KoRmDirAction(&m_engine, String("empty")),
        new KoRmDirAction(&m_engine, String("never")),
        new KoRmDirAction(&m_engine, String("full")),
    };
    for (KoAction* a : actions)
        Stage(a);
    EXPECT_FALSE(m_engine.Execute(m_env));
    EXPECT_EQ(Body(), "OK  delete D:\\INST\\sub\\f\r\n"
                      "OK  delete D:\\INST\\sub\\gone (file does not exist)\r\n"
                      "ERR delete D:\\INST\\sub\\ro FSysError = 3351\r\n"
                      "OK  rmdir D:\\INST\\empty\r\n"
                      "OK  rmdir D:\\INST\\never (dir does not exists)\r\n"
                      "ERR rmdir D:\\INST\\full FSysError = 3351\r\n");
    EXPECT_EQ(m_engine.GetErrorCount(), 2u);
    EXPECT_FALSE(std::filesystem::exists(Host("D:\\INST\\sub\\f")));
    EXPECT_FALSE(std::filesystem::exists(Host("D:\\INST\\empty")));
    // The failed rmdir must leave the directory's content alone.
    EXPECT_TRUE(std::filesystem::exists(Host("D:\\INST\\full\\x")));
    for (KoAction* a : actions)
        EXPECT_FALSE(a->GetDone()) << "neither sets done";
}
} // namespace
