/*
 * Gives the error infos a type identity without RTTI and manages how dynamic infos enter and leave
 * the ring. The address of a class's static CreateType is its TypeId; the static IsOf compares
 * against it and then asks the base class, while the virtual IsA starts that climb at the object's
 * real class. A dynamic info registers in its constructor, and GetErrorInfo later trades its code
 * for the object.
 */
#include "tools/error/ErrorInfo.h"

#include "tools/error/ErrorHandler.h"

// The address identifies the type; the returned null carries no information.
void* ErrorInfo::CreateType()
{
    return nullptr;
}
TypeId ErrorInfo::Type() const
{
    return &ErrorInfo::CreateType;
}
BOOL ErrorInfo::IsOf(TypeId type)
{
    return type == &ErrorInfo::CreateType;
}
BOOL ErrorInfo::IsA(TypeId type) const
{
    return IsOf(type);
}
ErrorInfo::~ErrorInfo() = default;

ErrorInfo* ErrorInfo::GetErrorInfo(ErrCode code)
{
    ULONG slot = ErrCodeDynamicSlot(code);
    if (slot == 0)
        return new ErrorInfo(code);
    EDcrData* data = EDcrData::GetData();
    DynamicErrorInfo* info = data->m_dynamic[slot - 1];
    // Slots are reused, so the whole code has to match, not just the slot number.
    if (info && info->m_data->dynamicCode == code)
    {
        // Emptying the slot passes ownership to the caller; otherwise the ring would delete the
        // info again later.
        data->m_dynamic[slot - 1] = nullptr;
        return info;
    }
    // A stale dynamic code: its info was reported, deleted or pushed out of the ring.
    return new ErrorInfo(code & ~ERRCODE_DYNAMIC_MASK);
}

DynamicErrorInfo::DynamicErrorInfo(ErrCode code, USHORT dialogMask)
    : ErrorInfo(code), m_data(new DynamicErrorInfoData{0, dialogMask})
{
    // Needs m_data in place, because registration writes the dynamic code there. Derived members
    // are not built yet, and registration touches none.
    EDcrData::RegisterDynamicErrorInfo(this);
}

DynamicErrorInfo::~DynamicErrorInfo()
{
    // Must run before m_data is freed, since it reads the slot number from it.
    EDcrData::UnRegisterDynamicErrorInfo(this);
    delete m_data;
}

void* DynamicErrorInfo::CreateType()
{
    return nullptr;
}
TypeId DynamicErrorInfo::Type() const
{
    return &DynamicErrorInfo::CreateType;
}
BOOL DynamicErrorInfo::IsOf(TypeId type)
{
    return type == &DynamicErrorInfo::CreateType || ErrorInfo::IsOf(type);
}
BOOL DynamicErrorInfo::IsA(TypeId type) const
{
    return IsOf(type);
}

StandardErrorInfo::StandardErrorInfo(ErrCode code, ULONG extraCode, USHORT dialogMask)
    : DynamicErrorInfo(code, dialogMask), m_extraCode(extraCode)
{
}

void* StandardErrorInfo::CreateType()
{
    return nullptr;
}
TypeId StandardErrorInfo::Type() const
{
    return &StandardErrorInfo::CreateType;
}
// For the type of ErrorInfo the question climbs through DynamicErrorInfo and gets TRUE; for
// StringErrorInfo, a sibling, it ends in FALSE.
BOOL StandardErrorInfo::IsOf(TypeId type)
{
    return type == &StandardErrorInfo::CreateType || DynamicErrorInfo::IsOf(type);
}
BOOL StandardErrorInfo::IsA(TypeId type) const
{
    return IsOf(type);
}

StringErrorInfo::StringErrorInfo(ErrCode code, const String& text, USHORT dialogMask)
    : DynamicErrorInfo(code, dialogMask), m_text(text)
{
}

void* StringErrorInfo::CreateType()
{
    return nullptr;
}
TypeId StringErrorInfo::Type() const
{
    return &StringErrorInfo::CreateType;
}
BOOL StringErrorInfo::IsOf(TypeId type)
{
    return type == &StringErrorInfo::CreateType || DynamicErrorInfo::IsOf(type);
}
BOOL StringErrorInfo::IsA(TypeId type) const
{
    return IsOf(type);
}

void* MessageInfo::CreateType()
{
    return nullptr;
}
TypeId MessageInfo::Type() const
{
    return &MessageInfo::CreateType;
}
BOOL MessageInfo::IsOf(TypeId type)
{
    return type == &MessageInfo::CreateType || DynamicErrorInfo::IsOf(type);
}
BOOL MessageInfo::IsA(TypeId type) const
{
    return IsOf(type);
}
