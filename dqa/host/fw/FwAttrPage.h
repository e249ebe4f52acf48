// What the attribute pages share: their controls bound to items by slot id, each remembered as
// shown by Reset and put back by FillItemSet only when it changed.
#pragma once

#include "dqa/host/fw/FwTabPage.h"

#include <memory>
#include <vector>

class CheckBox;
class Edit;
class FwItem;
class ListBox;

class FwAttrPage : public FwTabPage
{
public:
    FwAttrPage(Window* parent, const FwItemSet& set);
    ~FwAttrPage() override;

    void Reset(const FwItemSet& set) override;
    BOOL FillItemSet(FwItemSet& set) override;

    // The control showing a slot's item; none when the page has none for it.
    Window* GetControl(USHORT slotId) const;
    // The set's which-id of a slot; 0 when its pool has none.
    USHORT GetWhich(USHORT slotId) const;

protected:
    // A labelled edit of a text or a number, a check box giving one of two numbers, a list of
    // named values; rows from the top.
    void AddEdit(USHORT slotId, const char* label, LONG row);
    void AddCheck(USHORT slotId, const char* text, ULONG off, ULONG on, LONG row);
    void AddList(USHORT slotId, const char* label, std::vector<std::pair<const char*, ULONG>> values,
                 LONG row);
    void AddLabel(const char* text, LONG row);
    // The page shows the slot's item or leaves its control off (FALSE: neither shown nor put).
    void ShowSlot(USHORT slotId, BOOL show);
    // A change of any control (the page is modified).
    virtual void Changed();
    LONG ControlChangedHdl(void*);

    // An item's value as the pages show it: a text, or a number (the first of two numbers).
    static String TextOf(const FwItem* item);
    static ULONG NumberOf(const FwItem* item);
    // The item of the kind of the old one with a new value (the second of two numbers kept).
    static FwItem* WithValue(const FwItem& old, const String& text, ULONG number);

private:
    enum class Kind
    {
        Edit,
        Check,
        List
    };
    struct Binding
    {
        Binding(Kind k, USHORT slot, Window* window) : kind(k), slotId(slot), control(window) {}
        Kind kind;
        USHORT slotId;
        Window* control;
        ULONG off = 0, on = 0;
        std::vector<std::pair<String, ULONG>> values;
        String shownText;
        BOOL shown = TRUE;
    };
    String ShownValue(const Binding& binding) const;

    std::vector<Binding> m_bindings;
    std::vector<std::unique_ptr<Window>> m_windows;
};

// Font, height, weight, posture and colour of text.
class FwCharAttrPage : public FwAttrPage
{
public:
    FwCharAttrPage(Window* parent, const FwItemSet& set);
    static FwTabPage* Create(Window* parent, const FwItemSet& set);
    static const USHORT* GetRanges();
};

// Horizontal and vertical justification; the mode says which of the two are offered.
class FwJustifyPage : public FwAttrPage
{
public:
    FwJustifyPage(Window* parent, const FwItemSet& set);
    static FwTabPage* Create(Window* parent, const FwItemSet& set);
    static const USHORT* GetRanges();
    // Bit 1 horizontal, bit 2 vertical (3: both, as before any mode is given).
    void SetMode(USHORT mode);
};
