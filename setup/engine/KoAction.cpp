/*
 * Gives an action's default answers, not done but effect present, and finds the end of a chain of
 * links.
 */
#include "setup/engine/KoAction.h"

BOOL KoAction::IsDone(KoEnvironment&)
{
    return FALSE;
}

BOOL KoAction::IsEffectPresent(KoEnvironment&)
{
    return TRUE;
}

KoAction::~KoAction() = default;

BOOL KoAction::IsDoneChain(KoEnvironment& env)
{
    KoAction* action = this;
    // The links must not form a ring, or this walk would not end.
    while (action->m_link)
        action = action->m_link;
    return action->IsDone(env);
}
