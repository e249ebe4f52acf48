// The base of every control: a window with a pair of focus handlers.
#pragma once

#include "gui/app/Window.h"
#include "tools/containers/Link.h"

inline constexpr SHORT WINDOW_PUSHBUTTON = 326;
inline constexpr SHORT WINDOW_OKBUTTON = 327;
inline constexpr SHORT WINDOW_CANCELBUTTON = 328;
inline constexpr SHORT WINDOW_HELPBUTTON = 329;
inline constexpr SHORT WINDOW_RADIOBUTTON = 334;
inline constexpr SHORT WINDOW_CHECKBOX = 335;
inline constexpr SHORT WINDOW_TRISTATEBOX = 336;
inline constexpr SHORT WINDOW_EDIT = 337;
inline constexpr SHORT WINDOW_MULTILINEEDIT = 338;
inline constexpr SHORT WINDOW_COMBOBOX = 339;
inline constexpr SHORT WINDOW_LISTBOX = 340;
inline constexpr SHORT WINDOW_FIXEDTEXT = 342;
inline constexpr SHORT WINDOW_GROUPBOX = 347;
inline constexpr SHORT WINDOW_SCROLLBAR = 348;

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

protected:
    // A control read from a resource shows itself unless its record says hidden.
    void ImplShowFromRes();

private:
    Link m_getFocusHdl;
    Link m_loseFocusHdl;
};

// The placeholder type of a ResId replaced by a control's own type.
const ResId& ControlResId(const ResId& id, SHORT type);
