// Interface of objects that load, save and copy their data through streams.
#pragma once

#include "tools/TypeId.h"
#include "tools/Types.h"

class LuStream;

class LuDataCopyStream
{
public:
    LuDataCopyStream() = default;
    LuDataCopyStream(const LuDataCopyStream&) = default;
    LuDataCopyStream& operator=(const LuDataCopyStream&) = default;

    virtual TypeId Type() const;
    virtual BOOL IsA(TypeId type) const;
    virtual ~LuDataCopyStream();
    virtual void Load(LuStream& stream) = 0;
    virtual void Save(LuStream& stream) = 0;
    virtual void Assign(const LuDataCopyStream& other);

    static void* CreateType();
    static BOOL IsOf(TypeId type);
};
