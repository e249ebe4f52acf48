// The print dialog run by the test driver: page ranges by number and as text, the OK checks of
// empty fields, printing to a file, an OK handler that keeps the dialog open, Setup on another
// printer then Cancel, the copies limits, and both dialogs found by a record of no type.
#include "gui/dialogs/PrintDialog.h"
#include "gui/app/tests/ResRecordBytes.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/ListBox.h"
#include "gui/controls/format/NumericField.h"
#include "gui/dialogs/PrinterSetupDialog.h"
#include "gui/dialogs/tests/PrinterTestSupport.h"
#include "os2/testing/ModuleTesting.h"

namespace
{
using printtest::PrintTest;

class PrintDialogTest : public PrintTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first; the application window made after it is the parent of the
        // dialogs, and Pump lets its pending messages be handled before a test begins.
        PrintTest::SetUp();
        MakeAppWindow();
        m_appWindow->Show();
        Pump();
    }
    // What the user does: a radio button of a group clicked, text typed into a field.
    static void Choose(PrintDialog& dlg, RadioButton* b)
    {
        // Each loop acts only if the button belongs to its group, so choosing the file output
        // leaves the page range alone. With the range button, this loop clears the other two and
        // checks it, and the second loop changes nothing.
        for (RadioButton* r : {dlg.GetAllButton(), dlg.GetSelectionButton(), dlg.GetRangeButton()})
            if (b == dlg.GetAllButton() || b == dlg.GetSelectionButton() || b == dlg.GetRangeButton())
                r->Check(r == b);
        for (RadioButton* r : {dlg.GetPrinterChoice(), dlg.GetFileChoice()})
            if (b == dlg.GetPrinterChoice() || b == dlg.GetFileChoice())
                r->Check(r == b);
        // Clicked last, so that a click handler looking at the buttons finds the new choice
        // already in place.
        b->Click();
    }
    static void Type(Edit* e, const char* text)
    {
        // The text is set before Modify reports the change, so a handler that checks for empty
        // fields sees the new content.
        e->SetText(String(text));
        e->Modify();
    }
};

TEST_F(PrintDialogTest, ResourceRecordsOfNoTypeAreFoundUnderEachDialogsOwn)
{
    using namespace resbytes;
    // A window part giving only the size; the controls are built in code all the same.
    auto record = [](USHORT type)
    {
        Bytes own;
        Word(own, 0x0030);
        Word(own, 0);
        Word(own, 0);
        Long(own, 0);
        Long(own, 300);
        Long(own, 200);
        return Record(1, type, own);
    };
    // Both records share the number 1 and differ only in type. ResId(1) names no type, so each
    // dialog has to look under its own to find the right one.
    const Bytes bundle =
        os2::testing::MakeBundle({{WINDOW_PRINTERSETUPDIALOG, 1, record(WINDOW_PRINTERSETUPDIALOG)},
                                  {WINDOW_PRINTDIALOG, 1, record(WINDOW_PRINTDIALOG)}});
    ASSERT_TRUE(os2::SetProgramBundle(bundle.data(), static_cast<ULONG>(bundle.size())));
    PrinterSetupDialog setup(m_appWindow.get(), ResId(1));
    EXPECT_EQ(setup.GetType(), WINDOW_PRINTERSETUPDIALOG);
    PrintDialog print(m_appWindow.get(), ResId(1));
    EXPECT_EQ(print.GetType(), WINDOW_PRINTDIALOG);
    EXPECT_NE(print.GetOKButton(), nullptr);
}

