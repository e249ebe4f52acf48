// Error information objects. A plain error code needs none; a DynamicErrorInfo carries extra
// information and registers itself in a per-process ring of 31 slots, and the code that travels
// for it (its dynamic code) has the slot number in bits 26-30.
#pragma once

#include "tools/TypeId.h"
#include "tools/Types.h"
#include "tools/error/ErrCode.h"
#include "tools/text/String.h"

class DynamicErrorInfo;

class ErrorInfo
{
public:
    explicit ErrorInfo(ErrCode code) : m_code(code) {}
    ErrorInfo(const ErrorInfo&) = delete;
    ErrorInfo& operator=(const ErrorInfo&) = delete;

    virtual TypeId Type() const;
    virtual BOOL IsA(TypeId type) const;
    virtual ~ErrorInfo();

    static void* CreateType();
    static BOOL IsOf(TypeId type);

    ErrCode GetErrorCode() const { return m_code; }

    // A new ErrorInfo, or the registered DynamicErrorInfo of a dynamic code. The caller owns what
    // it gets and deletes it. A registered info leaves the ring when it is handed out, so that
    // the ring never deletes an info a caller holds; asking again for its code gives the plain
    // code.
    static ErrorInfo* GetErrorInfo(ErrCode code);

protected:
    ErrCode m_code;
};

// The dynamic code and dialog mask of a DynamicErrorInfo.
struct DynamicErrorInfoData
{
    ErrCode dynamicCode;
    USHORT dialogMask;
};

class DynamicErrorInfo : public ErrorInfo
{
public:
    // Create with new: the dynamic code is what travels, and the ring or HandleError deletes the
    // object later.
    DynamicErrorInfo(ErrCode code, USHORT dialogMask);
    ~DynamicErrorInfo() override;

    TypeId Type() const override;
    BOOL IsA(TypeId type) const override;
    static void* CreateType();
    static BOOL IsOf(TypeId type);

    operator ULONG() const { return m_data->dynamicCode; }
    USHORT GetDialogMask() const { return m_data->dialogMask; }

private:
    friend class ErrorInfo;
    friend class EDcrData;

    DynamicErrorInfoData* m_data;
};

class StandardErrorInfo : public DynamicErrorInfo
{
public:
    StandardErrorInfo(ErrCode code, ULONG extraCode, USHORT dialogMask);

    TypeId Type() const override;
    BOOL IsA(TypeId type) const override;
    static void* CreateType();
    static BOOL IsOf(TypeId type);

    ULONG GetExtraCode() const { return m_extraCode; }

private:
    ULONG m_extraCode;
};

class StringErrorInfo : public DynamicErrorInfo
{
public:
    StringErrorInfo(ErrCode code, const String& text, USHORT dialogMask);

    TypeId Type() const override;
    BOOL IsA(TypeId type) const override;
    static void* CreateType();
    static BOOL IsOf(TypeId type);

    const String& GetErrorText() const { return m_text; }

private:
    String m_text;
};

// Only the type functions of this kind belong to the library; it is never constructed here.
class MessageInfo : public DynamicErrorInfo
{
public:
    MessageInfo() = delete;

    TypeId Type() const override;
    BOOL IsA(TypeId type) const override;
    static void* CreateType();
    static BOOL IsOf(TypeId type);
};
