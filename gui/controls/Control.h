// The base of every control: a window with a pair of focus handlers.
#pragma once

#include "gui/app/Window.h"
#include "tools/containers/Link.h"

inline constexpr SHORT WINDOW_BUTTON = 325;
inline constexpr SHORT WINDOW_PUSHBUTTON = 326;
inline constexpr SHORT WINDOW_OKBUTTON = 327;
inline constexpr SHORT WINDOW_CANCELBUTTON = 328;
inline constexpr SHORT WINDOW_HELPBUTTON = 329;
inline constexpr SHORT WINDOW_IMAGEBUTTON = 330;
inline constexpr SHORT WINDOW_MENUBUTTON = 331;
inline constexpr SHORT WINDOW_MOREBUTTON = 332;
inline constexpr SHORT WINDOW_SPINBUTTON = 333;
inline constexpr SHORT WINDOW_RADIOBUTTON = 334;
inline constexpr SHORT WINDOW_CHECKBOX = 335;
inline constexpr SHORT WINDOW_TRISTATEBOX = 336;
inline constexpr SHORT WINDOW_EDIT = 337;
inline constexpr SHORT WINDOW_MULTILINEEDIT = 338;
inline constexpr SHORT WINDOW_COMBOBOX = 339;
inline constexpr SHORT WINDOW_LISTBOX = 340;
inline constexpr SHORT WINDOW_MULTILISTBOX = 341;
inline constexpr SHORT WINDOW_FIXEDTEXT = 342;
inline constexpr SHORT WINDOW_FIXEDLINE = 343;
inline constexpr SHORT WINDOW_FIXEDBITMAP = 344;
inline constexpr SHORT WINDOW_FIXEDIMAGE = 345;
inline constexpr SHORT WINDOW_FIXEDICON = 346;
inline constexpr SHORT WINDOW_GROUPBOX = 347;
inline constexpr SHORT WINDOW_SCROLLBAR = 348;
inline constexpr SHORT WINDOW_SCROLLBARBOX = 349;
inline constexpr SHORT WINDOW_SPINFIELD = 352;

// Entry and page positions: 0xFFFF appends on input and means none on output.
inline constexpr USHORT LISTBOX_APPEND = 0xFFFF;
inline constexpr USHORT LISTBOX_ENTRY_NOTFOUND = 0xFFFF;

class Control : public Window
{
public:
    Control(Window* parent, WinBits winBits = 0);
    Control(Window* parent, const ResId& id);
    Control(SHORT type, Window* parent, WinBits winBits);
    ~Control() override;

    void GetFocus() override;
    void LoseFocus() override;

    void SetGetFocusHdl(const Link& link) { m_getFocusHdl = link; }
    const Link& GetGetFocusHdl() const { return m_getFocusHdl; }
    void SetLoseFocusHdl(const Link& link) { m_loseFocusHdl = link; }
    const Link& GetLoseFocusHdl() const { return m_loseFocusHdl; }

    // The focus rectangle (logic coordinates), drawn by inversion; inside Paint only recorded,
    // and drawn by the paint handling once Paint has returned.
    void ShowFocus(const Rectangle& rect);
    void HideFocus();
    void InvertFocusRect(HPS ps);
    BOOL IsFocusShown() const { return m_focusShown != 0; }
    const Rectangle& GetFocusRect() const { return m_focusRect; }

protected:
    // A control read from a resource shows itself unless its record says hidden.
    void ImplShowFromRes();

private:
    Link m_getFocusHdl;
    Link m_loseFocusHdl;
    Rectangle m_focusRect{0, 0, RECT_EMPTY, RECT_EMPTY};
    BYTE m_focusShown = 0;
};

// The placeholder type of a ResId replaced by a control's own type.
const ResId& ControlResId(const ResId& id, SHORT type);
