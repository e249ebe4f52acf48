// The controls' side of the window system: their notifications turned into their events, and
// the control rows of the child-window factory. Registered with the window system at load.
#include "gui/app/ControlHooks.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/LuData.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/FixedImage.h"
#include "gui/controls/ImageButton.h"
#include "gui/controls/ListBox.h"
#include "gui/controls/LookHandler.h"
#include "gui/controls/MoreButton.h"
#include "gui/controls/ScrollBar.h"
#include "gui/controls/SpinField.h"
#include "gui/controls/TabControl.h"
#include "gui/controls/format/DateField.h"
#include "gui/controls/format/FormattedBox.h"
#include "gui/controls/format/NumericField.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"

namespace
{
constexpr ULONG WINKIND_RADIOBUTTON = 0x00000400;
constexpr ULONG WINKIND_TRISTATEBOX = 0x00001000;

// The high bit of the key state is the one that means held down; the low bit is a toggle and is
// masked out.
bool LeftButtonDown()
{
    return (WinGetKeyState(HWND_DESKTOP, VK_BUTTON1) & 0x8000) != 0;
}

// Brings the button's own state up to date first and calls Click afterwards, so a handler that
// asks for the state gets the new one. Kinds other than three-state and radio go straight to
// Click.
void ButtonClicked(Window* control)
{
    const ULONG kind = control->Impl().GetKind();
    const HWND hwnd = control->Impl().GetClientHandle();
    if (kind & WINKIND_TRISTATEBOX)
    {
        auto* box = static_cast<TriStateBox*>(control);
        // The remainder makes the state wrap: with 3 the values run 0, 1, 2, 0, and with 2 they
        // run 0, 1, 0. A box left at 2 when its third state is switched off moves to 3 % 2 = 1.
        const USHORT modulo = box->IsTriStateEnabled() ? 3 : 2;
        const USHORT state = SHORT1FROMMR(WinSendMsg(hwnd, BM_QUERYCHECK, nullptr, nullptr));
        WinSendMsg(hwnd, BM_SETCHECK, MPFROMSHORT(static_cast<USHORT>((state + 1) % modulo)), nullptr);
    }
    else if (kind & WINKIND_RADIOBUTTON)
    {
        // A radio button that already carries the mark returns before Click, so pressing the
        // chosen button again reports nothing.
        if (control->Impl().CtlMarks() & CTLMARK_RADIOCHECKED)
            return;
        control->Impl().CtlMarks() |= CTLMARK_RADIOCHECKED;
    }
    LUDATA* d = GetLUData();
    // The earlier value is saved and put back instead of writing 0, because a handler can cause
    // another click. The inner call then restores 1, and the flag drops to 0 only when the
    // outermost Click returns. After Click only d is used, not the control.
    const BYTE running = d->input.clickRunning;
    d->input.clickRunning = 1;
    static_cast<Button*>(control)->Click();
    d->input.clickRunning = running;
}

// The mark is set before Modify runs, so a handler that asks whether the text was modified already
// gets TRUE.
template <class Box> void Modified(Window* control)
{
    control->Impl().CtlMarks() |= CTLMARK_MODIFIED;
    static_cast<Box*>(control)->Modify();
}

// Serves two native controls behind one class: a plain list box sends LN_ codes, while a drop-down
// list is a combo box underneath and sends CBN_ codes. The kind must be tested before the code is
// interpreted.
void ListNotify(Window* control, USHORT code)
{
    auto* list = static_cast<ListBox*>(control);
    if (!(control->Impl().GetKind() & WINKIND_DROPDOWN))
    {
        if (code == LN_SELECT)
        {
            // The list updates its own view of the selection before Select lets the handler look
            // at it.
            list->ImplSelectionChanged();
            list->Select();
        }
        else if (code == LN_ENTER)
            list->DoubleClick();
        return;
    }
    switch (code)
    {
    case CBN_LBSELECT:
        // In a drop-down list a selection change alone is not reported; Select normally waits for
        // CBN_ENTER. With CTLMARK_KEYHELD set, it is reported at once. That mark is tested first,
        // so it wins over CTLMARK_CLEARSELECTION.
        if (control->Impl().CtlMarks() & CTLMARK_KEYHELD)
        {
            // The mark holds for one notification and is cleared before Select, so a further
            // notification raised by the handler does not find it still set.
            control->Impl().CtlMarks() &= static_cast<BYTE>(~CTLMARK_KEYHELD);
            list->Select();
        }
        else if (control->Impl().CtlMarks() & CTLMARK_CLEARSELECTION)
        {
            control->Impl().CtlMarks() &= static_cast<BYTE>(~CTLMARK_CLEARSELECTION);
            list->SetNoSelection();
        }
        break;
    case CBN_SHOWLIST:
        GetLUData()->windows.showingComboBox = control->Impl().GetClientHandle();
        // When the list is opened with the mouse button down, has entries and none is selected,
        // the mark makes the next CBN_LBSELECT remove the selection again, unless CTLMARK_KEYHELD
        // takes that notification first.
        if (list->GetEntryCount() && LeftButtonDown() && list->GetSelectEntryPos() == LISTBOX_ENTRY_NOTFOUND)
            control->Impl().CtlMarks() |= CTLMARK_CLEARSELECTION;
        break;
    case CBN_ENTER:
        list->Select();
        break;
    default:
        break;
    }
}

void ComboNotify(Window* control, USHORT code)
{
    auto* box = static_cast<ComboBox*>(control);
    const bool dropDown = (control->Impl().GetKind() & WINKIND_DROPDOWN) != 0;
    switch (code)
    {
    case CBN_EFCHANGE:
        Modified<ComboBox>(control);
        break;
    case CBN_LBSELECT:
        // A combo box whose list is always open reports a mouse selection immediately: the mark is
        // set here and used up just below. In other cases Select runs only if the mark was set
        // beforehand, and a drop-down otherwise reports through CBN_ENTER.
        if (!dropDown && LeftButtonDown())
            control->Impl().CtlMarks() |= CTLMARK_SELECTPENDING;
        if (control->Impl().CtlMarks() & CTLMARK_SELECTPENDING)
        {
            control->Impl().CtlMarks() &= static_cast<BYTE>(~CTLMARK_SELECTPENDING);
            box->Select();
        }
        break;
    case CBN_SHOWLIST:
        GetLUData()->windows.showingComboBox = control->Impl().GetClientHandle();
        break;
    case CBN_ENTER:
        // The same code means two things: in a drop-down it completes a selection, in the open
        // form it is a double click, which is passed on only when the text is not empty.
        if (dropDown)
            box->Select();
        else if (box->GetText().Len())
            box->DoubleClick();
        break;
    default:
        break;
    }
}

// Entry point for the controls' notifications. The tests run from the exact type to the kind bits,
// and the first match takes the message, so a new branch must be placed with that order in mind.
void Notify(Window* control, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_VSCROLL || msg == WM_HSCROLL)
    {
        // The second word of mp2 is the scroll command and the first the slider position, which is
        // cast to SHORT to keep its sign. Scroll messages from other control types are dropped.
        if (control->GetType() == WINDOW_SCROLLBAR)
            static_cast<ScrollBar*>(control)->ImplUserAction(SHORT2FROMMP(mp2),
                                                             static_cast<SHORT>(SHORT1FROMMP(mp2)));
        return;
    }
    if (msg != WM_CONTROL)
        return;
    // WM_CONTROL carries the control's id in the first word of mp1 and the notification code in
    // the second.
    const USHORT code = SHORT2FROMMP(mp1);
    const ULONG kind = control->Impl().GetKind();
    if (control->GetType() == WINDOW_TABCONTROL)
    {
        // The page ids are read through mp2, so a notification without that structure is ignored.
        if (code == BKN_PAGESELECTED && mp2)
        {
            const auto* change = static_cast<const PAGESELECTNOTIFY*>(PVOIDFROMMP(mp2));
            static_cast<TabControl*>(control)->ImplPageSelected(change->ulPageIdCur, change->ulPageIdNew);
        }
    }
    else if (kind & WINKIND_PMBUTTON)
    {
        // The second press of a fast pair arrives as BN_DBLCLICKED; it counts as a click too, so
        // quick clicking loses none.
        if (code == BN_CLICKED || code == BN_DBLCLICKED)
            ButtonClicked(control);
    }
    else if (kind & WINKIND_MLE)
    {
        if (code == MLN_CHANGE)
            Modified<Edit>(control);
    }
    else if (kind & WINKIND_ENTRYFIELD)
    {
        if (code == EN_CHANGE)
            Modified<Edit>(control);
    }
    else if (kind & WINKIND_LISTBOX)
        ListNotify(control, code);
    else if (kind & WINKIND_COMBOBOX)
        ComboNotify(control, code);
}

