/*
 * Runs the program named by LU_GLUE_PROGRAM through a shell command and checks its exit status and
 * the text it prints.
 */
#include "os2/Os2Extensions.h"
#include "os2/testing/CommandRun.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using ProgramRun = os2::testing::CommandRun;

// The program's standard output, and its error output after it.
ProgramRun RunProgram(const std::string& args)
{
    return os2::testing::RunCommand(std::string("'") + LU_GLUE_PROGRAM + "' " + args + " 2>&1");
}
} // namespace

TEST(ProgramGlue, MainRunsTheApplicationAndEndsWithZero)
{
    char name[260];
    // The program prints its path in OS/2 form, so the host path is converted before the two are
    // compared.
    ASSERT_EQ(ExtHostPathToOs2(LU_GLUE_PROGRAM, name, sizeof name), 0u);
    const ProgramRun r = RunProgram("one two");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("inMain=1 argc=3 file=") + name + "\n");
}

TEST(ProgramGlue, AbortEndsWith255)
{
    const ProgramRun r = RunProgram("abort");
    EXPECT_EQ(r.status, 255) << "65535 as the host keeps it";
    EXPECT_NE(r.out.find("message box: stopped"), std::string::npos) << r.out;
}
