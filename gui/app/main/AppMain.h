// The program glue: the Application constructor, the presentation start-up and the body of the
// program's main, linked into every program (and into the tests, without main itself).
#pragma once

#include "tools/Types.h"

// WinInitialize, a queue of 60 entries, then InitLU; FALSE when any of them fails.
BOOL InitPresentation();
// What main does: start-up, Main of the application object, shut-down; always 0.
int LuProgramMain(int argc, char** argv);
// argv[0] made absolute and written as an OS/2 name on the drive that holds it.
void RecordProgramFileName(const char* argv0);
