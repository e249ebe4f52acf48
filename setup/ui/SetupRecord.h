// A dialog's record held open while the dialog and then its controls are built from it: the
// controls' records are nested in the dialog's, so they are found only while it stays open.
// Listed as the first base of a dialog class; the dialog releases it after its last control.
#pragma once

#include "gui/base/ResMgr.h"

class SetupRecord
{
public:
    SetupRecord(USHORT id, SHORT type);
    ~SetupRecord();
    SetupRecord(const SetupRecord&) = delete;
    SetupRecord& operator=(const SetupRecord&) = delete;

    // Closes the record (once).
    void ReleaseRecord();

private:
    ResMgr* m_mgr = nullptr;
};
