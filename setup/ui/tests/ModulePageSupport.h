// The module page's tests: drives of their own (C: the boot and system drive with 2 MB free,
// D: 50 MB, E: 1 MB, R: removable), a package whose modules have known sizes, and the check
// buttons of the module tree clicked as the mouse does it.
#pragma once

#include "os2/pm/WinSysValues.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoScript.h"
#include "setup/ui/ModuleSelectPage.h"
#include "setup/ui/tests/SetupFlowSupport.h"

namespace setuptest
{
inline const char kModuleDrives[] = "[C]\npath=c\nboot=1\nfreelimit=2097152\n"
                                    "[D]\npath=d\nfreelimit=52428800\n"
                                    "[E]\npath=e\nfreelimit=1048576\n"
                                    "[R]\npath=r\nremovable=1\nfreelimit=104857600\n";

// App: 2 MB of its own and a 1 MB font (a system file); Fonts: another 1 MB font; Old: 2 MB;
// New: 1 MB, and below it Kilo: 1024 bytes; Tiny: 1023 bytes.
inline const char kSizedModules[] = R"(DataCarrier DISK1
    Name = "Disk 1";
    DiskNo = 1;
End
File F_BIG
    Name = "big.dat";
    Dir = PD_PROGDIR;
    Carrier = DISK1;
    Size = 2097152;
End
File F_FONT
    Name = "f.fon";
    Dir = PD_PROGDIR;
    Carrier = DISK1;
    Size = 1048576;
    Styles = (FONT);
End
File F_FONT2
    Name = "g.fon";
    Dir = PD_PROGDIR;
    Carrier = DISK1;
    Size = 1048576;
    Styles = (FONT);
End
File F_ONE
    Name = "one.dat";
    Dir = PD_PROGDIR;
    Carrier = DISK1;
    Size = 1048576;
End
File F_TINY
    Name = "tiny.dat";
    Dir = PD_PROGDIR;
    Carrier = DISK1;
    Size = 1023;
End
File F_KILO
    Name = "kilo.dat";
    Dir = PD_PROGDIR;
    Carrier = DISK1;
    Size = 1024;
End
Module M_ROOT
    Name = "Pkg";
End
Module M_APP
    ParentID = M_ROOT;
    Name = "App";
    Description = "The program";
    OnSelect = "App needs a restart.";
    OnDeselect = "Without App nothing runs.";
    Files = (F_BIG, F_FONT);
End
Module M_FONTS
    ParentID = M_ROOT;
    Name = "Fonts";
    Description = "More fonts";
    Files = (F_FONT2);
End
Module M_OLD
    ParentID = M_ROOT;
    Name = "Old";
    Files = (F_BIG);
End
Module M_NEW
    ParentID = M_ROOT;
    Name = "New";
    Files = (F_ONE);
End
Module M_KILO
    ParentID = M_NEW;
    Name = "Kilo";
    Files = (F_KILO);
End
Module M_TINY
    ParentID = M_ROOT;
    Name = "Tiny";
    Files = (F_TINY);
End
)";

class ModulePageTest : public DriveMapFlowTest
{
public:
    ModulePageTest() : DriveMapFlowTest(kModuleDrives) {}

    KoModule* Module(const char* name)
    {
        std::vector<KoModule*> pending{app.GetScript().GetRootModule()};
        while (!pending.empty())
        {
            KoModule* m = pending.back();
            pending.pop_back();
            if (m->GetName() == String(name))
                return m;
            Container& subs = m->GetSubmodules();
            for (ULONG i = 0; i < subs.Count(); ++i)
                pending.push_back(static_cast<KoModule*>(subs.GetObject(i)));
        }
        return nullptr;
    }
    // The modules named selected and installed; every other module neither.
    void Choose(const std::vector<std::string>& selected, const std::vector<std::string>& installed = {})
    {
        app.GetScript().GetRootModule()->Select(KO_SELECT_NONE_TREE);
        for (const std::string& name : selected)
            Module(name.c_str())->Select(KO_SELECT_ALL);
        for (const std::string& name : installed)
            Module(name.c_str())->SetInstalled(true);
    }
    // A page of the loaded package, made as the page flow makes it.
    std::unique_ptr<ModuleSelectPage> MakePage(BOOL showNote = FALSE, BOOL noDestination = FALSE,
                                               USHORT nextEvent = SETUP_EVENT_MAINTENANCE)
    {
        auto page = std::make_unique<ModuleSelectPage>(nullptr, String("Pkg "), app.GetEnvironment(),
                                                       app.GetScript().GetRootModule(), showNote, FALSE,
                                                       noDestination, nextEvent, SETUP_EVENT_INSTALLTYPE);
        page->Show();
        Pump();
        return page;
    }
    void Pump()
    {
        driver.Pump([](QMSG& q) { Application::DispatchQueueMessage(q); });
    }

    static LboxEntry* EntryOf(ModuleTree& tree, const char* name)
    {
        for (LboxEntry* e = tree.First(); e; e = tree.Next(e))
            if (tree.GetColumnText(e, 0) == String(name))
                return e;
        return nullptr;
    }
    // The middle of the entry's check button (its column is centred), in the tree's output.
    static Point ButtonPoint(ModuleTree& tree, LboxEntry* entry)
    {
        tree.MakeVisible(entry);
        tree.RecalcTabsIfDirty();
        const LONG y = tree.GetImpl().GetEntryLine(entry) + tree.GetEntryHeight() / 2;
        const LONG x = tree.GetTabPos(entry, tree.GetTab(0)) + tree.GetMapMode().GetOrigin().X();
        return Point(x, y);
    }
    // A press and release of the mouse on the entry's check button, handled when the queue
    // next runs.
    void InjectButtonClick(ModuleTree& tree, LboxEntry* entry)
    {
        const Point s = tree.OutputToScreenPixel(ButtonPoint(tree, entry));
        const LONG y = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - s.Y() - 1;
        driver.InjectMouse(s.X(), y, WM_BUTTON1DOWN);
        driver.InjectMouse(s.X(), y, WM_BUTTON1UP);
    }
    void ClickButton(ModuleTree& tree, const char* name)
    {
        LboxEntry* entry = EntryOf(tree, name);
        ASSERT_NE(entry, nullptr) << name;
        InjectButtonClick(tree, entry);
        Pump();
        // Not a double click with the next one.
        driver.Advance(static_cast<ULONG>(WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME)) + 1);
    }
    // A click on the entry's check button as the button hands it to the tree.
    static void Toggle(ModuleTree& tree, const char* name)
    {
        tree.SetHdlEntry(EntryOf(tree, name));
        tree.CheckButtonClicked();
    }
    static std::string Text(const Window& w) { return w.GetText().GetStr(); }
};
} // namespace setuptest
