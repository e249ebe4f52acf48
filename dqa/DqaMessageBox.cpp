/*
 * Puts an argument into a resource text and shows the result as an error box, either as a window
 * class or through the framework.
 */
#include "dqa/DqaMessageBox.h"

#include "dqa/DqaResMgr.h"
#include "dqa/host/fw/FwApp.h"
#include "gui/app/Application.h"

String SubstituteDqaArgument(const String& text, const String& argument)
{
    String result(text);
    for (USHORT i = 0; i < result.Len(); ++i)
        if (result.GetStr()[i] == '#')
        {
            result.Erase(i, 1);
            result.Insert(argument, i);
            // Only the first mark counts: "# or #" with "x" gives "x or #". Stopping also keeps a
            // '#' inside the argument from being replaced in turn.
            break;
        }
    return result;
}

DqaMessageBox::DqaMessageBox(Window* parent, USHORT resId, const String& argument)
    : ErrorBox(parent, WB_OK, SubstituteDqaArgument(DqaResString(resId), argument))
{
}

SHORT ShowDqaErrorBox(const String& text)
{
    return FwApp::Get().ShowBox(FwApp::BoxKind::Error, 0x10, text);
}

SHORT ShowDqaMessageBox(USHORT resId, const String& argument)
{
    return ShowDqaErrorBox(SubstituteDqaArgument(DqaResString(resId), argument));
}
