// The character sets a data source can name: the shown names and the stored values, two
// ';'-lists of the resources matched by position.
#pragma once

#include "tools/text/String.h"

#include <vector>

class DqaOptionLists
{
public:
    DqaOptionLists();

    const std::vector<String>& GetShown() const { return m_shown; }
    // The shown entry of the first stored value equal to the value without case; empty for none.
    String MapStoredToShown(const String& value) const;
    String MapShownToStored(const String& value) const;

private:
    std::vector<String> m_shown;
    std::vector<String> m_stored;
};

// The entries of a ';'-list (an empty text has none).
std::vector<String> SplitDqaList(const String& list, char separator = ';');
