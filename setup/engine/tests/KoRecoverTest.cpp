// Runs killed inside a large copy, an extraction and the join of a packed group (forked children),
// each followed by a recover run over the same list: every target complete and right, the killed
// run's log readable up to the kill.
#include "setup/engine/tests/EngineTestSupport.h"

#include "os2/zip/testing/ZipTestSupport.h"
#include "setup/engine/KoFileActions.h"
#include "setup/script/KoDataCarrier.h"
#include "tools/fs/DirEntry.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace enginetest;

namespace
{
// The copy and the extraction are killed from the progress handler once enough bytes are done. The
// join is killed from the action handler, which arms a limit on written bytes before the append
// starts.
enum class KillAt
{
    Copy,
    Extraction,
    Join
};

class RecoverTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_carrier.SetString(String("Name"), String("Disk 1"));
        m_carrier.SetInteger(String("DiskNo"), 1);
        // The 8 MiB leave room for a kill halfway. The multiplier scatters the bytes (index 0
        // gives 0, index 1 gives 187) and the pattern repeats after 2 MiB, so a tail of zeros or a
        // cut file fails the comparison in RecoverAndCheck.
        m_big = std::string(8 << 20, '\0');
        for (std::size_t i = 0; i < m_big.size(); ++i)
            m_big[i] = char(i * 2654435761u >> 13);
        WriteHost(Host("S:\\DISK1\\big.bin"), m_big);
        m_data = ziptest::SampleData(4 << 20, 11);
        ziptest::WriteFile(Host("S:\\DISK1\\data.zi_"),
                           ziptest::BuildArchive({ziptest::PackedMember(
                               "data.bin", 8, 0, ziptest::DeflateEncode(m_data, 1), m_data)}));
        m_inner = ziptest::SampleData(3 << 20, 12);
        const ziptest::Bytes zip = ziptest::BuildArchive({ziptest::StoredMember("inner.bin", m_inner)});
        // The division rounds down and the last piece runs to the end of the archive, so it takes
        // the remainder: 10 bytes would split into 3, 3 and 4. The cuts ignore the ZIP structure,
        // so the archive can be read again only after both joins.
        const std::size_t third = zip.size() / 3;
        const std::string z(zip.begin(), zip.end());
        WriteHost(Host("S:\\DISK1\\pack.zi_"), z.substr(0, third));
        WriteHost(Host("S:\\DISK1\\pack.zi1"), z.substr(third, third));
        WriteHost(Host("S:\\DISK1\\pack.zi2"), z.substr(2 * third));
    }

    // The list the builders make for a plain file, a packed file and a packed file in three pieces.
    void Build(KoEngine& engine)
    {
        engine.AddDirAction(new KoMkDirAction(&engine, String("app")));
        auto copy = [&](const char* source, const char* target) {
            return new KoCopyAction(&engine, &m_carrier, String(""), String(source), String("app"),
                                    String(target));
        };
        engine.AddCopyAction(copy("big.bin", "big.bin"));
        engine.AddCopyAction(new KoUnzipAction(&engine, &m_carrier, String(""), String(""),
                                               String("data.zi_"), String("app"), String("data.bin"),
                                               &m_plain));
        // Built before its pieces because they link to it. It has no carrier: it reads the joined
        // pack.zi_ from the target directory, and it is staged behind the copies that have a disk.
        auto* final = new KoUnzipAction(&engine, nullptr, String(""), String(""), String("pack.zi_"),
                                        String("app"), String("inner.bin"), &m_plain);
        engine.AddCopyAction(final);
        KoAction* piece = copy("pack.zi_", "pack.zi_");
        // The link ties the piece to the extraction it serves. Without it a recover run would have
        // just the piece itself to judge by, and a pack.zi_ half joined by a killed run could pass
        // for a finished copy.
        piece->SetLink(final);
        engine.AddCopyAction(piece);
        for (int part = 1; part <= 2; ++part)
        {
            const std::string source = "pack.zi" + std::to_string(part),
                              name = "pack." + std::to_string(part);
            KoAction* partCopy = copy(source.c_str(), name.c_str());
            partCopy->SetLink(final);
            engine.AddCopyAction(partCopy);
            // Part 1 has to be added before part 2, since both go to the end of pack.zi_. The
            // deletions are general actions, so the pieces are still there when the joins read
            // them.
            KoAction* append = new KoAppendAction(&engine, String("app"), String(name.c_str()), String("app"),
                                                  String("pack.zi_"), &m_pack, part);
            append->SetLink(final);
            engine.AddAppendAction(append);
            KoAction* remove = new KoDeleteAction(&engine, String("app"), String(name.c_str()));
            remove->SetLink(final);
            engine.AddGeneralAction(remove);
        }
        KoAction* removePacked = new KoDeleteAction(&engine, String("app"), String("pack.zi_"));
        removePacked->SetLink(final);
        engine.AddGeneralAction(removePacked);
    }

    // Runs the list in a forked child, so that the kill takes the child and leaves the test
    // process and the files on disk for the checks. A failed ASSERT here returns from this helper
    // alone, and the calling test goes on.
    void KilledRun(KillAt at)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            ScriptedEngine engine;
            engine.SetMode(KO_MODE_STANDALONE);
            LinkCounter progress, action;
            progress.inside = [at](KoEngine& e)
            {
                // The limits lie halfway: over 4 MiB of the 8 MiB copy, over 2 MiB of the 4 MiB
                // extraction. The first extraction to run is data.bin, so the kill hits that one.
                // SIGKILL cannot be caught, so no destructor or buffered write can tidy up.
                const LONG kind = e.GetCurrentAction()->GetKind();
                if ((at == KillAt::Copy && kind == KO_ACTION_COPY && e.GetCopyDone() > (4u << 20)) ||
                    (at == KillAt::Extraction && kind == KO_ACTION_UNZIP && e.GetUnzipDone() > (2u << 20)))
                    ::kill(::getpid(), SIGKILL);
            };
            action.inside = [at](KoEngine& e)
            {
                // A piece is about 1 MiB, so a limit of 100000 bytes armed at the first append
                // ends the process with pack.1 partly joined.
                if (at == KillAt::Join && e.GetCurrentAction()->GetKind() == KO_ACTION_APPEND)
                    os2::testing::EndProcessAfterWrittenBytes(100000);
            };
            engine.SetProgressHdl(progress.Get());
            engine.SetActionHdl(action.Get());
            Build(engine);
            engine.Execute(m_env);
            ::_exit(0); // not reached when the kill came
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that ran to its end exits with 0 and fails here, so a kill point that is no
        // longer reached does not pass unnoticed.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run was not killed";
    }

    // Takes a new engine in the parent and the same list, so what the killed run finished can be
    // known only from what it left on disk. The comparisons are with the fixture's data, which the
    // child could not change.
    void RecoverAndCheck()
    {
        ScriptedEngine engine;
        engine.SetMode(KO_MODE_STANDALONE);
        engine.SetRecover(TRUE);
        Build(engine);
        EXPECT_TRUE(engine.Execute(m_env)) << Log();
        EXPECT_TRUE(ReadHost(Host("D:\\INST\\app\\big.bin")) == m_big);
        EXPECT_TRUE(ziptest::ReadFile(Host("D:\\INST\\app\\data.bin")) == m_data);
        EXPECT_TRUE(ziptest::ReadFile(Host("D:\\INST\\app\\inner.bin")) == m_inner);
        for (const char* gone : {"pack.zi_", "pack.1", "pack.2"})
            EXPECT_FALSE(std::filesystem::exists(Host(std::string("D:\\INST\\app\\") + gone))) << gone;
        // Until it is complete a copy stands under its partial name. The recover run must not
        // leave that file beside big.bin.
        EXPECT_FALSE(DirEntry(KoCopyAction::PartialName(String("D:\\INST\\APP\\BIG.BIN"))).Exists());
    }
    // The log line of a finished copy whose source and target have the same name. It fits big.bin
    // and pack.zi_, but not pack.zi1, which is copied to pack.1.
    std::string Line(const char* what) const
    {
        return std::string("OK  copy  S:\\DISK1\\") + what + ", D:\\INST\\app\\" + what +
               ", FSysError = 0\r\n";
    }

    // The actions get these by address, so they live in the fixture and outlast the engines, which
    // are locals of the helpers.
    KoDataCarrier m_carrier{String("disk1"), nullptr};
    KoFile m_plain{String("plain"), nullptr};
    KoFile m_pack{String("pack"), nullptr};
    std::string m_big;
    ziptest::Bytes m_data, m_inner;
};