// Picks the class for a control record. A type without a row, such as WINDOW_FIXEDLINE, gives
// nullptr, which the caller must expect. A new control class that is to be created this way needs
// its own row here.
Window* CreateFromRes(Window* parent, SHORT type, const ResId& id)
{
    switch (type)
    {
    case WINDOW_CONTROL:
        return new Control(parent, id);
    case WINDOW_PUSHBUTTON:
        return new PushButton(parent, id);
    case WINDOW_OKBUTTON:
        return new OKButton(parent, id);
    case WINDOW_CANCELBUTTON:
        return new CancelButton(parent, id);
    case WINDOW_HELPBUTTON:
        return new HelpButton(parent, id);
    case WINDOW_RADIOBUTTON:
        return new RadioButton(parent, id);
    case WINDOW_CHECKBOX:
        return new CheckBox(parent, id);
    case WINDOW_TRISTATEBOX:
        return new TriStateBox(parent, id);
    case WINDOW_EDIT:
        return new Edit(parent, id);
    case WINDOW_MULTILINEEDIT:
        return new MultiLineEdit(parent, id);
    case WINDOW_COMBOBOX:
        return new ComboBox(parent, id);
    case WINDOW_LISTBOX:
        return new ListBox(parent, id);
    case WINDOW_IMAGEBUTTON:
        return new ImageButton(parent, id);
    case WINDOW_MENUBUTTON:
        return new MenuButton(parent, id);
    case WINDOW_MOREBUTTON:
        return new MoreButton(parent, id);
    case WINDOW_SPINBUTTON:
        return new SpinButton(parent, id);
    case WINDOW_SPINFIELD:
        return new SpinField(parent, id);
    case WINDOW_PATTERNFIELD:
        return new PatternField(parent, id);
    case WINDOW_NUMERICFIELD:
        return new NumericField(parent, id);
    case WINDOW_METRICFIELD:
        return new MetricField(parent, id);
    case WINDOW_CURRENCYFIELD:
        return new CurrencyField(parent, id);
    case WINDOW_LONGCURRENCYFIELD:
        return new LongCurrencyField(parent, id);
    case WINDOW_DATEFIELD:
        return new DateField(parent, id);
    case WINDOW_TIMEFIELD:
        return new TimeField(parent, id);
    case WINDOW_PATTERNBOX:
        return new PatternBox(parent, id);
    case WINDOW_NUMERICBOX:
        return new NumericBox(parent, id);
    case WINDOW_METRICBOX:
        return new MetricBox(parent, id);
    case WINDOW_CURRENCYBOX:
        return new CurrencyBox(parent, id);
    case WINDOW_LONGCURRENCYBOX:
        return new LongCurrencyBox(parent, id);
    case WINDOW_DATEBOX:
        return new DateBox(parent, id);
    case WINDOW_TIMEBOX:
        return new TimeBox(parent, id);
    case WINDOW_MULTILISTBOX:
        return new MultiListBox(parent, id);
    case WINDOW_FIXEDTEXT:
        return new FixedText(parent, id);
    case WINDOW_FIXEDBITMAP:
        return new FixedBitmap(parent, id);
    case WINDOW_FIXEDIMAGE:
        return new FixedImage(parent, id);
    case WINDOW_FIXEDICON:
        return new FixedIcon(parent, id);
    case WINDOW_SCROLLBARBOX:
        return new ScrollBarBox(parent, id);
    case WINDOW_TABCONTROL:
        return new TabControl(parent, id);
    case WINDOW_GROUPBOX:
        return new GroupBox(parent, id);
    case WINDOW_SCROLLBAR:
        return new ScrollBar(parent, id);
    default:
        return nullptr;
    }
}

