/*
 * Gives counted objects their destructor and the step that deletes them.
 */
#include "tools/LuRefBase.h"

LuRefBase::~LuRefBase() = default;

void LuRefBase::QueryDelete()
{
    m_refCount = LUREF_DELETING;
    delete this;
}