TEST_F(RecoverTest, AKillInsideACopyLeavesNoTorso)
{
    KilledRun(KillAt::Copy);
    EXPECT_FALSE(std::filesystem::exists(Host("D:\\INST\\app\\big.bin")));
    // Without a footer Body gives a text beginning with these six characters instead of the run's
    // lines, so the killed run is read through Log.
    EXPECT_EQ(Body().substr(0, 6), "<no ru") << "no footer after the kill";
    EXPECT_NE(Log().find("OK  mkdir D:\\INST\\app OK\r\n"), std::string::npos) << Log();
    RecoverAndCheck();
    EXPECT_EQ(Body().find("mkdir"), std::string::npos) << "the directory was done";
}

TEST_F(RecoverTest, AKillInsideAnExtractionLeavesNoTorso)
{
    KilledRun(KillAt::Extraction);
    EXPECT_FALSE(std::filesystem::exists(Host("D:\\INST\\app\\data.bin")));
    const std::string log = Log();
    EXPECT_NE(log.find(Line("big.bin")), std::string::npos) << log;
    // The extraction logs its change of directory before it starts and its own line after it ends,
    // so a kill in between leaves the cd line last.
    const std::string cd = "OK  cd    D:\\INST\\app\r\n";
    EXPECT_EQ(log.substr(log.size() - cd.size()), cd) << "the log ends with the line before the kill";
    RecoverAndCheck();
    EXPECT_EQ(Body().find("big.bin"), std::string::npos) << "the complete copy is not done again";
}

TEST_F(RecoverTest, AKillInsideAJoinRedoesTheWholeGroup)
{
    KilledRun(KillAt::Join);
    const std::string log = Log();
    for (const char* copied : {"big.bin", "pack.zi_"})
        EXPECT_NE(log.find(Line(copied)), std::string::npos) << copied << "\n" << log;
    EXPECT_EQ(log.find("append"), std::string::npos) << "the join was killed before its line";
    EXPECT_EQ(log.find("Errors ="), std::string::npos);
    RecoverAndCheck();
    const std::string body = Body();
    EXPECT_EQ(body.find("big.bin"), std::string::npos);
    // The killed join had already lengthened pack.zi_. Appending pack.1 to it once more would hold
    // those bytes twice, so the piece must be copied afresh although its line was in the log.
    EXPECT_NE(body.find(Line("pack.zi_")), std::string::npos) << "the group starts again from its piece\n"
                                                              << body;
    EXPECT_NE(body.find("OK  append D:\\INST\\app\\pack.2, D:\\INST\\app\\pack.zi_\r\n"), std::string::npos)
        << body;
}
} // namespace
