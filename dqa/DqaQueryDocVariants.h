// The three query documents the module object shows: each behaves as DqaQueryDocSh but has its
// own type, shell interface and document factory (117 spreadsheet import, 118 text insert,
// 119 mail merge).
#pragma once

#include "dqa/DqaQueryDocSh.h"

// The type id is the address of the class's own static CreateType, so each variant has to declare
// one; without it the name would resolve to the base's function and the variant could not be told
// from a plain query document. IsOf tries this address first and then asks the base: a
// DqaQcQueryDocSh answers TRUE for itself, DqaQueryDocSh and DbBrowser, but FALSE for
// DqaTpMergeQueryDocSh.
#define DQA_DECLARE_QUERY_VARIANT(Class)                                                                     \
    class Class : public DqaQueryDocSh                                                                       \
    {                                                                                                        \
    public:                                                                                                  \
        Class(DqaObject* owner, DqdbDatabase* database, FwDispatcher* dispatcher, const String& targetName,  \
              LONG objectType, BYTE reserved, const String& objectName, BYTE flag);                          \
        Class();                                                                                             \
        static FwObjectShell* CreateDocument(LONG argument);                                                 \
        static void* CreateType();                                                                           \
        TypeId Type() const override { return &Class::CreateType; }                                          \
        BOOL IsOf(TypeId type) const override                                                                \
        {                                                                                                    \
            return type == &Class::CreateType || DqaQueryDocSh::IsOf(type);                                  \
        }                                                                                                    \
        FwInterface* GetInterface() const override;                                                          \
        FwDocFactory* GetFactory() const override;                                                           \
    };

// These lines carry no id; it is given where the members are defined, and the two lists must name
// the same classes. The macro is undefined afterwards so that it does not leak into including
// files.
DQA_DECLARE_QUERY_VARIANT(DqaQcQueryDocSh)
DQA_DECLARE_QUERY_VARIANT(DqaTpInsertQueryDocSh)
DQA_DECLARE_QUERY_VARIANT(DqaTpMergeQueryDocSh)
#undef DQA_DECLARE_QUERY_VARIANT
