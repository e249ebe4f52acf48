// The join of file parts: part order in the append list, the log lines of each failure, and a
// failed join that takes back what it appended so that a retry appends the part once.
#include "setup/engine/tests/EngineTestSupport.h"

#include "os2/DosFileOps.h"
#include "setup/engine/KoFileActions.h"
#include "tools/stream/LuFileStream.h"

using namespace enginetest;

namespace
{
class AppendTest : public EngineTest
{
protected:
    void SetUp() override
    {
        // The base maps the drives, and Host can resolve D: only after that. It also calls
        // MoreDrives, so E: is mapped at the same time.
        EngineTest::SetUp();
        std::filesystem::create_directories(Host("D:\\INST\\sub"));
    }
    // E: offers little space.
    std::string MoreDrives() const override { return "[E]\npath=e\nfreelimit=300000\n"; }
    // Part and joined file both lie in sub below the installation directory. The caller passes the
    // action on to Stage or AddAppendAction.
    KoAppendAction* Append(const char* part, const char* joined, KoFile* file, LONG partNo)
    {
        return new KoAppendAction(&m_engine, String("sub"), String(part), String("sub"), String(joined), file,
                                  partNo);
    }

    KoFile m_x{String("x"), nullptr};
    KoFile m_y{String("y"), nullptr};
};

TEST_F(AppendTest, JoinsThePartsInPartOrder)
{
    WriteHost(Host("D:\\INST\\sub\\x"), "X0.");
    WriteHost(Host("D:\\INST\\sub\\y"), "Y0.");
    const std::string big(200000, 'p'); // more than one block
    // Only the second parts get the large block: x.2 holds "x.2." and 200000 bytes, while x.1
    // holds just "x.1.".
    for (const char* part : {"x.1", "x.2", "x.3", "y.1", "y.2"})
        WriteHost(Host(std::string("D:\\INST\\sub\\") + part),
                  std::string(part) + "." + (part[2] == '2' ? big : ""));
    // Added out of order and with the two files mixed: x.3, y.2, x.1, x.2, y.1. AddAppendAction
    // has to sort them, and the log below shows x's parts 1 to 3 and then y's 1 and 2.
    m_engine.AddAppendAction(Append("x.3", "x", &m_x, 3));
    m_engine.AddAppendAction(Append("y.2", "y", &m_y, 2));
    m_engine.AddAppendAction(Append("x.1", "x", &m_x, 1));
    m_engine.AddAppendAction(Append("x.2", "x", &m_x, 2));
    m_engine.AddAppendAction(Append("y.1", "y", &m_y, 1));
    EXPECT_TRUE(m_engine.Execute(m_env));
    // The text already in the file stays in front, as the parts go behind existing content.
    EXPECT_EQ(ReadHost(Host("D:\\INST\\sub\\x")), "X0.x.1.x.2." + big + "x.3.");
    EXPECT_EQ(ReadHost(Host("D:\\INST\\sub\\y")), "Y0.y.1.y.2." + big);
    EXPECT_EQ(Body(), "OK  append D:\\INST\\sub\\x.1, D:\\INST\\sub\\x\r\n"
                      "OK  append D:\\INST\\sub\\x.2, D:\\INST\\sub\\x\r\n"
                      "OK  append D:\\INST\\sub\\x.3, D:\\INST\\sub\\x\r\n"
                      "OK  append D:\\INST\\sub\\y.1, D:\\INST\\sub\\y\r\n"
                      "OK  append D:\\INST\\sub\\y.2, D:\\INST\\sub\\y\r\n");
}

TEST_F(AppendTest, EachFailureHasItsText)
{
    WriteHost(Host("D:\\INST\\sub\\part"), "part");
    WriteHost(Host("D:\\INST\\sub\\locked"), "locked");
    ASSERT_TRUE(SetReadOnly("D:\\INST\\SUB\\LOCKED", true));
    // Here both the part and the target directory are missing. The expected text names writing,
    // which pins down that the target is opened before the part.
    Stage(
        new KoAppendAction(&m_engine, String("sub"), String("gone"), String("nodir"), String("x"), &m_x, 1));
    Stage(Append("part", "locked", &m_x, 1));
    Stage(Append("gone", "x", &m_x, 1));
    // No answers are queued, so OnActionFailed says go on each time and all three actions run in
    // one call.
    EXPECT_FALSE(m_engine.Execute(m_env));
    EXPECT_EQ(Body(),
              "ERR append D:\\INST\\sub\\gone, D:\\INST\\nodir\\x Error(cannot open for writing)\r\n"
              "ERR append D:\\INST\\sub\\part, D:\\INST\\sub\\locked Error(file is write protected)\r\n"
              "ERR append D:\\INST\\sub\\gone, D:\\INST\\sub\\x Error(cannot open for reading)\r\n");
    EXPECT_EQ(ReadHost(Host("D:\\INST\\sub\\locked")), "locked");
    EXPECT_EQ(m_engine.GetErrorCount(), 3u);
}

TEST_F(AppendTest, AReadErrorCarriesTheStreamsCode)
{
    WriteHost(Host("D:\\INST\\sub\\x"), "piece.");
    WriteHost(Host("D:\\INST\\sub\\x.1"), std::string(100000, 'p'));
    // Another holder keeps the part's second half locked: reading it fails (1800, a lock conflict).
    LuFileStream holder(String("D:\\INST\\SUB\\X.1"), StreamReadWrite | StreamShareDenyNone);
    // Bytes 70000 to 99999 are locked, so reading starts well and fails midway. The holder shares
    // the file fully, which lets the action open it, and must stay open until Execute returns.
    ASSERT_TRUE(holder.LockRange(70000, 30000));
    Stage(Append("x.1", "x", &m_x, 1));
    EXPECT_FALSE(m_engine.Execute(m_env));
    EXPECT_EQ(Body(), "ERR append D:\\INST\\sub\\x.1, D:\\INST\\sub\\x read error 1800\r\n");
    // Compared inside EXPECT_TRUE, so a failure does not print tens of thousands of bytes.
    EXPECT_TRUE(ReadHost(Host("D:\\INST\\sub\\x")) == "piece.")
        << "the blocks before the error are taken back";
}

TEST_F(AppendTest, AFailedJoinIsTakenBackSoThatTheRetryAppendsOnce)
{
    // Replaces the D: directory from SetUp. The log follows the installation directory, so Body
    // reads it from E: as well.
    m_env.SetInstallDir(String("E:\\INST"));
    WriteHost(Host("E:\\INST\\sub\\x"), "piece.");
    const std::string part(200000, 'p');
    WriteHost(Host("E:\\INST\\sub\\x.1"), part);
    {
        // Leaves about 50000 bytes of the drive: the part does not fit.
        LuFileStream filler(String("E:\\FILLER"), StreamWrite);
        const std::string data(250000, 'f');
        // The stream closes at the end of this block, before the callback deletes the file.
        ASSERT_EQ(filler.Write(data.data(), ULONG(data.size())), data.size());
    }
    m_engine.failedAnswers = {KO_FAILED_RETRY};
    // Runs between the failed attempt and the retry. The target is checked first, then deleting
    // the filler makes room for the 200000 bytes.
    m_engine.onFailed = [&]
    {
        EXPECT_EQ(ReadHost(Host("E:\\INST\\sub\\x")), "piece.") << "the failed join is taken back";
        EXPECT_EQ(DosDelete("E:\\FILLER"), 0u);
    };
    Stage(new KoAppendAction(&m_engine, String("sub"), String("x.1"), String("sub"), String("x"), &m_x, 1));
    // The result stays false although the retry succeeds: the first failure still counts.
    EXPECT_FALSE(m_engine.Execute(m_env));
    EXPECT_EQ(m_engine.failedCalls, 1);
    // Had the first attempt left its bytes behind, they would stand between "piece." and the part.
    EXPECT_EQ(ReadHost(Host("E:\\INST\\sub\\x")), "piece." + part);
    // 2313: nothing more could be written, the drive is full.
    EXPECT_EQ(Body(), "ERR append E:\\INST\\sub\\x.1, E:\\INST\\sub\\x write error 2313\r\n"
                      "OK  append E:\\INST\\sub\\x.1, E:\\INST\\sub\\x\r\n");
}
} // namespace
