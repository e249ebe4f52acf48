// A program that runs one standard dialog, for the unattended runs of the dialogs' tests:
// "path", "open" or "font" as its argument; it prints what the dialog gave back.
#include "gui/app/Application.h"
#include "gui/app/SysWin.h"
#include "gui/dialogs/FileDialog.h"
#include "gui/dialogs/FontDialog.h"
#include "gui/dialogs/PathDialog.h"
#include "os2/DosFile.h"
#include "os2/DosFileOps.h"

#include <cstdio>
#include <cstring>

namespace
{
void MakeFile(const char* name)
{
    HFILE h = 0;
    ULONG action = 0;
    if (DosOpen(name, &h, &action, 0, 0, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) == 0)
        DosClose(h);
}

class DialogsApp : public Application
{
public:
    void Main(int argc, char** argv) override
    {
        DosCreateDir("C:\\DATA", nullptr);
        DosCreateDir("C:\\DATA\\SUB", nullptr);
        MakeFile("C:\\DATA\\A.TXT");
        MakeFile("C:\\DATA\\B.DOC");
        WorkWindow window(nullptr, WB_APP | WB_MOVEABLE | WB_SIZEABLE);
        window.SetText(String("Dialogs"));
        window.SetPosSizePixel(Point(0, 0), Size(1024, 768));
        window.Show();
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
        std::fflush(stdout);
    }
};

DialogsApp g_app;
} // namespace
