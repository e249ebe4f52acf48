/*
 * Holds a dialog's resource record open from construction until ReleaseRecord, which the
 * destructor repeats; clearing m_mgr keeps the context from being popped twice.
 */
#include "setup/ui/SetupRecord.h"

SetupRecord::SetupRecord(USHORT id, SHORT type)
{
    ResMgr* mgr = Resource::GetResManager();
    ResId record(static_cast<USHORT>(id | RSC_KEEP));
    record.SetClassType(static_cast<USHORT>(type));
    if (mgr && mgr->IsAvailable(record) && mgr->GetResource(record))
        m_mgr = mgr;
}

SetupRecord::~SetupRecord()
{
    ReleaseRecord();
}

void SetupRecord::ReleaseRecord()
{
    if (m_mgr)
        m_mgr->PopContext();
    m_mgr = nullptr;
}
