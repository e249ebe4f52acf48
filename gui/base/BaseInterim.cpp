/*
 * Deletes a font here, where Font.h makes its type complete.
 */
#include "gui/base/BaseInterim.h"

#include "gui/base/Font.h"

void DeleteFont(Font* font)
{
    delete font;
}
