/*
 * Shows a script's modules as entries with check buttons and turns clicks into changes of the
 * modules' selected flags. Each module entry carries its KoModule as user data; the entries for
 * files and folder items carry none, and the state code passes over them. Choices are made as
 * presence, meaning whether a module is there after the run, which SetPresence turns into a flag.
 * Changes go down through SelectRecursive; UpdateAll then works out the parents' states from the
 * leaves upwards.
 */
#include "setup/ui/ModuleTree.h"

#include "gui/base/Image.h"
#include "setup/script/KoDataCarrier.h"
#include "setup/script/KoDirectory.h"
#include "setup/script/KoFile.h"
#include "setup/script/KoFolder.h"
#include "setup/script/KoModule.h"
#include "setup/ui/treelist/LboxButtonData.h"
#include "setup/ui/treelist/LboxItems.h"

#include <utility>
#include <vector>

namespace
{
// Tab stops in application-font units: the name, then the size right-aligned.
constexpr LONG kTabStops[] = {2, 25, 180};

Image ResImage(USHORT id)
{
    return Image(Bitmap(ResId(id)));
}
} // namespace

ModuleTree::ModuleTree(Window* parent, WinBits style) : TabTreeLboxControl(parent, style)
{
    Init();
}

ModuleTree::ModuleTree(Window* parent, const ResId& id) : TabTreeLboxControl(parent, id)
{
    Init();
}

ModuleTree::~ModuleTree()
{
    // The entries' buttons point to the data: they go first.
    Clear();
    // m_buttons is destroyed before the base class part, which must not keep the pointer until
    // then.
    SetButtonData(nullptr);
}

void ModuleTree::Init()
{
    m_buttons = std::make_unique<LboxButtonData>();
    for (USHORT slot = 0; slot < 12; ++slot)
        m_buttons->SetImage(slot, ResImage(SRID_BMP_MODULESTATES[slot]));
    SetButtonData(m_buttons.get());
    SetNodeButtonImages(ResImage(SRID_BMP_NODECOLLAPSED), ResImage(SRID_BMP_NODEEXPANDED));
    SetTabStops(kTabStops, MAP_APPFONT);
    SetTabAlign(1, LBOXTAB_ADJUST_RIGHT);
    SetHighlightRange(1, 0xFFFF);
}

// TRUE for a new module that is selected and for an installed one that is not; the other two cases
// give FALSE.
BOOL ModuleTree::IsPresent(const KoModule& module)
{
    return module.IsSelected() != module.IsInstalled();
}

void ModuleTree::InsertModules(KoModule* module, BOOL showModule, BOOL noDetails)
{
    if (!module)
        return;
    InsertModule(module, nullptr, showModule, noDetails);
    // Runs once the whole subtree is in, because a parent's state depends on its children.
    UpdateAll();
}

LboxEntry* ModuleTree::AddModuleEntry(KoModule* module, LboxEntry* parent)
{
    const ULONG kilobytes = module->GetSize(0, false, false) / 1024;
    const String text = module->GetName() + String("\t") + String(kilobytes) + String(" KB");
    LboxEntry* entry = InsertEntry(module->GetName(), parent);
    SetColumnTexts(text, entry, LBOXCOLUMN_ALL);
    // The base picks the half of the twelve images that belongs to the installed flag: slots 0 to
    // 5 or 6 to 11.
    if (auto* button = static_cast<LboxButtonItem*>(entry->GetItem(LBOXITEM_BUTTON)))
        button->SetImageBase(module->IsInstalled() ? 6 : 0);
    entry->SetUserData(module);
    // The check mark follows the selected flag, not presence, so an installed module that stays is
    // unchecked.
    if (module->IsSelected())
        SetButtonState(entry, LBOXBUTTONSTATE_CHECKED);
    return entry;
}

