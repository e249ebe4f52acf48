/*
 * Splits the two resource lists once at construction and translates values between them by
 * matching index.
 */
#include "dqa/DqaOptionLists.h"

#include "dqa/DqaResMgr.h"

std::vector<String> SplitDqaList(const String& list, char separator)
{
    std::vector<String> entries;
    if (list.Len() == 0)
        return entries;
    const char* text = list.GetStr();
    USHORT start = 0;
    // The loop runs one past the last character so that the last entry is closed too: "a;;b" gives
    // "a", "" and "b".
    for (USHORT i = 0; i <= list.Len(); ++i)
        if (i == list.Len() || text[i] == separator)
        {
            entries.push_back(String(text + start, static_cast<USHORT>(i - start)));
            start = static_cast<USHORT>(i + 1);
        }
    return entries;
}

DqaOptionLists::DqaOptionLists()
    : m_shown(SplitDqaList(DqaResString(15540))), m_stored(SplitDqaList(DqaResString(15541)))
{
}

namespace
{
String Map(const std::vector<String>& from, const std::vector<String>& to, const String& value)
{
    // Stops at the shorter list, so an entry without a partner is not found; of equal entries the
    // first wins.
    for (std::size_t i = 0; i < from.size() && i < to.size(); ++i)
        if (from[i].Len() == value.Len() && from[i].ICompare(value) == 0)
            return to[i];
    return String();
}
} // namespace

String DqaOptionLists::MapStoredToShown(const String& value) const
{
    return Map(m_stored, m_shown, value);
}

String DqaOptionLists::MapShownToStored(const String& value) const
{
    return Map(m_shown, m_stored, value);
}
