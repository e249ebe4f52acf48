// The host's script: one operation a line, words separated by blanks, '#' starts a comment;
// each operation writes what it did on standard output. Operations:
//   load [LIB] | unload | datasource NAME CONNECT | target NAME | removetarget NAME
//   getdb NAME | releasedb NAME | cache | ring ID | show KIND DATASOURCE [SQL...]
//   selecttarget NAME | selected | exec SLOT [TEXT...] | state SLOT | save [PATH] | import PATH
//   send SLOT | answer N | close | sql | title | boxes (and dialogs) | files PATH
//   choose [PRESET] (the data-source dialog, worked by an unattended run) | names
//   dbpath PATH | addressbook FIRST SECOND | addressrun (messages until a quit) |
//   addresssearch KIND TEXT | addressnew KIND TEXT | addressclose | lookup KIND NAME
//   view ID (the document's view of that id in the query frame) | loop (the application's loop,
//   until the unattended runner of OS2_SCRIPT quits it) | texts (the frame's window texts)
// A failing operation (no object, an unknown word) makes the run fail.
#pragma once

#include <string>
#include <vector>

int RunHostScript(const std::vector<std::string>& lines, const std::string& defaultLibrary);
