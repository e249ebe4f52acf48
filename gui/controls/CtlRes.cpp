#include "gui/controls/CtlRes.h"

#include "gui/app/Window.h"
#include "gui/base/ResourceData.h"

BOOL ReadControlWords(const ResId& id, SHORT type, USHORT* words, USHORT count)
{
    ResRecordScope record(id, static_cast<USHORT>(type));
    if (!record.IsOpen())
        return FALSE;
    gfx::ResourceReader reader(record.Own(), record.OwnSize());
    WindowResFields fields;
    if (!ParseWindowFields(reader, fields))
        return FALSE;
    for (USHORT i = 0; i < count; ++i)
        if (!reader.Word(words[i]))
            return FALSE;
    return TRUE;
}
