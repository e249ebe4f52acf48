#include "gui/base/BaseInterim.h"

#include "gui/base/Font.h"

void InitScreenMetrics(BOOL)
{
    // Nothing is cached yet: the metrics users read the system values themselves.
}

void UpdateSystemSettings(BOOL, BOOL) {}

BOOL LookAvailable3D()
{
    return TRUE;
}

Font* CreateStandardAppFont()
{
    return nullptr;
}

void DeleteFont(Font* font)
{
    delete font;
}

const char* const* GetLanguageTexts(USHORT)
{
    static const char* const english[LANGUAGE_TEXT_KEYNAMES] = {
        "Shift",  "Ctrl",     "Alt",   "Up",  "Down", "Left",      "Right", "Home",   "End",
        "PageUp", "PageDown", "Enter", "Esc", "Tab",  "Backspace", "Space", "Insert", "Del"};
    return english;
}

String GetHostName()
{
    return String("LOCALHOST");
}

