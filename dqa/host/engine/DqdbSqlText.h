// Pieces of SQL text the engine and its callers write the same way: quoted names, string
// literals, and the test for a plain decimal number.
#pragma once

#include "tools/text/String.h"

// "name" with every inner double quote doubled.
String DqdbQuoteName(const String& name);
// 'text' with every inner apostrophe doubled.
String DqdbQuoteLiteral(const String& text);
// A sign, digits with at most one point among them, and (when allowed) an exponent; nothing else.
bool DqdbIsNumber(const char* text, bool exponent);
