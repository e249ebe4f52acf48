// What the resources, raster, fonts and system-settings layers will provide, in the least form
// the application layer needs until they exist. Every caller of those layers goes through here,
// so that each piece is replaced in one place.
#pragma once

#include "gui/base/LanguageTexts.h"
#include "gui/base/LuData.h"
#include "gui/base/PSCache.h"
#include "tools/text/String.h"

// The system layer's start-up and change readers (gui/base/System.cpp): screen metrics, and the
// system colours with the fonts and brushes derived from them.
void InitScreenMetrics(BOOL firstTime);
void UpdateSystemSettings(BOOL firstTime, BOOL fontsOnly);

// Whether the system colours allow the 3D look.
BOOL LookAvailable3D();

// The application font: a copy of the standard font 0.
Font* CreateStandardAppFont();
void DeleteFont(Font* font);

// The 49 built-in texts of a language (gui/base/LanguageTexts.h); 0 the system's language,
// 0x3FF the application's.
const char* const* GetLanguageTexts(USHORT language);

// The machine name used in application addresses.
String GetHostName();
