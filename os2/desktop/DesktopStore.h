// The stand-in's desktop store: every object and registered class in one text file under the root
// (desktop.ini), read for each call and replaced whole (temporary file, rename) on each change,
// so that a crash never leaves half a desktop.
#pragma once

#include "os2/Os2Types.h"

#include <string>
#include <utility>
#include <vector>

namespace os2
{
struct DesktopObject
{
    ULONG handle = 0;
    std::string id; // "<...>", or empty
    std::string className;
    std::string title;
    std::string location;  // the folder's object id
    std::string setup;     // every setup string given, in order, joined by ';'
    std::string directory; // a folder's directory (OS/2 path), else empty
    std::vector<std::pair<std::string, std::string>> settings;

    // The value of a setting, keys in any case; empty when absent.
    std::string Setting(const std::string& key) const;
};

struct DesktopClass
{
    std::string name;
    std::string module;
};

struct Desktop
{
    ULONG nextHandle = 1;
    std::vector<DesktopObject> objects;
    std::vector<DesktopClass> classes;
};

// Host path of the store.
std::string DesktopStorePath();
// The store as it stands; an absent store is the desktop folder alone.
Desktop LoadDesktop();
bool SaveDesktop(const Desktop& desktop);

// The steps of a desktop change that a kill can fall between: a folder's directory made, a
// temporary store written, the store renamed into place. Each change calls DesktopStep after
// each; kill tests arm EndProcessAtDesktopStep to end the process (SIGKILL) at the given step
// from now (1: the next; 0 disarms). DesktopStepsTaken counts every step the process took.
void DesktopStep();
void EndProcessAtDesktopStep(ULONG step);
ULONG DesktopStepsTaken();

// "KEY=VALUE;KEY=VALUE": items split at ';' (a '^' before it keeps it in the value), each at its
// first '='. Items without '=' or without a key are dropped.
std::vector<std::pair<std::string, std::string>> ParseSetupString(const std::string& setup);
} // namespace os2
