// The directory under which the stand-in keeps all of its state (drives, profiles, desktop).
#pragma once

#include <string>

namespace os2
{
// Host path of the root: $OS2_ROOT, else $XDG_DATA_HOME/os2root, else ~/.local/share/os2root.
// Created on first use; never ends in a slash.
const std::string& RootDir();

// The root's path when it is there already (switched to, or made by an earlier use or program),
// else empty; never makes it. For what only the root's users need, such as kept caches.
std::string RootDirIfMade();

// Switches to another root (an empty path: the environment's again). Every area that keeps
// state under the root registers a reset hook that runs here, so nothing of the old root stays.
void SetRootDir(const std::string& path);

// Called by SetRootDir after the switch; areas register once, at static initialisation.
void RegisterRootResetHook(void (*hook)());
} // namespace os2
