// Remembered data-source passwords, kept out of the settings file: one file of the user's own
// under the stand-in's root, readable by the user alone (mode 0600), replaced in one step on
// every change. Names and passwords are stored hex-encoded, one pair a line. Nothing of it is
// ever logged.
#pragma once

#include "tools/text/String.h"

#include <string>

namespace DqaPasswordStore
{
// The host path of the file.
std::string GetFileName();
// False when the name has none.
bool Get(const String& dataSource, String& password);
// Sets (or, with an empty password, removes) the name's password; false when the file cannot be
// written.
bool Set(const String& dataSource, const String& password);
bool Remove(const String& dataSource);
} // namespace DqaPasswordStore
