#include "tools/intl/IntlLists.h"
#include "tools/memory/AppData.h"

// The language and format tables with their list entries, then the record of slot 0.
void ImplFreeIntlTables(IntlTableLists* lists)
{
    if (!lists)
        return;
    tools::detail::FreeIntlLists(lists);
    delete lists;
}
