/*
 * Deletes counted objects and runs a clean-up function when one is set.
 */
#include "tools/persist/LuRefBase.h"

LuRefBase::~LuRefBase() = default;

void LuRefBase::QueryDelete()
{
    m_refCount = LUREF_DELETING;
    delete this;
}

LuCompatRefBase::~LuCompatRefBase()
{
    if (m_cleanUp)
        m_cleanUp(m_argument);
}
