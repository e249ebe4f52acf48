// A program that runs one standard dialog, for the unattended runs of the dialogs' tests:
// "path", "open", "save", "font", "colour", "setup" (printer setup) or "print" as its argument; it
// prints what the dialog gave back.
#include "gui/app/Application.h"
#include "gui/app/SysWin.h"
#include "gui/app/Timer.h"
#include "gui/controls/Button.h"
#include "gui/dialogs/ColorDialog.h"
#include "gui/dialogs/ColorWheel.h"
#include "gui/dialogs/FileDialog.h"
#include "gui/dialogs/FontDialog.h"
#include "gui/dialogs/HsbColorModel.h"
#include "gui/dialogs/PathDialog.h"
#include "gui/dialogs/PrintDialog.h"
#include "gui/dialogs/Printer.h"
#include "gui/dialogs/PrinterSetupDialog.h"
#include "os2/DosFile.h"
#include "os2/DosFileOps.h"
#include "os2/Prf.h"
#include "os2/spl/Spooler.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{
// Two print queues, the first the default printer.
void MakeQueues()
{
    // An output stream does not create missing folders, so the folder of the queue file has to
    // exist before the stream opens it.
    const std::filesystem::path file = os2::SpoolerQueueFile();
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, so the queue file is flushed and closed at the end of this
    // statement, before the profile names one of its queues.
    std::ofstream(file)
        << "[Queue LASER]\nDescription=Laser\nPrinters=PRN1\nDriver=PSCRIPT.Apple LaserWriter\n"
           "[Queue OFFICE]\nDescription=Office\nPrinters=PRN2\nDriver=LASERJET.HP\nForm=Letter\n"
           "[Device PRN1]\nPort=LPT1\n[Device PRN2]\nPort=LPT2\n";
    PrfWriteProfileString(HINI_USERPROFILE, "PM_SPOOLER", "QUEUE", "LASER;");
}

// Makes sure the file exists: one that is already there is only opened and keeps its contents. The
// handle is closed only after an open that returned 0.
void MakeFile(const char* name)
{
    HFILE h = 0;
    ULONG action = 0;
    if (DosOpen(name, &h, &action, 0, 0, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) == 0)
        DosClose(h);
}

// Tells the script when the colour wheel has been drawn whole: the application window's title
// names the sector count of the finished disc.
struct WheelWatch
{
    WorkWindow* window = nullptr;
    // Null while there is no dialog to watch; Poll then does nothing.
    ColorDialog* dialog = nullptr;
    // The sector count last announced, 0 before the first. It keeps the title from being set again
    // at each tick while the same finished disc is showing.
    USHORT reported = 0;
    LONG Poll(Timer*)
    {
        // The cast gives null while the dialog shows another colour model, so only the page with
        // the wheel is looked at.
        auto* page = dialog ? dynamic_cast<HsbColorModel*>(dialog->GetModelPage()) : nullptr;
        if (page && page->Wheel().IsComplete() && page->Wheel().GetSectorCount() != reported)
        {
            reported = page->Wheel().GetSectorCount();
            window->SetText(String(reported == 48 ? "Fine wheel drawn" : "Wheel drawn"));
        }
        return 0;
    }
};

void RunColour(WorkWindow& window)
{
    // Declared before the timer, so it is destroyed after it: the timer's link holds the address
    // of this object.
    WheelWatch watch;
    watch.window = &window;
    AutoTimer timer;
    timer.SetTimeout(50);
    timer.SetTimeoutHdl(Link::Create<&WheelWatch::Poll>(&watch));
    timer.Start();
    {
        // The block ends this dialog's life before the next one is constructed.
        ColorDialog dialog(&window);
        watch.dialog = &dialog;
        dialog.SetColor(Color(65535, 0, 0));
        const SHORT result = dialog.Execute();
        // The timer goes on running after this block, so the pointer is cleared while the dialog
        // still exists. The second dialog is therefore not watched.
        watch.dialog = nullptr;
        std::printf("result=%d red=%u green=%u blue=%u\n", result, dialog.GetColor().GetRed(),
                    dialog.GetColor().GetGreen(), dialog.GetColor().GetBlue());
    }
    // The next dialog of the process opens with the model and Fine the first one ended with.
    ColorDialog next(&window);
    // Printed before Execute, so it shows the state the dialog was constructed with, not what was
    // chosen in it.
    std::printf("next hsb=%d fine=%d\n", next.HsbChoice().IsChecked() ? 1 : 0,
                next.FineBox().IsChecked() ? 1 : 0);
    const SHORT result = next.Execute();
    std::printf("result=%d\n", result);
}

