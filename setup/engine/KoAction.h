// An entry of the engine's run list.
#pragma once

#include "tools/Types.h"
#include "tools/text/String.h"

class KoEngine;
class KoEnvironment;

// Kinds, by which the user interface chooses its texts and failure handling.
enum : LONG
{
    KO_ACTION_APPEND = 0,
    KO_ACTION_MKDIR = 1,
    KO_ACTION_COPY = 2,
    KO_ACTION_UNZIP = 3,
    KO_ACTION_INSTALL_ITEM = 4,
    KO_ACTION_DELETE = 5,
    KO_ACTION_RMDIR = 6,
    KO_ACTION_UNINSTALL_ITEM = 7,
    KO_ACTION_PROCEDURE = 8
};

class KoAction
{
public:
    KoAction(KoEngine* engine, LONG kind) : m_engine(engine), m_kind(kind) {}
    KoAction(const KoAction&) = delete;
    KoAction& operator=(const KoAction&) = delete;

    // Whether the action's result is already present.
    virtual BOOL IsDone(KoEnvironment& env);
    virtual ~KoAction();
    // TRUE on success.
    virtual BOOL Execute(KoEnvironment& env) = 0;

    // For an action linked to another: whether its own effect can be seen, so that recover may skip
    // it with the action it is linked to. TRUE when nothing of it can be checked.
    virtual BOOL IsEffectPresent(KoEnvironment& env);

    // One line for tests and traces: the class, the kind and the fields that tell actions apart.
    virtual String Describe() const;

    // IsDone of the last action down the chain of links (this one without a link).
    BOOL IsDoneChain(KoEnvironment& env);

    KoEngine* GetEngine() const { return m_engine; }
    KoAction* GetLink() const { return m_link; }
    void SetLink(KoAction* link) { m_link = link; }
    BOOL GetDone() const { return m_done; }
    void SetDone(BOOL done) { m_done = done ? TRUE : FALSE; }
    BOOL IsEnabled() const { return m_enabled; }
    void SetEnabled(BOOL enabled) { m_enabled = enabled ? TRUE : FALSE; }
    LONG GetKind() const { return m_kind; }

private:
    KoEngine* m_engine;
    KoAction* m_link = nullptr;
    BYTE m_done = FALSE;
    BYTE m_enabled = TRUE;
    LONG m_kind;
};
