// A push button that extends its dialog: each click grows or shrinks the parent by a fixed
// height, shows or hides the listed windows and marks its text " >>" or " <<".
#pragma once

#include "gui/base/MapMode.h"
#include "gui/controls/Button.h"

#include <vector>

class MoreButton : public PushButton
{
public:
    MoreButton(Window* parent, WinBits winBits = 0);
    MoreButton(Window* parent, const ResId& id);
    ~MoreButton() override;

    void Click() override;
    // The list does not own the windows; one destroyed meanwhile drops out of it.
    void AddWindow(Window* window);
    void RemoveWindow(Window* window);

    void SetText(const String& text);
    String GetText() const;

    void SetDelta(LONG delta) { m_delta = delta; }
    LONG GetDelta() const { return m_delta; }
    void SetMapUnit(MapUnit unit) { m_mapUnit = unit; }
    MapUnit GetMapUnit() const { return m_mapUnit; }
    void SetState(BOOL extended) { m_extended = extended ? 1 : 0; }
    BOOL GetState() const { return m_extended != 0; }

private:
    struct Listed
    {
        Window* window;
        HWND hwnd; // to tell whether the window still exists
    };
    void DropDeadWindows();
    const char* Marker() const { return m_extended ? " <<" : " >>"; }

    std::vector<Listed>* m_windows = nullptr;
    LONG m_delta = 0;
    MapUnit m_mapUnit = MAP_PIXEL;
    BYTE m_extended = 0;
};