TEST_F(PrintDialogTest, PagesByNumberNeedBothFields)
{
    Printer p;
    PrintDialog dlg(m_appWindow.get());
    // No step is queued yet, so nothing could close a dialog here: the call has to return by
    // itself.
    EXPECT_EQ(dlg.Execute(), 0); // no printer
    dlg.SetPrinter(&p);
    dlg.EnablePageFields(TRUE);
    dlg.EnableSelection(TRUE);
    EXPECT_EQ(dlg.GetText(), String("Print"));
    driver.AddStep(
        [&]
        {
            EXPECT_TRUE(dlg.GetAllButton()->IsChecked());
            EXPECT_TRUE(dlg.GetFromField()->IsVisible());
            EXPECT_EQ(dlg.GetFromField()->GetText(), String()); // page 0 shows nothing
            EXPECT_FALSE(dlg.GetFromField()->IsEnabled());
            EXPECT_EQ(dlg.GetPrinterChoice()->GetText(), String("Laser"));
            Choose(dlg, dlg.GetRangeButton());
            EXPECT_TRUE(dlg.GetFromField()->IsEnabled());
            EXPECT_FALSE(dlg.GetOKButton()->IsEnabled());
            Type(dlg.GetFromField(), "3");
            // One filled field is not enough: with 3 typed and the other still empty, OK stays
            // disabled until 7 arrives.
            EXPECT_FALSE(dlg.GetOKButton()->IsEnabled());
            Type(dlg.GetToField(), "7");
            EXPECT_TRUE(dlg.GetOKButton()->IsEnabled());
            dlg.GetOKButton()->Click();
        });
    ASSERT_EQ(dlg.Execute(), 1);
    EXPECT_EQ(dlg.GetPrintRange(), PRINT_PAGES);
    EXPECT_EQ(dlg.GetFirstPage(), 3);
    EXPECT_EQ(dlg.GetLastPage(), 7);
    // The range text is available for number fields too, built from the two pages: 3 and 7 give
    // "3-7".
    EXPECT_EQ(dlg.GetRangeText(), String("3-7"));
    EXPECT_EQ(dlg.GetCopyCount(), 1);
}

TEST_F(PrintDialogTest, RangeTextTakesThePlaceOfThePageFields)
{
    Printer p;
    PrintDialog dlg(m_appWindow.get());
    dlg.SetPrinter(&p);
    dlg.EnablePageFields(TRUE);
    // Page fields are switched on as well, to show that the range text wins when both are enabled.
    dlg.EnableRangeText(TRUE);
    dlg.EnableCollate(TRUE);
    driver.AddStep(
        [&]
        {
            EXPECT_FALSE(dlg.GetFromField()->IsVisible());
            EXPECT_TRUE(dlg.GetRangeEdit()->IsVisible());
            Choose(dlg, dlg.GetRangeButton());
            EXPECT_FALSE(dlg.GetOKButton()->IsEnabled());
            Type(dlg.GetRangeEdit(), "1,4-6");
            dlg.GetCollateBox()->Check();
            // The copies field keeps within its limits.
            dlg.GetCopiesField()->SetValue(20000);
            EXPECT_EQ(dlg.GetCopiesField()->GetValue(), 9999);
            // 20000 was held at 9999; a value within the limits replaces it and is the count
            // expected after OK.
            dlg.GetCopiesField()->SetValue(3);
            dlg.GetOKButton()->Click();
        });
    ASSERT_EQ(dlg.Execute(), 1);
    // The same range button answers PRINT_RANGETEXT here, where the page fields gave PRINT_PAGES,
    // and the typed text comes back unchanged.
    EXPECT_EQ(dlg.GetPrintRange(), PRINT_RANGETEXT);
    EXPECT_EQ(dlg.GetRangeText(), String("1,4-6"));
    EXPECT_EQ(dlg.GetCopyCount(), 3);
    EXPECT_TRUE(dlg.IsCollateChecked());
}

TEST_F(PrintDialogTest, PrintingToAFileNeedsItsName)
{
    Printer p;
    PrintDialog dlg(m_appWindow.get());
    dlg.SetPrinter(&p);
    driver.AddStep(
        [&]
        {
            EXPECT_TRUE(dlg.GetPrinterChoice()->IsChecked());
            // The name field follows the output choice: disabled for the printer, enabled for a
            // file, and while it is empty OK is disabled.
            EXPECT_FALSE(dlg.GetFileEdit()->IsEnabled());
            Choose(dlg, dlg.GetFileChoice());
            EXPECT_TRUE(dlg.GetFileEdit()->IsEnabled());
            EXPECT_FALSE(dlg.GetOKButton()->IsEnabled());
            Type(dlg.GetFileEdit(), "C:\\OUT.PDF");
            EXPECT_TRUE(dlg.GetOKButton()->IsEnabled());
            dlg.GetOKButton()->Click();
        });
    ASSERT_EQ(dlg.Execute(), 1);
    // OK carries the choice over to the application's own printer, which now prints to the named
    // file.
    EXPECT_TRUE(p.IsPrintFileEnabled());
    EXPECT_EQ(p.GetPrintFile(), String("C:\\OUT.PDF"));
}

