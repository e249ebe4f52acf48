// The outcome of a database operation of the plug-in: a kind, a text of the plug-in's
// resources and, for engine failures, a copy of the engine's status record. Every set calls
// the change link with the record.
#pragma once

#include "dqa/host/engine/DqdbStatus.h"
#include "tools/containers/Link.h"

// Kinds of a status record.
inline constexpr LONG DQA_STATUS_OK = 20;     // no report
inline constexpr LONG DQA_STATUS_INFO = 21;   // no report; the text is shown on display
inline constexpr LONG DQA_STATUS_ERROR = 22;  // an error without text
inline constexpr LONG DQA_STATUS_ENGINE = 23; // an error with text and engine record
inline constexpr USHORT DQA_TEXT_ENGINE_ERROR = 15542;

class DqaStatus
{
public:
    DqaStatus() = default;
    DqaStatus(const DqaStatus& other);
    DqaStatus& operator=(const DqaStatus&) = delete;

    void Set(LONG kind, USHORT textId);
    void SetEngineError(LONG kind, const DqdbStatus& engine, USHORT textId);

    LONG GetKind() const { return m_kind; }
    USHORT GetTextId() const { return m_textId; }
    const String& GetText() const { return m_text; }
    const DqdbStatus& GetEngineStatus() const { return m_engine; }
    BOOL HasEngineStatus() const { return m_engineFlag; }
    void SetChangeLink(const Link& link) { m_changeLink = link; }

private:
    LONG m_kind = DQA_STATUS_OK;
    USHORT m_textId = 0;
    String m_text;
    DqdbStatus m_engine;
    Link m_changeLink;
    BYTE m_engineFlag = 0;
};
