/*
 * Runs the font dialog and checks what it writes back to the caller's FONTDLG and which records it
 * turns down. Run queues a single step and blocks in WinFontDlg until that step has pressed a
 * button. Records that cannot start go to WinFontDlg directly, as no window comes up for a step to
 * work on.
 */
#include "os2/pm/tests/PmTestSupport.h"

#include "os2/pm/WinControls.h"
#include "os2/pm/WinFontDlg.h"
#include "os2/testing/PmDriver.h"

#include <cstring>

using namespace pmtest;

namespace
{
class PmFontDlgTest : public PmTest
{
protected:
    HWND Run(FONTDLG& fd, std::function<void(HWND)> step)
    {
        // The handle is asked for inside the step, since the dialog is made only by the call
        // below.
        m_driver.AddStep([step] { step(os2::pm::RunningFontDialog()); });
        return WinFontDlg(HWND_DESKTOP, 0, &fd);
    }
};
} // namespace

// The family goes back bounded by the caller's buffer and always ended; nothing past it moves.
TEST_F(PmFontDlgTest, TheFamilyNameStaysInsideItsBuffer)
{
    const auto families = os2::pm::FontDialogFamilies(false);
    if (families.empty())
        GTEST_SKIP() << "no font installed";
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    FONTDLG fd{};
    fd.cbSize = sizeof fd;
    fd.fl = FNTS_CENTER;
    fd.pszFamilyname = buffer;
    fd.usFamilyBufLen = 4; // three characters and the end; the rest of the array is a guard
    // Point sizes are fixed point with 16 bits of fraction.
    fd.fxPointSize = 12 << 16;
    fd.usWeight = 5;
    std::string chosen;
    Run(fd,
        [&](HWND dlg)
        {
            char text[64] = {};
            WinQueryWindowText(WinWindowFromID(dlg, DID_NAME), sizeof text, text);
            chosen = text;
            WinSetWindowText(WinWindowFromID(dlg, DID_SIZE), "9.5");
            WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
        });
    ASSERT_EQ(fd.lReturn, DID_OK);
    // With fewer characters the name would not fill the buffer, and the cut would go untested.
    ASSERT_GE(chosen.size(), 3u);
    EXPECT_EQ(std::string(buffer), chosen.substr(0, 3));
    for (std::size_t i = 4; i < sizeof buffer; ++i)
        EXPECT_EQ(buffer[i], 'x') << i;
    // 9.5 is 9 in the upper half and 0x8000, half of 65536, in the lower.
    EXPECT_EQ(fd.fxPointSize, (9 << 16) + 0x8000);
    EXPECT_EQ(fd.usWeight, 5);
}

TEST_F(PmFontDlgTest, RecordsThatCannotStart)
{
    char buffer[32] = {};
    FONTDLG fd{};
    fd.cbSize = sizeof fd - 4;
    fd.pszFamilyname = buffer;
    fd.usFamilyBufLen = sizeof buffer;
    EXPECT_EQ(WinFontDlg(HWND_DESKTOP, 0, &fd), 0u);
    EXPECT_EQ(fd.lSRC, FNTS_ERR_INVALID_DIALOG);
    // The size is put right first, so the empty buffer is the only fault left.
    fd.cbSize = sizeof fd;
    fd.usFamilyBufLen = 0;
    EXPECT_EQ(WinFontDlg(HWND_DESKTOP, 0, &fd), 0u);
    EXPECT_EQ(fd.lSRC, FNTS_ERR_INVALID_PARM);
}
