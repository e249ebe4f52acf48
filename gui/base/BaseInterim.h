// What the resources, raster, fonts and system-settings layers will provide, in the least form
// the application layer needs until they exist. Every caller of those layers goes through here,
// so that each piece is replaced in one place.
#pragma once

#include "gui/base/LuData.h"
#include "tools/text/String.h"

// Presentation-space cache: so far no presentation space is ever held.
class PSCache
{
public:
    BOOL HasWindowPSs() const { return m_windowPSsHeld; }
    void ReleaseWindowPSs() { m_windowPSsHeld = FALSE; }

private:
    BOOL m_windowPSsHeld = FALSE;
};

// Screen metrics and system settings: the screen size and double-click values are read from the
// system values; fonts, colours and brushes wait for their layers.
void InitScreenMetrics(BOOL firstTime);
void UpdateSystemSettings(BOOL firstTime, BOOL fontsOnly);

// Whether the system colours allow the 3D look (decided with the colours: until then, yes).
BOOL LookAvailable3D();

// The application font (a copy of the system's standard font): none until fonts exist.
Font* CreateStandardAppFont();
void DeleteFont(Font* font);

// The built-in key-name texts (entries 0-17) of the language table; language 0 is English.
const char* const* GetLanguageTexts(USHORT language);
inline constexpr USHORT LANGUAGE_TEXT_KEYNAMES = 18;

// The machine name used in application addresses.
String GetHostName();
