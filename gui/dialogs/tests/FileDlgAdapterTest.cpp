// What the library changes in the system file dialog as it starts: the small font and the layout
// it needs, the save mode's grey file list, and the application's child windows placed in it.
#include "gui/dialogs/tests/DialogsTestSupport.h"

#include "gui/app/Application.h"
#include "gui/controls/Button.h"
#include "gui/dialogs/FileDialog.h"
#include "os2/gpi/GpiDefs.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinPresParams.h"

#include <map>

namespace
{
using dlgtest::DialogsTest;

SWP PosOf(HWND hwnd)
{
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return swp;
}

std::string OwnFont(HWND hwnd)
{
    char buf[32] = {};
    ULONG id = 0;
    return WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, &id, sizeof buf, buf, QPF_NOINHERIT) ? buf : "";
}

constexpr USHORT kIds[] = {DID_FILENAME_TXT,  DID_FILENAME_ED,  DID_FILTER_TXT, DID_FILTER_CB,
                           DID_DRIVE_TXT,     DID_DRIVE_CB,     DID_FILES_TXT,  DID_FILES_LB,
                           DID_DIRECTORY_TXT, DID_DIRECTORY_LB, DID_OK,         DID_CANCEL};

struct Seen
{
    std::map<USHORT, SWP> pos;
    std::map<USHORT, std::string> font;
    LONG filesColor = -1; // the file list's own foreground index, -1 none
    SWP dialog{};
};

class FileDlgAdapterTest : public DialogsTest
{
protected:
    Seen Run(WinBits mode)
    {
        FileDialog dialog(nullptr, mode);
        dialog.SetPath(String("C:\\DATA\\"));
        Seen seen;
        Steps({[&](HWND dlg)
               {
                   for (const USHORT id : kIds)
                   {
                       seen.pos[id] = PosOf(Item(dlg, id));
                       seen.font[id] = OwnFont(Item(dlg, id));
                   }
                   LONG color = 0;
                   ULONG id = 0;
                   if (WinQueryPresParam(Item(dlg, DID_FILES_LB), PP_FOREGROUNDCOLORINDEX, 0, &id,
                                         sizeof color, &color, QPF_NOINHERIT))
                       seen.filesColor = color;
                   seen.dialog = PosOf(dlg);
                   Command(dlg, DID_CANCEL);
               }});
        dialog.Execute();
        return seen;
    }
};
} // namespace

TEST_F(FileDlgAdapterTest, AnAppFontOfSmallHelvSetsTheSmallFontAndRealigns)
{
    Application::SetAppFont(Font(String("Courier"), Size(0, 11)));
    const Seen plain = Run(WB_OPEN);
    for (const USHORT id : kIds)
        EXPECT_EQ(plain.font.at(id), "") << id;

    const struct
    {
        const char* face;
        LONG height;
        bool small;
    } cases[] = {{"Helv", 11, true}, {"Helv", 15, true}, {"Helv", 16, false}, {"Tms Rmn", 11, false}};
    for (const auto& c : cases)
    {
        Application::SetAppFont(Font(String(c.face), Size(0, c.height)));
        const Seen seen = Run(WB_OPEN);
        for (const USHORT id : kIds)
            EXPECT_EQ(seen.font.at(id), c.small ? "8.Helv" : "") << c.face << c.height << " " << id;
        if (!c.small)
        {
            for (const USHORT id : kIds)
                EXPECT_EQ(seen.pos.at(id).y, plain.pos.at(id).y) << c.face << c.height << " " << id;
            continue;
        }
        // The file list 4 pixels higher about its middle, the directory list as high at the same
        // place, the labels a pixel above them, the name a pixel and the buttons two lower.
        const SWP files = seen.pos.at(DID_FILES_LB), oldFiles = plain.pos.at(DID_FILES_LB);
        EXPECT_EQ(files.cy, oldFiles.cy + 4);
        EXPECT_EQ(files.y, oldFiles.y - 2);
        EXPECT_EQ(seen.pos.at(DID_DIRECTORY_LB).y, files.y);
        EXPECT_EQ(seen.pos.at(DID_DIRECTORY_LB).cy, files.cy);
        for (const USHORT label : {DID_FILES_TXT, DID_DIRECTORY_TXT})
            EXPECT_EQ(seen.pos.at(label).y, files.y + files.cy + 1) << label;
        for (const USHORT id : {DID_FILENAME_TXT, DID_FILENAME_ED})
            EXPECT_EQ(seen.pos.at(id).y, plain.pos.at(id).y - 1) << id;
        for (const USHORT id : {DID_OK, DID_CANCEL})
            EXPECT_EQ(seen.pos.at(id).y, plain.pos.at(id).y - 2) << id;
        // Combo boxes were made lower and back: their height is what it was.
        EXPECT_EQ(seen.pos.at(DID_DRIVE_CB).cy, plain.pos.at(DID_DRIVE_CB).cy);
    }
}

TEST_F(FileDlgAdapterTest, TheSaveModesFileListIsDarkGrey)
{
    EXPECT_EQ(Run(WB_OPEN).filesColor, -1);
    EXPECT_EQ(Run(0) /* save */.filesColor, CLR_DARKGRAY);
}

// A window the library draws stands beside the lists, a wrapped system control in the button row.
TEST_F(FileDlgAdapterTest, ChildWindowsBesideTheListsOrInTheButtonRow)
{
    FileDialog dialog(nullptr, WB_OPEN);
    dialog.SetPath(String("C:\\DATA\\"));
    Window drawn(&dialog, 0);
    drawn.Show();
    PushButton button(&dialog, 0);
    button.SetText(String("Extra"));
    button.Show();
    Seen before;
    SWP drawnPos{}, buttonPos{}, dlgPos{};
    HWND drawnParent = 0, buttonParent = 0;
    Steps({[&](HWND dlg)
           {
               for (const USHORT id : kIds)
                   before.pos[id] = PosOf(Item(dlg, id));
               const HWND d = drawn.Impl().GetClientHandle(), b = button.Impl().GetClientHandle();
               drawnPos = PosOf(d);
               buttonPos = PosOf(b);
               drawnParent = WinQueryWindow(d, QW_PARENT);
               buttonParent = WinQueryWindow(b, QW_PARENT);
               dlgPos = PosOf(dlg);
               Command(dlg, DID_CANCEL);
           }});
    dialog.Execute();
    const Seen plain = Run(WB_OPEN);
    const SWP list = plain.pos.at(DID_DIRECTORY_LB), field = plain.pos.at(DID_FILENAME_ED);
    const LONG margin = plain.dialog.cx - (list.x + list.cx);
    EXPECT_NE(drawnParent, 0u);
    EXPECT_EQ(drawnParent, buttonParent); // both in the system dialog
    EXPECT_EQ(drawnPos.x, list.x + list.cx + margin);
    EXPECT_EQ(drawnPos.y, list.y);
    EXPECT_EQ(drawnPos.cx, list.cx);
    EXPECT_EQ(drawnPos.cy, field.y + field.cy - list.y);
    EXPECT_EQ(dlgPos.cx, plain.dialog.cx + list.cx + margin);
    // The button stands behind Cancel at its height, as tall.
    const SWP ok = plain.pos.at(DID_OK), cancel = plain.pos.at(DID_CANCEL);
    EXPECT_EQ(buttonPos.y, cancel.y);
    EXPECT_EQ(buttonPos.cy, cancel.cy);
    EXPECT_EQ(buttonPos.x, cancel.x + cancel.cx + (cancel.x - ok.x - ok.cx));
}
