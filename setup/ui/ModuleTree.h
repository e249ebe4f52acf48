// The module selection control: the modules of the loaded script as a tab tree with check
// buttons, one entry per module with its name and size. A button shows the module's selected
// flag in the image set of its installed flag; a module with a mixed subtree shows partly.
#pragma once

#include "setup/ui/treelist/TabTreeLboxControl.h"

#include <memory>

class KoFile;
class KoModule;
class LboxButtonData;

// Check states of UpdateState.
inline constexpr USHORT MODULESTATE_ABSENT = 0;
inline constexpr USHORT MODULESTATE_PRESENT = 1;
inline constexpr USHORT MODULESTATE_PARTLY = 2;

// Presets of SelectPreset.
inline constexpr USHORT MODULEPRESET_ALL = 0;
inline constexpr USHORT MODULEPRESET_NONE = 1;
inline constexpr USHORT MODULEPRESET_MINIMAL = 2;
inline constexpr USHORT MODULEPRESET_DEFAULT = 3;

// The check-button images: slot 0 to 11 (image base 0 for modules not installed, 6 for
// installed ones), then the node buttons collapsed and expanded.
inline constexpr USHORT SRID_BMP_MODULESTATES[12] = {5001, 5002, 5005, 5001, 5002, 5005,
                                                     5003, 5004, 5005, 5003, 5004, 5005};
inline constexpr USHORT SRID_BMP_NODECOLLAPSED = 5006;
inline constexpr USHORT SRID_BMP_NODEEXPANDED = 5007;

class ModuleTree : public TabTreeLboxControl
{
public:
    ModuleTree(Window* parent, WinBits style);
    ModuleTree(Window* parent, const ResId& id);
    ~ModuleTree() override;

    // The module's entries (or, without showModule, its submodules' at top level), then the
    // check states; noDetails leaves out the files and folder items.
    void InsertModules(KoModule* module, BOOL showModule, BOOL noDetails);
    void InsertModule(KoModule* module, LboxEntry* parent, BOOL showModule, BOOL noDetails);
    void InsertFile(KoFile* file, LboxEntry* parent);

    // The subtree's modules made present (on) or absent.
    void SelectRecursive(LboxEntry* entry, BOOL on);
    void SelectPreset(USHORT preset);
    void UpdateAll();
    // MODULESTATE_*; the buttons and selected flags of the subtree's modules follow.
    USHORT UpdateState(LboxEntry* entry);

    void CheckButtonClicked() override;

    static KoModule* GetModule(const LboxEntry* entry)
    {
        return entry ? static_cast<KoModule*>(entry->GetUserData()) : nullptr;
    }
    // Selection of an installed module means its removal.
    static BOOL IsPresent(const KoModule& module);

private:
    void Init();
    LboxEntry* AddModuleEntry(KoModule* module, LboxEntry* parent);
    void AddDetails(KoModule* module, LboxEntry* entry);
    void SetPresence(LboxEntry* entry, KoModule& module, BOOL present);

    std::unique_ptr<LboxButtonData> m_buttons;
};
