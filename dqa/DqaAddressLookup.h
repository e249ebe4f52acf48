// The look-up of a person's or a company's e-mail address or URL in the address table by name:
// exact last name, exact company, then the two beginning with the name, for an e-mail address;
// company first for a URL. The first query that counts any row decides.
#pragma once

#include "tools/Types.h"
#include "tools/text/String.h"

class DqaObject;
class DqdbDatabase;

enum DqaLookupKind : USHORT
{
    DQA_LOOKUP_EMAIL = 1,
    DQA_LOOKUP_URL = 2
};

// The matched field: 1 the last name, 2 the company, 0 nothing matched.
// The rows that matched; the value only when exactly one did. Engine failures go to the module
// object, when there is one, and count as no match.
USHORT DqaLookupAddress(DqdbDatabase& database, const String& name, String& result, USHORT kind,
                        USHORT& matchedField, DqaObject* module);
