// The error-handler chain: HandleError turns an error code into an error text (the newest
// ErrorHandler that can describe it) and an action text (the newest ErrorContext), and passes
// both to the registered display function.
#pragma once

#include "tools/Types.h"
#include "tools/error/ErrCode.h"
#include "tools/error/ErrorInfo.h"
#include "tools/text/String.h"

class Window;
class ErrorHandler;
class ErrorContext;

using WindowDisplayErrorFunc = USHORT (*)(Window* parent, USHORT flags, const String& error,
                                          const String& action);
using BasicDisplayErrorFunc = void (*)(const String& error, const String& action);

inline constexpr USHORT ERRCODE_DEFAULT_DIALOG_FLAGS = 0x1001;
inline constexpr USHORT ERRCODE_KEEP_DIALOG_FLAGS = 0xFFFF;

// The process's error-handling data, created at first use and never freed.
class EDcrData
{
public:
    static EDcrData* GetData();

    ErrorHandler* m_firstHandler = nullptr;
    ErrorContext* m_firstContext = nullptr;
    // At most one of the two display functions is set: the last registration wins.
    WindowDisplayErrorFunc m_windowDisplay = nullptr;
    BasicDisplayErrorFunc m_basicDisplay = nullptr;
    BYTE m_isWindowDisplay = 0; // 1 window display, 0 simple display
    DynamicErrorInfo* m_dynamic[31] = {};
    USHORT m_nextDynamic = 1; // the ring starts at slot index 1

    static void RegisterDynamicErrorInfo(DynamicErrorInfo* info);
    static void UnRegisterDynamicErrorInfo(DynamicErrorInfo* info);

private:
    EDcrData() = default;
};

class ErrorContext
{
public:
    explicit ErrorContext(Window* parent);
    ErrorContext(const ErrorContext&) = delete;
    ErrorContext& operator=(const ErrorContext&) = delete;

    // Fills the action text for a code.
    virtual BOOL GetString(ULONG code, String& action) = 0;
    virtual ~ErrorContext();

    static ErrorContext* GetContext();
    Window* GetParent() const { return m_parent; }

private:
    friend class ErrorHandler;

    ErrorContext* m_next;
    Window* m_parent;
};

class ErrorHandler
{
public:
    ErrorHandler();
    ErrorHandler(const ErrorHandler&) = delete;
    ErrorHandler& operator=(const ErrorHandler&) = delete;

    // Fills the error text for the info and may change the dialog flags; true when it could.
    virtual BOOL CreateString(const ErrorInfo* info, String& error, USHORT& flags) const = 0;
    virtual ~ErrorHandler();

    static void RegisterDisplay(WindowDisplayErrorFunc display);
    static void RegisterDisplay(BasicDisplayErrorFunc display);
    // The result of a window display, else 0.
    static USHORT HandleError(ULONG code, USHORT flags = ERRCODE_KEEP_DIALOG_FLAGS);

protected:
    // Asks the handlers behind this one, in chain order, until one describes the info.
    BOOL ForwCreateString(const ErrorInfo* info, String& error, USHORT& flags) const;

private:
    ErrorHandler* m_next;
};

// Describes every code with a technical text.
class SimpleErrorHandler : public ErrorHandler
{
public:
    SimpleErrorHandler();
    BOOL CreateString(const ErrorInfo* info, String& error, USHORT& flags) const override;
};