void ModuleTree::InsertModule(KoModule* module, LboxEntry* parent, BOOL showModule, BOOL noDetails)
{
    if (!module)
        return;
    // Each module's submodule entries are appended together before its details, so the order
    // among siblings is the script's; a stack instead of recursion keeps deep trees off the
    // machine stack.
    std::vector<std::pair<KoModule*, LboxEntry*>> pending;
    LboxEntry* top = showModule ? AddModuleEntry(module, parent) : parent;
    pending.emplace_back(module, top);
    while (!pending.empty())
    {
        auto [current, entry] = pending.back();
        pending.pop_back();
        Container& subs = current->GetSubmodules();
        std::vector<std::pair<KoModule*, LboxEntry*>> made;
        for (ULONG i = 0; i < subs.Count(); ++i)
        {
            auto* sub = static_cast<KoModule*>(subs.GetObject(i));
            made.emplace_back(sub, AddModuleEntry(sub, entry));
        }
        if (!noDetails && (current != module || showModule))
            AddDetails(current, entry);
        // Reversed, so that the first submodule ends up on top of the stack and is handled next.
        pending.insert(pending.end(), made.rbegin(), made.rend());
    }
}

void ModuleTree::AddDetails(KoModule* module, LboxEntry* entry)
{
    Container& files = module->GetFiles();
    if (files.Count())
    {
        LboxEntry* list = InsertEntry(String("Files"), entry);
        for (ULONG i = 0; i < files.Count(); ++i)
            InsertFile(static_cast<KoFile*>(files.GetObject(i)), list);
    }
    Container& items = module->GetFolderItems();
    if (!items.Count())
        return;
    LboxEntry* list = InsertEntry(String("Folder Items"), entry);
    for (ULONG i = 0; i < items.Count(); ++i)
    {
        auto* item = static_cast<KoFolderItem*>(items.GetObject(i));
        LboxEntry* itemEntry = InsertEntry(item->GetItemName(), list);
        LboxEntry* folderEntry = InsertEntry(String("Folder"), itemEntry);
        if (KoFolder* folder = item->GetFolder())
        {
            InsertEntry(folder->GetFolderName(), folderEntry);
            InsertFile(item->GetFile(), itemEntry);
        }
    }
}

void ModuleTree::InsertFile(KoFile* file, LboxEntry* parent)
{
    if (!file)
        return;
    // The Name itself: GetName is the key with the directory in front.
    LboxEntry* entry = InsertEntry(file->GetFileName(), parent);
    if (const KoDirectory* dir = file->GetDir())
        InsertEntry(dir->GetFullPath(), entry);
    if (const KoDataCarrier* carrier = file->GetCarrier())
        InsertEntry(String("Disk ") + String(carrier->GetDiskNo()), entry);
}

// The reverse of IsPresent: an installed module made present gets unselected, and made absent it
// gets selected. The comparison with FALSE turns any nonzero BOOL into true before it meets the
// installed flag.
void ModuleTree::SetPresence(LboxEntry* entry, KoModule& module, BOOL present)
{
    const bool selected = (present != FALSE) != module.IsInstalled();
    module.Select(selected ? KO_SELECT_ALL : KO_SELECT_NONE);
    SetButtonState(entry, selected ? LBOXBUTTONSTATE_CHECKED : LBOXBUTTONSTATE_UNCHECKED);
}

// Sets presence, not the flag, so one call with on TRUE selects the new modules of a subtree and
// unselects the installed ones. Ancestors are not touched; UpdateAll has to follow.
void ModuleTree::SelectRecursive(LboxEntry* entry, BOOL on)
{
    std::vector<LboxEntry*> pending;
    if (entry)
        pending.push_back(entry);
    while (!pending.empty())
    {
        LboxEntry* current = pending.back();
        pending.pop_back();
        KoModule* module = GetModule(current);
        // An entry without a module keeps its subtree out of it.
        if (!module)
            continue;
        SetPresence(current, *module, on);
        for (LboxEntry* child = FirstChild(current); child; child = NextSibling(child))
            pending.push_back(child);
    }
}