TEST_F(PrintDialogTest, AnOKHandlerSayingNoKeepsTheDialogAndItsAnswers)
{
    Printer p;
    PrintDialog dlg(m_appWindow.get());
    dlg.SetPrinter(&p);
    dlg.EnableSelection(TRUE);
    struct Refuse
    {
        int calls = 0;
        LONG Hdl(PrintDialog*)
        {
            ++calls;
            // Zero refuses the OK, so the dialog neither closes nor takes over the selection
            // chosen in it.
            return 0;
        }
    } refuse;
    dlg.SetOKHdl(Link::Create<&Refuse::Hdl>(&refuse));
    driver.AddStep(
        [&]
        {
            Choose(dlg, dlg.GetSelectionButton());
            dlg.GetOKButton()->Click();
            // The handler has run by the time Click returns, so the count can be checked at once.
            EXPECT_EQ(refuse.calls, 1);
            EXPECT_EQ(dlg.GetPrintRange(), PRINT_ALL); // unchanged while the dialog stays
            // The refused OK left the dialog running; without this call Execute would not return.
            dlg.EndDialog(0);
        });
    EXPECT_EQ(dlg.Execute(), 0);
    EXPECT_EQ(dlg.GetPrintRange(), PRINT_ALL);
}

TEST_F(PrintDialogTest, SetupOnAnotherPrinterThenCancelLeavesThePrinter)
{
    Printer p;
    PrintDialog dlg(m_appWindow.get());
    PrinterSetupDialog setup(m_appWindow.get());
    dlg.SetPrinter(&p);
    dlg.SetSetupDialog(&setup);
    driver.AddStep(
        [&]
        {
            // Queued before the Setup click because that click runs the setup dialog and comes
            // back only after it has ended. This inner step is what ends it.
            driver.AddStep(
                [&]
                {
                    // Inside the setup dialog: another printer, OK.
                    EXPECT_EQ(setup.GetPrinter()->GetName(), String("Laser"));
                    setup.GetPrinterList()->SelectEntryPos(1);
                    setup.EndDialog(1);
                });
            dlg.GetSetupButton()->Click();
            // Two states are kept apart: the dialog already shows Office, while the application's
            // printer stays Laser until the print dialog itself is confirmed.
            EXPECT_EQ(dlg.GetPrinterChoice()->GetText(), String("Office"));
            EXPECT_EQ(p.GetName(), String("Laser"));
            dlg.EndDialog(0);
        });
    EXPECT_EQ(dlg.Execute(), 0);
    EXPECT_EQ(p.GetName(), String("Laser"));
    // The setup dialog has a printer only during the run; afterwards it points to none.
    EXPECT_EQ(setup.GetPrinter(), nullptr);
    // The next run shows the application's printer again; Setup and OK now switch it.
    driver.AddStep(
        [&]
        {
            EXPECT_EQ(dlg.GetPrinterChoice()->GetText(), String("Laser"));
            const std::string shot = os2::RootDir() + "/print.png";
            EXPECT_TRUE(driver.Screenshot(shot));
            // If the variable names a directory, the picture is also copied there, replacing an
            // earlier one.
            if (const char* keep = std::getenv("LU_KEEP_SCREENSHOTS"))
                std::filesystem::copy_file(shot, std::string(keep) + "/print.png",
                                           std::filesystem::copy_options::overwrite_existing);
            driver.AddStep(
                [&]
                {
                    setup.GetPrinterList()->SelectEntryPos(1);
                    setup.EndDialog(1);
                });
            dlg.GetSetupButton()->Click();
            // This OK is the only difference from the first run, and it is what moves the printer
            // to Office and its queue.
            dlg.GetOKButton()->Click();
        });
    EXPECT_EQ(dlg.Execute(), 1);
    EXPECT_EQ(p.GetName(), String("Office"));
    EXPECT_EQ(p.GetQueueName(), String("LETTERQ"));
}
} // namespace
