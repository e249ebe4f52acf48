/*
 * The address of CreateType serves as the type's identity: Type returns it, IsOf compares against
 * it, and the default Assign copies nothing.
 */
#include "tools/stream/LuDataCopyStream.h"

void* LuDataCopyStream::CreateType()
{
    return nullptr;
}
TypeId LuDataCopyStream::Type() const
{
    return &LuDataCopyStream::CreateType;
}
BOOL LuDataCopyStream::IsOf(TypeId type)
{
    return type == &LuDataCopyStream::CreateType;
}
BOOL LuDataCopyStream::IsA(TypeId type) const
{
    return IsOf(type);
}
LuDataCopyStream::~LuDataCopyStream() = default;
void LuDataCopyStream::Assign(const LuDataCopyStream&) {}