class DialogsApp : public Application
{
public:
    void Main(int argc, char** argv) override
    {
        // The return codes are not looked at, so a run that finds the directories already there
        // carries on.
        DosCreateDir("C:\\DATA", nullptr);
        DosCreateDir("C:\\DATA\\SUB", nullptr);
        MakeFile("C:\\DATA\\A.TXT");
        MakeFile("C:\\DATA\\B.DOC");
        WorkWindow window(nullptr, WB_APP | WB_MOVEABLE | WB_SIZEABLE);
        window.SetText(String("Dialogs"));
        window.SetPosSizePixel(Point(0, 0), Size(1024, 768));
        window.Show();
        // Without an argument the path dialog runs; an argument that matches none of the names
        // below ends in the font dialog.
        const char* which = argc > 1 ? argv[1] : "path";
        if (std::strcmp(which, "path") == 0)
        {
            PathDialog dialog(&window, 0);
            dialog.SetPath(String("C:\\DATA"));
            const SHORT result = dialog.Execute();
            std::printf("result=%d path=%s\n", result, dialog.GetPath().GetStr());
        }
        else if (std::strcmp(which, "open") == 0)
        {
            FileDialog dialog(&window, WB_OPEN);
            dialog.AddFilter(String("Text"), String("*.TXT"));
            dialog.AddFilter(String("All"), String("*.*"));
            dialog.SetCurFilter(String("Text"));
            dialog.SetPath(String("C:\\DATA\\"));
            const SHORT result = dialog.Execute();
            std::printf("result=%d path=%s filter=%s\n", result, dialog.GetPath().GetStr(),
                        dialog.GetCurFilter().GetStr());
        }
        else if (std::strcmp(which, "save") == 0)
        {
            // With a window the library draws beside the lists, in the small font.
            Application::SetAppFont(Font(String("Helv"), Size(0, 11)));
            FileDialog dialog(&window, 0);
            // A child of the dialog, declared after it so that it is destroyed first.
            Window beside(&dialog, 0);
            beside.SetBackgroundBrush(Brush(Color(COL_LIGHTBLUE)));
            beside.Show();
            dialog.SetPath(String("C:\\DATA\\"));
            const SHORT result = dialog.Execute();
            std::printf("result=%d\n", result);
        }
        else if (std::strcmp(which, "setup") == 0 || std::strcmp(which, "print") == 0)
        {
            MakeQueues();
            // Declared outside the branches because its name is printed after the dialog that
            // worked on it has gone.
            Printer printer;
            SHORT result = 0;
            // Only "setup" and "print" get here, so the first letter tells them apart.
            if (which[0] == 's')
            {
                PrinterSetupDialog dialog(&window);
                dialog.SetPrinter(&printer);
                result = dialog.Execute();
            }
            else
            {
                PrintDialog dialog(&window);
                dialog.SetPrinter(&printer);
                dialog.EnableSelection(TRUE);
                result = dialog.Execute();
                // No line end here: the result and printer name printed below complete the same
                // line.
                std::printf("range=%lu copies=%u ", static_cast<unsigned long>(dialog.GetPrintRange()),
                            static_cast<unsigned>(dialog.GetCopyCount()));
            }
            std::printf("result=%d printer=%s\n", result, printer.GetName().GetStr());
        }
        else if (std::strcmp(which, "colour") == 0)
            RunColour(window);
        else
        {
            FontDialog dialog(&window, 0);
            Font font(String("Helvetica"), Size(0, 125));
            font.SetWeight(WEIGHT_BOLD);
            dialog.SetDialogFont(font);
            const SHORT result = dialog.Execute();
            std::printf("result=%d height=%ld weight=%d\n", result,
                        static_cast<long>(dialog.GetDialogFont().GetSize().Height()),
                        static_cast<int>(dialog.GetDialogFont().GetWeight()));
        }
        // Output to a pipe or file is buffered, so it is pushed out here rather than left to the
        // way the process ends.
        std::fflush(stdout);
    }
};

DialogsApp g_app;
} // namespace
