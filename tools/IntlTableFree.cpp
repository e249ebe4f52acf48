#include "tools/AppData.h"

// The international settings own the entries of both lists; until they exist the lists are
// empty and only the record is freed.
void ImplFreeIntlTables(IntlTableLists* lists)
{
    delete lists;
}