// Writes the selected flag directly, not by way of presence. A value outside the four presets
// selects nothing, as NONE does.
void ModuleTree::SelectPreset(USHORT preset)
{
    for (LboxEntry* entry = First(); entry; entry = Next(entry))
    {
        KoModule* module = GetModule(entry);
        if (!module)
            continue;
        const bool selected = preset == MODULEPRESET_ALL       ? true
                              : preset == MODULEPRESET_MINIMAL ? module->IsMinimal()
                              : preset == MODULEPRESET_DEFAULT ? module->IsDefault()
                                                               : false;
        module->Select(selected ? KO_SELECT_ALL : KO_SELECT_NONE);
        SetButtonState(entry, selected ? LBOXBUTTONSTATE_CHECKED : LBOXBUTTONSTATE_UNCHECKED);
    }
    UpdateAll();
}

void ModuleTree::UpdateAll()
{
    for (LboxEntry* entry = First(); entry; entry = NextSibling(entry))
        UpdateState(entry);
}

// Goes down to the leaves with a stack of frames and adds each finished child's state to its
// parent's counts. A child that is partly present raises only all, so its parent can match neither
// total and comes out as partly too.
USHORT ModuleTree::UpdateState(LboxEntry* entry)
{
    if (!GetModule(entry))
        return MODULESTATE_ABSENT;
    // Bottom up with a stack of the open entries. Only entries with a module count: the
    // detail entries below a module (its files, its folder items) have no presence.
    struct Frame
    {
        LboxEntry* entry;
        LboxEntry* next;
        USHORT absent = 0;
        USHORT present = 0;
        USHORT all = 0;
    };
    const auto finish = [this](Frame& f) -> USHORT
    {
        KoModule& module = *GetModule(f.entry);
        const BOOL own = IsPresent(module);
        // A leaf reports its own presence, and its button stays as it is.
        if (f.all == 0)
            return own ? MODULESTATE_PRESENT : MODULESTATE_ABSENT;
        // A module with content of its own counts like one more child; one without merely follows
        // its children. With two children present and itself absent, a module with content has 2
        // of 3 and is partly; without content it has 2 of 2 and is made present.
        if (module.HasContent())
        {
            ++f.all;
            ++(own ? f.present : f.absent);
        }
        if (f.present == f.all)
        {
            SetPresence(f.entry, module, TRUE);
            return MODULESTATE_PRESENT;
        }
        if (f.absent != f.all)
        {
            // The selected flag keeps its value; only the button shows the mixture.
            SetButtonState(f.entry, LBOXBUTTONSTATE_TRISTATE);
            return MODULESTATE_PARTLY;
        }
        SetPresence(f.entry, module, FALSE);
        return MODULESTATE_ABSENT;
    };
    std::vector<Frame> open;
    open.push_back({entry, FirstChild(entry)});
    for (;;)
    {
        Frame& f = open.back();
        while (f.next && !GetModule(f.next))
            f.next = NextSibling(f.next);
        if (f.next)
        {
            LboxEntry* child = f.next;
            // Advanced before push_back, which may move the frames and leave f dangling.
            f.next = NextSibling(child);
            open.push_back({child, FirstChild(child)});
            continue;
        }
        const USHORT state = finish(f);
        open.pop_back();
        if (open.empty())
            return state;
        Frame& parent = open.back();
        ++parent.all;
        if (state == MODULESTATE_ABSENT)
            ++parent.absent;
        else if (state == MODULESTATE_PRESENT)
            ++parent.present;
    }
}

// The target is the opposite of the entry's own presence, applied to its whole subtree. Flags
// change before the base class handles the click, so whatever that runs sees the new selection;
// UpdateAll then brings the ancestors in line.
void ModuleTree::CheckButtonClicked()
{
    LboxEntry* entry = GetHdlEntry();
    KoModule* module = GetModule(entry);
    if (module)
        SelectRecursive(entry, !IsPresent(*module));
    else if (entry)
        SetButtonState(entry, LBOXBUTTONSTATE_UNCHECKED);
    TabTreeLboxControl::CheckButtonClicked();
    UpdateAll();
    if (module && module->IsSelected() && !module->IsInstalled())
        Expand(entry);
}
