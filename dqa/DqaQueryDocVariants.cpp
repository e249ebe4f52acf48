/*
 * Builds three query document types from one macro, so that they differ in class name and in the
 * id they look up. Both constructors let DqaQueryDocSh do its work first and then call Init on the
 * document factory found under the id; if the application has none, that step is skipped.
 * CreateDocument ignores its argument and returns a new document from the default constructor, so
 * one without owner, database or statement. CreateType returns null because its address, not its
 * result, is what Type and IsOf compare.
 */
#include "dqa/DqaQueryDocVariants.h"

#include "dqa/host/fw/FwApp.h"

// The module object's object type arrives as the view kind, its object name as the statement
// and its flag as the native flag.
#define DQA_DEFINE_QUERY_VARIANT(Class, Id)                                                                  \
    Class::Class(DqaObject* owner, DqdbDatabase* database, FwDispatcher* dispatcher,                         \
                 const String& targetName, LONG objectType, BYTE reserved, const String& objectName,         \
                 BYTE flag)                                                                                  \
        : DqaQueryDocSh(owner, database, dispatcher, targetName, objectType, reserved, objectName, flag)     \
    {                                                                                                        \
        if (FwDocFactory* factory = FwApp::Get().GetDocFactory(Id))                                          \
            factory->Init();                                                                                 \
    }                                                                                                        \
    Class::Class()                                                                                           \
    {                                                                                                        \
        if (FwDocFactory* factory = FwApp::Get().GetDocFactory(Id))                                          \
            factory->Init();                                                                                 \
    }                                                                                                        \
    FwObjectShell* Class::CreateDocument(LONG)                                                               \
    {                                                                                                        \
        return new Class;                                                                                    \
    }                                                                                                        \
    void* Class::CreateType()                                                                                \
    {                                                                                                        \
        return nullptr;                                                                                      \
    }                                                                                                        \
    FwInterface* Class::GetInterface() const                                                                 \
    {                                                                                                        \
        return FwApp::Get().GetInterface(Id);                                                                \
    }                                                                                                        \
    FwDocFactory* Class::GetFactory() const                                                                  \
    {                                                                                                        \
        return FwApp::Get().GetDocFactory(Id);                                                               \
    }

// The number is used for the interface as well as the factory, so a document must be registered
// under the same id for both. The constructors name the id directly instead of calling the virtual
// GetFactory. For 117, the long constructor hands objectType to the base as viewKind, reserved as
// baseFlag, objectName as statement and flag as native, then looks up factory 117. A further
// variant needs a line here and a matching one in the header.
DQA_DEFINE_QUERY_VARIANT(DqaQcQueryDocSh, 117)
DQA_DEFINE_QUERY_VARIANT(DqaTpInsertQueryDocSh, 118)
DQA_DEFINE_QUERY_VARIANT(DqaTpMergeQueryDocSh, 119)
#undef DQA_DEFINE_QUERY_VARIANT
