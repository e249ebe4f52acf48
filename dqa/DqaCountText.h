// The statement that counts the rows of a browse statement: "SELECT COUNT(*) " and the statement
// from its FROM on. The words are found whole and outside quoted names and literals, so neither a
// column "fromdate" nor a literal 'from' is taken for the FROM part.
#pragma once

#include "tools/text/String.h"

// Empty when the statement has no SELECT or no FROM before its end.
String DqaCountText(const String& sql);