// The cast is unchecked, so the caller must pass a tab control.
Window* CurrentTabPage(Window* tabControl)
{
    auto* control = static_cast<TabControl*>(tabControl);
    return control->GetTabPage(control->GetCurPageId());
}

// FALSE means the item was not handled. The meaning of mp2 depends on the message: for
// WM_MEASUREITEM its first word goes to the measuring call, for anything else it is taken as a
// pointer to an OWNERITEM. On the drawing path, result is written only after the entry was drawn.
BOOL OwnerItem(Window* control, ULONG msg, MPARAM mp2, MRESULT& result)
{
    if (!(control->Impl().GetKind() & WINKIND_LISTBOX))
        return FALSE;
    auto* list = static_cast<ListBox*>(control);
    if (msg == WM_MEASUREITEM)
        return list->ImplMeasureEntry(SHORT1FROMMP(mp2), result);
    if (!mp2 || !list->ImplDrawEntry(*static_cast<const OWNERITEM*>(PVOIDFROMMP(mp2))))
        return FALSE;
    result = MRFROMLONG(TRUE);
    return TRUE;
}

BOOL TabControlOutputSize(Window* window, LONG width, LONG height)
{
    if (window->GetType() != WINDOW_TABCONTROL)
        return FALSE;
    static_cast<TabControl*>(window)->ImplSetOutputSize(Size(width, height));
    return TRUE;
}

// The entries are matched by position, so their order must follow the members of ControlHooks. The
// table has static storage, so the pointer handed out below stays valid while the program runs.
const ControlHooks kHooks{&CreateFromRes,        &Notify,    &CurrentTabPage,      &HandleLookControlMessage,
                          &CreateSpinFieldInner, &OwnerItem, &TabControlOutputSize};

// Constructing the one global object during static initialisation installs the table, so no other
// code has to call a setup function.
struct Registration
{
    Registration() { SetControlHooks(&kHooks); }
} g_registration;
} // namespace

// The two label classes are otherwise inline; their destructors are defined here.
FixedText::~FixedText() = default;
GroupBox::~GroupBox() = default;
