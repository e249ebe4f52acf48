// The printer setup dialog run by the test driver: the shortcut to the driver's dialog, the
// printer list, Options on the current and on another printer, Cancel, and a busy printer.
#include "gui/dialogs/PrinterSetupDialog.h"
#include "gui/controls/Button.h"
#include "gui/controls/ListBox.h"
#include "gui/dialogs/tests/PrinterTestSupport.h"
#include "os2/spl/DriverData.h"

namespace
{
using printtest::PrintTest;

// Reads the orientation out of the driver's own data, not from the printer's settings, so the
// tests see what the driver's dialog really stored. In these tests 0 is the untouched portrait
// form and 1 is landscape. The start value -1 matches neither, so data that yields no orientation
// cannot pass for portrait.
LONG OrientationOf(const Printer& p)
{
    LONG orientation = -1;
    const os2::spl::Form* form = nullptr;
    os2::spl::ReadDriverData(p.GetJobSetup().GetDriverData(), orientation, form);
    return orientation;
}

class PrinterSetupTest : public PrintTest
{
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        MakeAppWindow();
        m_appWindow->Show();
        Pump();
    }
    // Answers the driver's job properties dialog: landscape and OK, or Cancel.
    void AnswerJobProperties(bool landscape)
    {
        // Only queues the answer; nothing is pressed yet. Call this before the code that opens the
        // driver's dialog, because that code does not return until the dialog is closed. The step
        // runs after this function has returned, hence the capture of landscape by value.
        driver.AddStep(
            [this, landscape]
            {
                const HWND button = driver.FindByText("~Landscape");
                ASSERT_NE(button, 0u);
                const HWND dlg = WinQueryWindow(button, QW_PARENT);
                if (landscape)
                {
                    driver.PressButton(dlg, 102);
                    driver.PressButton(dlg, DID_OK);
                }
                else
                    driver.PressButton(dlg, DID_CANCEL);
            });
    }
};

TEST_F(PrinterSetupTest, OnePrinterShowsOnlyTheDriversDialog)
{
    // Replaces the fixture's four queues with a single one, the case in which the dialog goes
    // straight to the driver's. The printer is made only after the old queue list is freed, so
    // that it sees the new file.
    os2::testing::WriteQueueFile(
        "[Queue LASER]\nDescription=Laser\nPrinters=PRN1\nDriver=PSCRIPT.Apple LaserWriter\n"
        "[Device PRN1]\nPort=LPT1\n");
    FreePrinterQueueList();
    Printer p;
    PrinterSetupDialog dlg(m_appWindow.get());
    EXPECT_EQ(dlg.Execute(), 0); // no printer yet
    dlg.SetPrinter(&p);
    AnswerJobProperties(false);
    EXPECT_EQ(dlg.Execute(), 1); // even though the user cancelled
    // Shows that the driver's dialog did open and took its answer; the result 1 alone would not
    // tell.
    EXPECT_EQ(driver.PendingSteps(), 0u);
    EXPECT_EQ(OrientationOf(p), 0);
}

