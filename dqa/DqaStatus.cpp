/*
 * Records the outcome of an operation and reports it through the change link. Both setters fill
 * the whole record first and call the link last, so the handler sees values that belong together.
 */
#include "dqa/DqaStatus.h"

#include "dqa/DqaResMgr.h"

// The change link is not copied, so setting a copy does not call the original's handler.
DqaStatus::DqaStatus(const DqaStatus& other)
    : m_kind(other.m_kind), m_textId(other.m_textId), m_engineFlag(other.m_engineFlag)
{
    // Only the kinds that show their text take it along.
    if (m_kind == DQA_STATUS_INFO || m_kind == DQA_STATUS_ENGINE)
        m_text = other.m_text;
    if (m_engineFlag)
        m_engine = other.m_engine;
    else
        m_engine.code = DQDB_SUCCESS;
}

void DqaStatus::Set(LONG kind, USHORT textId)
{
    m_kind = kind;
    m_textId = textId;
    m_text = textId ? DqaResString(textId) : String();
    m_engineFlag = 0;
    m_engine.Clear();
    m_changeLink.Call(this);
}

void DqaStatus::SetEngineError(LONG kind, const DqdbStatus& engine, USHORT textId)
{
    m_kind = kind;
    m_textId = textId;
    m_text = textId ? DqaResString(textId) : String();
    m_engineFlag = 1;
    m_engine = engine;
    m_changeLink.Call(this);
}
