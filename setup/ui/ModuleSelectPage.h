// The page on which the modules to install (or, in maintenance, to add and remove) are chosen:
// the module tree, the current module's description, the installation directory with the
// button that changes it, and the space needed and free on the installation drive and on the
// system's drive. Next refuses a selection without the script's Minimal modules or without
// room; otherwise it posts the page's next event.
#pragma once

#include "gui/app/Dialog.h"
#include "gui/controls/Button.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/FixedImage.h"
#include "setup/ui/HeadingText.h"
#include "setup/ui/ModuleTree.h"
#include "setup/ui/SetupRecord.h"
#include "tools/text/String.h"

class KeyEvent;
class KoEnvironment;
class KoModule;

// The byte counts of the page, from the root module's selection.
struct ModuleSpace
{
    ULONG toInstall = 0;
    ULONG toRemove = 0;
    ULONG systemToInstall = 0;
    ULONG systemToRemove = 0;
    ULONG net = 0;       // to install less to remove, never below 0
    ULONG systemNet = 0; // the same for system files only
    ULONG otherNet = 0;  // net less system net, never below 0
    ULONG reserve = 0;

    static ModuleSpace Of(KoModule* root);
};

class ModuleSelectPage : private SetupRecord, public ModelessDialog
{
public:
    ModuleSelectPage(Window* parent, const String& title, KoEnvironment& env, KoModule* root, BOOL showNote,
                     BOOL removable, BOOL noDestination, USHORT nextEvent, USHORT backEvent);
    ~ModuleSelectPage() override;

    BOOL Close() override;
    void Activate() override;
    void KeyInput(const KeyEvent& event) override;

    void UpdateLabels();
    void UpdateSpace();
    void UpdateFreeSpace();
    void FillTree();

    // Minimal modules of the subtree present after the run.
    static ULONG CountMinimalPresent(KoModule* module);
    // Their names, the module's own first, depth first, joined by ", ".
    static String MinimalNames(KoModule* module);
    // TRUE without Minimal modules, else whether one of them is present.
    static BOOL CheckMinimal(KoModule* module);

    LONG OnNext(Button*);
    LONG OnBack(Button*);
    LONG OnDestination(Button*);
    LONG ShowDescription(void*);
    LONG OnToggle(void*);

    FixedIcon m_icon;
    FixedText m_head, m_note1, m_note2;
    FixedText m_treeLabel;
    ModuleTree m_tree;
    FixedText m_descriptionLabel;
    GroupBox m_descriptionFrame;
    HeadingText m_description;
    FixedText m_dir;
    PushButton m_destination;
    HeadingText m_installDrive, m_systemDrive;
    HeadingText m_needLabel, m_reserveLabel, m_freeLabel;
    HeadingText m_need, m_systemNeed;
    HeadingText m_needReserve, m_systemNeedReserve;
    HeadingText m_free, m_systemFree;
    GroupBox m_spaceFrame;
    PushButton m_next;
    CancelButton m_back;

private:
    // The module whose description and note a toggle shows: the clicked entry's.
    void ShowDescriptionOf(const LboxEntry* entry);
    // A fresh installation's directory on a drive without room moves to the first that has.
    void MoveToDriveWithRoom();

    BYTE m_showNote;
    String m_title;
    KoModule* m_root;
    KoEnvironment& m_env;
    BYTE m_removable;
    String m_installDriveTemplate;
    String m_systemDriveTemplate;
    USHORT m_nextEvent;
    USHORT m_backEvent;
};