TEST_F(PrinterSetupTest, OptionsOnTheCurrentPrinterThenOkKeepsTheEditedSetup)
{
    Printer p;
    PrinterSetupDialog dlg(m_appWindow.get());
    dlg.SetPrinter(&p);
    EXPECT_EQ(dlg.GetText(), String("Printer Options"));
    // Execute runs the dialog until EndDialog, so everything done inside it has to be queued as a
    // step beforehand. The captured references stay valid because Execute returns before the
    // locals go.
    driver.AddStep(
        [&]
        {
            ListBox* list = dlg.GetPrinterList();
            ASSERT_EQ(list->GetEntryCount(), 4);
            EXPECT_EQ(list->GetSelectEntryPos(), 0); // the printer's own entry
            // Two queues share the description Twin, so their entries carry the queue name as
            // well. Laser and Office are unique and stand at 0 and 1.
            EXPECT_EQ(list->GetEntry(2), String("Twin;Q1"));
            const std::string shot = os2::RootDir() + "/printersetup.png";
            EXPECT_TRUE(driver.Screenshot(shot));
            // The variable names a folder that must already exist; an earlier picture there is
            // overwritten.
            if (const char* keep = std::getenv("LU_KEEP_SCREENSHOTS"))
                std::filesystem::copy_file(shot, std::string(keep) + "/printersetup.png",
                                           std::filesystem::copy_options::overwrite_existing);
            AnswerJobProperties(true);
            // The answer queued just above is used up inside this click, which returns once the
            // driver's dialog is closed. The checks can therefore follow at once.
            dlg.GetOptionsButton()->Click();
            EXPECT_NE(dlg.GetOptionsPrinter(), nullptr);
            EXPECT_EQ(OrientationOf(p), 0); // not before OK
            dlg.EndDialog(1);
        });
    EXPECT_EQ(dlg.Execute(), 1);
    EXPECT_EQ(p.GetName(), String("Laser"));
    EXPECT_EQ(OrientationOf(p), 1);
    EXPECT_EQ(dlg.GetOptionsPrinter(), nullptr);
}

TEST_F(PrinterSetupTest, OptionsOnOnePrinterThenAnotherChosenDropsThem)
{
    Printer p;
    PrinterSetupDialog dlg(m_appWindow.get());
    dlg.SetPrinter(&p);
    driver.AddStep(
        [&]
        {
            AnswerJobProperties(true);
            dlg.GetOptionsButton()->Click();
            // The landscape setup was made for Laser, entry 0. Choosing Office, entry 1, must not
            // carry it over, so the orientation ends at 0.
            dlg.GetPrinterList()->SelectEntryPos(1);
            dlg.EndDialog(1);
        });
    EXPECT_EQ(dlg.Execute(), 1);
    EXPECT_EQ(p.GetName(), String("Office"));
    EXPECT_EQ(p.GetQueueName(), String("LETTERQ"));
    EXPECT_EQ(OrientationOf(p), 0);
}

TEST_F(PrinterSetupTest, CancelAfterOptionsLeavesThePrinter)
{
    Printer p;
    const JobSetup before = p.GetJobSetup();
    PrinterSetupDialog dlg(m_appWindow.get());
    dlg.SetPrinter(&p);
    driver.AddStep(
        [&]
        {
            AnswerJobProperties(true);
            dlg.GetOptionsButton()->Click();
            dlg.GetPrinterList()->SelectEntryPos(1);
            // Both an edited setup and another selection are pending here, and neither may reach
            // the printer.
            dlg.EndDialog(0);
        });
    EXPECT_EQ(dlg.Execute(), 0);
    EXPECT_EQ(p.GetName(), String("Laser"));
    EXPECT_TRUE(p.GetJobSetup() == before);

    // A printer that prints is left alone.
    ASSERT_TRUE(p.StartJob(String("Busy")));
    // No step is queued for this call: it has to return without opening a dialog, since nobody
    // would answer one.
    EXPECT_EQ(dlg.Execute(), 0);
    p.AbortJob();
}
} // namespace

namespace
{
TEST_F(PrinterSetupTest, SetupRunsTheDriversDialogOnACopy)
{
    Printer p;
    const JobSetup before = p.GetJobSetup();
    AnswerJobProperties(false);
    EXPECT_FALSE(p.Setup());
    // Cancel must leave the whole setup equal, not just the orientation, so nothing the dialog
    // touched may leak into the printer.
    EXPECT_TRUE(p.GetJobSetup() == before);
    AnswerJobProperties(true);
    EXPECT_TRUE(p.Setup());
    EXPECT_EQ(OrientationOf(p), 1);
    EXPECT_FALSE(p.GetJobSetup() == before);
    // The driver's landscape form: the page is wide without any turn.
    EXPECT_EQ(p.GetOutputSizePixel(), Size(1123, 794));
    EXPECT_EQ(p.GetPaperSizePixel(), Size(1123, 794));
}
} // namespace
